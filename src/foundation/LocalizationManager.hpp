#pragma once
// Texts by key from the localisation table "MainTable" in the selected language. Lookups never
// wait: until the table has loaded (or for a key it lacks) the caller's English fallback is given.
// Table file: {"languages": ["en", ...], "entries": {key: {language: text}}}.
#include <string>

namespace OrvoPlugin::Modules::Localization {

class LocalizationManager {
  public:
    static constexpr const char* TABLE_NAME = "MainTable";

    static std::string GetLocalizedText(const std::string& key, const std::string& fallbackString);

    // Starts loading the table from the asset catalogue (by its address); completes in a later frame.
    static void LoadTables();
    static bool IsLoaded();
    static bool IsLoading();
    // Reads a table from its text now; false (logged) when it is not a table.
    static bool SetTableText(const std::string& json, const std::string& origin);

    // Language code ("en", "es", ...); from the device language unless set.
    static void SetLanguage(const std::string& code);
    static std::string SelectedLanguage();
    // "English" -> "en"; unknown names give "en".
    static std::string CodeForLanguageName(const std::string& name);

    static void Reset();
};

}  // namespace OrvoPlugin::Modules::Localization
