#include "navigation/HomeSceneHandler.hpp"

#include "engine/core/TypeRegistry.hpp"
#include "foundation/LoadingSceneHandler.hpp"
#include "foundation/PluginManager.hpp"
#include "navigation/NavigationServices.hpp"

using namespace engine;

namespace OrvoBase::MainApp::Scripts::HomeScene {

// The home screen never shows a banner.
void HomeSceneHandler::start() { navigation::ShowBanner(false); }

void HomeSceneHandler::OnPlayButtonClick() {
    PluginManager* pm = navigation::Facade();
    if (pm) {
        // Covered in this frame, so a second tap cannot reach the button.
        pm->ShowLoadingTransition(LoadingTransitionType::DefaultTransition);
        pm->PlaySound(CommonSound::PlayButtonClick);
        pm->SwitchScene(GameScenes::SelectionScene);
    }
    _onPlayButtonClick.invoke();
    navigation::LogEvent("play_button_clicked");
}

void HomeSceneHandler::OnSettingsButtonClick() {
    PluginManager* pm = navigation::Facade();
    if (pm) {
        pm->PlaySound(CommonSound::PlayButtonClick);
        pm->ShowParentalGate([] {
            if (PluginManager* p = PluginManager::Instance()) p->ShowSettings();
        });
    }
    // Sent when the gate opens, whether or not the adult passes it.
    navigation::LogEvent("setting_button_clicked");
}

}  // namespace OrvoBase::MainApp::Scripts::HomeScene

using OrvoBase::MainApp::Scripts::HomeScene::HomeSceneHandler;

ENGINE_COMPONENT(HomeSceneHandler, "OrvoBase.MainApp.Scripts.HomeScene.HomeSceneHandler") {
    t.field("_onPlayButtonClick", &HomeSceneHandler::_onPlayButtonClick);
    t.op("OnPlayButtonClick", &HomeSceneHandler::OnPlayButtonClick);
    t.op("OnSettingsButtonClick", &HomeSceneHandler::OnSettingsButtonClick);
}
