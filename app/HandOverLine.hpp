#pragma once
// The driver line {"handOver": {...}}: writes the static hand-over fields the page lists write before a
// scene switch, so a script can open a screen as the lists would.
#include <nlohmann/json.hpp>
#include <string>

// False with why set for a key it does not know or a value of the wrong kind; nothing is written then.
bool applyHandOverLine(const nlohmann::json& fields, std::string& why);
