#pragma once
// An int preference read strictly: a value stored as another type reads as missing, with a log line
// naming the key, instead of silently taking the default.
#include <optional>
#include <string_view>

namespace prefs {

std::optional<int> ReadInt(std::string_view key);

}  // namespace prefs
