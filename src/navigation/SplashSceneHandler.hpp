#pragma once
// The first screen: plays the splash video, on English systems with ads on optionally the intro
// video after it, then opens the first real screen chosen by _appOpenType.
//
// A video that cannot play (a player error, a missing or undecodable file, or no end by its length
// + 2 s, 10 s when the length is unknown) takes the same road as its end, with a log line naming the
// file. The first screen opens exactly once, whatever arrives.
#include <string>

#include "engine/core/CallbackList.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Routine.hpp"

namespace engine {
class VideoPlayer;
}

namespace OrvoBase::MainApp {

class SplashSceneHandler : public engine::Component {
  public:
    enum class AppOpenType : int { Home = 0, MoreApps = 1, Intro = 2 };

    engine::Ref<engine::VideoPlayer> _videoPlayer;
    std::string _videoName;
    AppOpenType _appOpenType = AppOpenType::Home;
    engine::CallbackList<> _onAppStart;
    engine::CallbackList<> _onSplashVideoEnd;
    bool showIntroVideo = false;
    engine::Ref<engine::Object> skipButton;

    // Seconds past a video's length before it counts as stuck; without a length, the whole wait.
    static constexpr float END_GRACE = 2.f;
    static constexpr float UNKNOWN_LENGTH_WAIT = 10.f;

    void start() override;

    // The two end-of-splash-video handlers.
    void EndReachedForIntroVideo(engine::VideoPlayer* player);
    void EndReached2(engine::VideoPlayer* player);
    // Called by the intro when it is over.
    void IntrovideoEnded();

    bool FirstScreenOpened() const { return firstScreenOpened_; }
    bool IntroChosen() const { return introChosen_; }

  private:
    engine::Routine StartRoutine();
    void OnSplashEnd();
    void OnSplashError(engine::VideoPlayer* player, const std::string& message);
    void OpenFirstScreen();
    bool splashEnded_ = false;
    bool introChosen_ = false;
    bool firstScreenOpened_ = false;
};

}  // namespace OrvoBase::MainApp
