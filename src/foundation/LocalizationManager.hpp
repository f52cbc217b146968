#pragma once
// Texts by key from the localisation table "MainTable" in the selected language. Lookups never
// wait: until the table has loaded (or for a key it lacks) the caller's English fallback is given.
#include <string>

namespace OrvoPlugin::Modules::Localization {

class LocalizationManager {
  public:
    static constexpr const char* TABLE_NAME = "MainTable";

    static std::string GetLocalizedText(const std::string& key, const std::string& fallbackString);

    // Starts loading the table (the engine's string tables); completes in a later frame.
    static void LoadTables();
    static bool IsLoaded();
    static bool IsLoading();
    // Language code ("en", "fr", ...); the system language unless set. False for a code the
    // table does not hold.
    static bool SetLanguage(const std::string& code);
    static std::string SelectedLanguage();
};

}  // namespace OrvoPlugin::Modules::Localization
