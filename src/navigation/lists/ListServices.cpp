/*
 * Gives the list panels one access point for scene switches, sounds, analytics and the ads state.
 * Calls go through get(), which returns an installed replacement or the default object. The
 * default looks up its target service on each call, so services may appear or vanish between
 * calls, and a missing one leads to a log line, a fallback value or no action.
 */
#include "navigation/lists/ListServices.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "foundation/PluginManager.hpp"
#include "foundation/ServiceHandlers.hpp"

namespace {

// The asset-file suffixes and copy markers that analytics names drop, as the analytics service does.
std::string cleanName(std::string s) {
    for (const char* cut : {".prefab", "(Clone)"}) {
        // Searching from the start after each cut removes repeats too: "Page(Clone)(Clone).prefab"
        // ends as "Page".
        for (size_t p; (p = s.find(cut)) != std::string::npos;) s.erase(p, std::string(cut).size());
    }
    // The longer marker goes first: "./a/b" becomes "ab", whereas cutting "/" first would leave
    // the dot behind.
    for (const char* cut : {"./", "/"}) {
        for (size_t p; (p = s.find(cut)) != std::string::npos;) s.erase(p, std::string(cut).size());
    }
    return s;
}

class AppListServices final : public IListServices {
  public:
    void SwitchScene(GameScenes scene) override {
        if (auto* pm = PluginManager::Instance())
            pm->SwitchScene(scene);
        else
            engine::log::warning("PluginManager missing: no switch to scene " +
                                 std::to_string(static_cast<int>(scene)));
    }
    void SwitchSceneAndWait(GameScenes scene, bool interstitial) override {
        auto* pm = PluginManager::Instance();
        if (!pm) {
            engine::log::warning("PluginManager missing: no switch to scene " +
                                 std::to_string(static_cast<int>(scene)));
            return;
        }
        // Stays empty when no interstitial is asked for, and is passed on that way.
        Action behind;
        if (interstitial)
            behind = [] {
                // The ads handler is looked up when the callback runs, not when the switch is
                // requested, so no pointer is held across the scene change.
                if (auto* ads = engine::World::get().findFirst<IAdsHandler>(true)) ads->ShowInterstitialAd();
            };
        pm->SwitchSceneAndWait(scene, true, std::move(behind));
    }
    void RevealScene() override {
        if (auto* pm = PluginManager::Instance()) pm->RevealScene();
    }
    void PlaySound(CommonSound sound) override {
        if (auto* pm = PluginManager::Instance()) pm->PlaySound(sound);
    }
    void LogEvent(const std::string& name,
                  const std::vector<std::pair<std::string, std::string>>& p) override {
        // Without analytics only the event's name is logged; its parameters are dropped.
        if (ServiceLocator::analytics)
            ServiceLocator::analytics->LogEvent(name, p);
        else
            engine::log::info("analytics missing: " + name);
    }
    std::string CleanObjectName(const std::string& name) override {
        // The service's own cleaning takes precedence, and cleanName is used only in its absence.
        if (ServiceLocator::analytics) return ServiceLocator::analytics->CleanObjectName(name);
        return cleanName(name);
    }
    bool AreAdsSwitchedOff() override {
        if (auto* ads = engine::World::get().findFirst<IAdsHandler>(true)) return ads->AreAdsSwitchedOff();
        return false;
    }
};

AppListServices g_default;
IListServices* g_installed = nullptr;

}  // namespace

namespace ListServices {
IListServices& get() { return g_installed ? *g_installed : g_default; }
// Stores the bare pointer without taking ownership, so the caller must keep the object alive until
// another one or null is installed.
void install(IListServices* services) { g_installed = services; }
}  // namespace ListServices
