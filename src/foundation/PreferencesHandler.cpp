/*
 * Maps each switch to an int in the engine's preferences store, the enum value indexing
 * attributes, so both must keep the same order.
 */
#include "foundation/PreferencesHandler.hpp"

#include "engine/platform/Preferences.hpp"

namespace Plovik {

bool PreferencesHandler::GetStatus(PrefsAttribute attribute) {
    const char* key = attributes[static_cast<size_t>(attribute)];
    // This makes a first read also a write and save.
    if (!engine::Preferences::hasKey(key)) SetPrefValue(attribute, true);
    return engine::Preferences::getInt(key, 0) == 1;
}

void PreferencesHandler::SetPrefValue(PrefsAttribute attribute, bool status) {
    engine::Preferences::setInt(attributes[static_cast<size_t>(attribute)], status ? 1 : 0);
    engine::Preferences::save();
}

}  // namespace Plovik
