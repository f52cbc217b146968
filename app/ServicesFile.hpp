#pragma once
// The --services file: settings for the outside services and their stand-ins in this run.
#include <string>

// Applies the file; a malformed file or field is logged (naming the field) and its default kept;
// unknown keys are logged. False when the file cannot be read or is not a JSON object.
bool applyServicesFile(const std::string& path);
// The same from text (tests).
bool applyServicesText(const std::string& text, const std::string& name);
