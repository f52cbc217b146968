#pragma once
// What the list panels ask of the app's services: scene switches, the reveal, shared sounds,
// analytics and the ads-off switch. The default forwards to the services facade, the locator and
// the ads handler of the loaded scenes; tests swap in a recording fake.
#include <string>
#include <utility>
#include <vector>

#include "foundation/CommonSound.hpp"
#include "foundation/GameScenes.hpp"

class IListServices {
  public:
    virtual ~IListServices() = default;
    // A switch that reveals the new scene by itself.
    virtual void SwitchScene(GameScenes scene) = 0;
    // A switch whose new scene stays covered until it reveals itself; interstitial behind the overlay
    // when asked.
    virtual void SwitchSceneAndWait(GameScenes scene, bool interstitial) = 0;
    virtual void RevealScene() = 0;
    virtual void PlaySound(CommonSound sound) = 0;
    virtual void LogEvent(const std::string& name,
                          const std::vector<std::pair<std::string, std::string>>& p) = 0;
    // The analytics cleaning of object and item names.
    virtual std::string CleanObjectName(const std::string& name) = 0;
    // False (ads on) when no ads handler is loaded.
    virtual bool AreAdsSwitchedOff() = 0;
};

namespace ListServices {
// Never null: the installed services, else the app's default.
IListServices& get();
// Null restores the default.
void install(IListServices* services);
}  // namespace ListServices
