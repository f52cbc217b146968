#pragma once
// Key-value preferences: int, float or string values, kept in memory and saved atomically to
// "preferences.json" in the persistent data folder. Main thread only.
#include <string>
#include <string_view>

namespace engine::Preferences {

inline constexpr const char* kFileName = "preferences.json";

// A value of another type than asked for reads as the default.
int getInt(std::string_view key, int defaultValue = 0);
float getFloat(std::string_view key, float defaultValue = 0.f);
std::string getString(std::string_view key, std::string_view defaultValue = {});
// Visible to the next get at once; on disk after save().
void setInt(std::string_view key, int value);
void setFloat(std::string_view key, float value);
void setString(std::string_view key, std::string_view value);
bool hasKey(std::string_view key);
void deleteKey(std::string_view key);
void deleteAll();
// Writes every value if anything changed since the last save or load; false (logged) on failure.
bool save();
// Forgets unsaved changes and reads the file again (also after the persistent folder changed).
void reload();

}  // namespace engine::Preferences
