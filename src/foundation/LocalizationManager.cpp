#include "foundation/LocalizationManager.hpp"

#include "engine/platform/Localization.hpp"

namespace {
// The engine's string tables (the namespace here has the same last name).
engine::Localization& tables() { return engine::Localization::get(); }
}  // namespace

namespace OrvoPlugin::Modules::Localization {

std::string LocalizationManager::GetLocalizedText(const std::string& key, const std::string& fallbackString) {
    // Empty while the table loads, and for a key or language it lacks.
    std::string text = tables().getLocalizedString(TABLE_NAME, key);
    return text.empty() ? fallbackString : text;
}

void LocalizationManager::LoadTables() { tables().loadTable(TABLE_NAME); }
bool LocalizationManager::IsLoaded() { return tables().isTableLoaded(TABLE_NAME); }
bool LocalizationManager::IsLoading() { return tables().isTableLoading(TABLE_NAME); }
bool LocalizationManager::SetLanguage(const std::string& code) { return tables().setSelectedLocale(code); }
std::string LocalizationManager::SelectedLanguage() { return tables().selectedLocale(); }

}  // namespace OrvoPlugin::Modules::Localization
