#include "foundation/small/IntPreference.hpp"

#include <string>

#include "engine/core/Log.hpp"
#include "engine/platform/Preferences.hpp"

namespace prefs {

std::optional<int> ReadInt(std::string_view key) {
    if (!engine::Preferences::hasKey(key)) return std::nullopt;
    // Two different defaults come back only when the stored value is not an int.
    const int a = engine::Preferences::getInt(key, -1);
    const int b = engine::Preferences::getInt(key, -2);
    if (a != b) {
        engine::log::warning("Preference \"" + std::string(key) + "\" is not an int; read as missing");
        return std::nullopt;
    }
    return a;
}

}  // namespace prefs
