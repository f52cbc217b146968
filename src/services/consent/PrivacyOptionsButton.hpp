#pragma once
// The settings panel's button that reopens the consent service's privacy-options form. It is shown
// only while ads are on and the consent service says privacy options are required.
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"

namespace engine {
class Button;
}

class PrivacyOptionsButton : public engine::Component {
  public:
    static constexpr const char* IS_CONSENT_SHOWN_KEY = "IS_CONSENT_SHOWN_KEY";
    engine::Ref<engine::Button> privacyButton;

    void awake() override;
    void start() override;
    void onEnable() override;
    void ShowPrivacyOptionsForm();
    // What the consent step and the form's end apply: interactable while privacy options are required.
    void RefreshInteractable();
};
