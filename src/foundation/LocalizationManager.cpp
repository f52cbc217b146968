#include "foundation/LocalizationManager.hpp"

#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/assets/Catalog.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/DeviceInfo.hpp"

using namespace engine;

namespace OrvoPlugin::Modules::Localization {

namespace {
struct State {
    bool loaded = false;
    bool loading = false;
    std::string language;                                               // empty: from the device
    std::map<std::string, std::map<std::string, std::string>> entries;  // key -> language -> text
    std::shared_ptr<int> generation = std::make_shared<int>(0);
};
State& state() {
    static State s;
    return s;
}
[[maybe_unused]] const bool kReset = (registerStaticReset([] { LocalizationManager::Reset(); }), true);
}  // namespace

std::string LocalizationManager::CodeForLanguageName(const std::string& name) {
    static const std::map<std::string, std::string> codes = {{"English", "en"}, {"Spanish", "es"},
                                                             {"French", "fr"},  {"Arabic", "ar"},
                                                             {"Hebrew", "he"},  {"German", "de"}};
    auto it = codes.find(name);
    return it == codes.end() ? "en" : it->second;
}

void LocalizationManager::SetLanguage(const std::string& code) { state().language = code; }

std::string LocalizationManager::SelectedLanguage() {
    return state().language.empty() ? CodeForLanguageName(DeviceInfo::systemLanguage()) : state().language;
}

std::string LocalizationManager::GetLocalizedText(const std::string& key, const std::string& fallbackString) {
    State& s = state();
    if (!s.loaded) return fallbackString;
    auto entry = s.entries.find(key);
    if (entry == s.entries.end()) return fallbackString;
    auto text = entry->second.find(SelectedLanguage());
    if (text == entry->second.end() || text->second.empty()) return fallbackString;
    return text->second;
}

bool LocalizationManager::SetTableText(const std::string& json, const std::string& origin) {
    auto doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("entries") || !doc["entries"].is_object()) {
        log::error(format("Localisation table {0} ({1}) is not a table", TABLE_NAME, origin));
        return false;
    }
    std::map<std::string, std::map<std::string, std::string>> entries;
    for (auto& [key, texts] : doc["entries"].items()) {
        if (!texts.is_object()) continue;
        for (auto& [language, text] : texts.items())
            if (text.is_string()) entries[key][language] = text.get<std::string>();
    }
    State& s = state();
    s.entries = std::move(entries);
    s.loaded = true;
    s.loading = false;
    return true;
}

void LocalizationManager::LoadTables() {
    State& s = state();
    if (s.loaded || s.loading) return;
    if (!Catalog::get().isOpen()) {
        log::info(format("Localisation table {0} not loaded: the asset catalogue is not open", TABLE_NAME));
        return;
    }
    s.loading = true;
    auto handle = Catalog::get().load<TextAsset>(TABLE_NAME);
    std::weak_ptr<int> generation = s.generation;
    handle.onCompleted([handle, generation] {
        if (generation.expired()) return;  // reset meanwhile
        State& st = state();
        st.loading = false;
        if (!handle.succeeded() || !handle.result()) {
            log::error(format("Localisation table {0} could not be loaded: {1}", TABLE_NAME, handle.error()));
            handle.release();
            return;
        }
        SetTableText(handle.result()->text, TABLE_NAME);
        handle.release();
    });
}

bool LocalizationManager::IsLoaded() { return state().loaded; }
bool LocalizationManager::IsLoading() { return state().loading; }

void LocalizationManager::Reset() { state() = State{}; }

}  // namespace OrvoPlugin::Modules::Localization
