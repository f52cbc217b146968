/*
 * Ties one settings button to the consent service's state and to a late start of the main network.
 * Waking finds the Button on the same object, starting hooks its click, and enabling decides
 * whether the object stays active. A click opens the form, and the form's end comes back through a
 * callback that refreshes the button and, if the main network is not up yet, passes on the current
 * consent answer and starts it.
 */
#include "services/consent/PrivacyOptionsButton.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/platform/Consent.hpp"
#include "engine/ui/Button.hpp"
#include "foundation/PluginManager.hpp"
#include "services/ads/AdsHandler.hpp"
#include "services/analytics/AnalyticsHandler.hpp"
#include "services/consent/ConsentModules.hpp"

using namespace engine;

namespace {
bool privacyOptionsRequired() {
    return Consent::privacyOptionsRequirement() == Consent::PrivacyOptions::Required;
}
}  // namespace

void PrivacyOptionsButton::awake() { privacyButton = object().getComponent<Button>(); }

void PrivacyOptionsButton::start() {
    if (Button* b = privacyButton.get()) b->onClick.addListener([this] { ShowPrivacyOptionsForm(); });
}

// The ads switch is tested first, so the consent service is asked only while ads are on.
void PrivacyOptionsButton::onEnable() {
    if (AdsHandler::AdsSwitchedOff())
        object().setActive(false);
    else
        object().setActive(privacyOptionsRequired());
}

void PrivacyOptionsButton::RefreshInteractable() {
    if (Button* b = privacyButton.get()) b->setInteractable(privacyOptionsRequired());
}

void PrivacyOptionsButton::ShowPrivacyOptionsForm() {
    if (PluginManager* pm = PluginManager::Instance())
        pm->PlaySound(CommonSound::ButtonClick);
    else
        log::warning("PluginManager missing");
    log::info("Showing privacy options form using button.");
    AnalyticsHandler::LogEvent("settings_prv", {});
    // The form ends later, when the settings panel may be gone, so the callback checks a handle
    // instead of using this. The network start below does not need the button and runs either way.
    Ref<PrivacyOptionsButton> self(this);
    Consent::showPrivacyOptionsForm([self](const std::string& error) {
        if (!error.empty()) log::error("Error showing privacy options form with error: " + error);
        if (PrivacyOptionsButton* me = self.get()) me->RefreshInteractable();
        MainNetworkInitializer* main = MainNetworkInitializer::Instance();
        if (main && !main->IsInitialized()) {
            // A withdrawn or newly given consent counts for this late start.
            if (ConsentFormInitializer* consent = ConsentFormInitializer::Instance())
                consent->CanRequestAds = Consent::canRequestAds();
            // Nothing waits for this start, hence the two empty callbacks.
            main->Initialize([] {}, [] {});
        }
    });
}

ENGINE_COMPONENT(PrivacyOptionsButton, "PrivacyOptionsButton") {
    t.field("privacyButton", &PrivacyOptionsButton::privacyButton);
    t.op("ShowPrivacyOptionsForm", &PrivacyOptionsButton::ShowPrivacyOptionsForm);
}
