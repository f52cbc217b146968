#pragma once
// The home screen: play opens the category selection, settings sit behind the parental gate.
#include "engine/core/CallbackList.hpp"
#include "engine/core/Component.hpp"

namespace OrvoBase::MainApp::Scripts::HomeScene {

class HomeSceneHandler : public engine::Component {
  public:
    // Raised after the play button has started the switch.
    engine::CallbackList<> _onPlayButtonClick;

    void start() override;
    void OnPlayButtonClick();
    void OnSettingsButtonClick();
};

}  // namespace OrvoBase::MainApp::Scripts::HomeScene
