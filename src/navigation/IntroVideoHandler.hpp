#pragma once
// The intro video after the splash: a full-screen panel with its player and a skip button that
// fades in 4.7 s after the intro starts. Nothing of the intro is seen or heard before ShowIntroVideo.
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Routine.hpp"
#include "foundation/SingletonComponent.hpp"

namespace engine {
class VideoPlayer;
}
namespace OrvoBase::MainApp {
class SplashSceneHandler;
}

class IntroVideoHandler : public SingletonComponent<IntroVideoHandler> {
  public:
    engine::Ref<engine::Object> _introVideoPanel;
    engine::Ref<engine::Object> _skipButton;
    engine::Ref<engine::VideoPlayer> _videoPlayer;
    engine::Ref<OrvoBase::MainApp::SplashSceneHandler> _splashSceneHandler;

    static constexpr float SKIP_DELAY = 4.f;
    static constexpr float SKIP_FADE = 0.7f;

    void OnCreated() override;
    void start() override;

    void ShowIntroVideo();
    void OnSkipButtonClicked();
    void HideIntroVideo();
    void OnVideoComplete(engine::VideoPlayer* player);

    bool Showing() const { return showing_; }
    bool needsSceneData() const override { return true; }

  private:
    void OnVideoError(engine::VideoPlayer* player, const std::string& message);
    engine::Routine Watchdog();
    bool showing_ = false;
    bool hidden_ = false;
    bool failed_ = false;
};
