/*
 * Runs the start of the app as a chain of one-time steps: a routine plays the splash video, and
 * its end, its error or a timeout all lead into one of two end handlers. introChosen_ is fixed
 * before playback and decides both which handler is subscribed and which one OnSplashEnd calls.
 * splashEnded_ lets only the first end signal through, and firstScreenOpened_ does the same for
 * OpenFirstScreen, which requests the scene and then fires _onSplashVideoEnd.
 */
#include "navigation/SplashSceneHandler.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TextFormat.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/platform/Paths.hpp"
#include "engine/platform/VideoPlayer.hpp"
#include "foundation/PluginManager.hpp"
#include "navigation/IntroVideoHandler.hpp"
#include "navigation/NavigationServices.hpp"

using namespace engine;

namespace OrvoBase::MainApp {

void SplashSceneHandler::start() { startRoutine(StartRoutine()); }

Routine SplashSceneHandler::StartRoutine() {
    if (Object* skip = skipButton.get()) skip->setActive(false);
    _onAppStart.invoke();
    const int openType = static_cast<int>(_appOpenType);
    // An enum with an int base can hold a number that names none of its values. A 3, for example,
    // would match no case in OpenFirstScreen, and no scene would open.
    if (openType < 0 || openType > 2) {
        log::error(format("SplashSceneHandler._appOpenType {0} is not Home, MoreApps or Intro; Home is used",
                          openType));
        _appOpenType = AppOpenType::Home;
    }
    const bool english = DeviceInfo::systemLanguage() == "English";
    if (!english) showIntroVideo = false;
    // Decided once, before a handler is added: the subscription below, the removal in the end
    // handler and the choice in OnSplashEnd all have to agree on it.
    introChosen_ = english && showIntroVideo && !navigation::AdsSwitchedOff();

    VideoPlayer* player = _videoPlayer.get();
    if (!player) {
        log::error("SplashSceneHandler._videoPlayer is not set; the splash video is skipped");
        co_await nextFrame();
        OnSplashEnd();
        co_return;
    }
    player->playOnAwake = false;
    player->url = Paths::streamingAssetsPath() + "/" + _videoName;
    player->isLooping = false;
    player->Prepare();
    if (introChosen_)
        player->loopPointReached.add(this, &SplashSceneHandler::EndReachedForIntroVideo);
    else
        player->loopPointReached.add(this, &SplashSceneHandler::EndReached2);
    player->errorReceived.add(this, &SplashSceneHandler::OnSplashError);
    player->Play();

    // A video that never ends takes the end's road.
    const double length = player->length();
    // A 6 s video is given 8 s; a length of 0 counts as unknown and gets 10 s in all. The length
    // is read once, right after Play.
    const float wait = length > 0 ? static_cast<float>(length) + END_GRACE : UNKNOWN_LENGTH_WAIT;
    const float deadline = Time::time() + wait;
    while (!splashEnded_ && Time::time() < deadline) co_await nextFrame();
    if (!splashEnded_) {
        log::error(format("Splash video {0} gave no end within {1} s; going on", _videoName, wait));
        // The player is fetched again because frames have passed since the routine took its
        // pointer, and the object may be gone by now.
        if (VideoPlayer* p = _videoPlayer.get()) p->Stop();
        OnSplashEnd();
    }
}

void SplashSceneHandler::OnSplashError(VideoPlayer*, const std::string& message) {
    log::error("Splash video " + _videoName + " cannot play (" + message + "); going on");
    OnSplashEnd();
}

// The end of the splash video, however it came.
void SplashSceneHandler::OnSplashEnd() {
    if (splashEnded_) return;
    // This may be null: both handlers then try _videoPlayer themselves and go on without a player.
    VideoPlayer* p = _videoPlayer.get();
    if (introChosen_)
        EndReachedForIntroVideo(p);
    else
        EndReached2(p);
}

void SplashSceneHandler::EndReachedForIntroVideo(VideoPlayer* player) {
    if (splashEnded_) return;
    // Set before the intro starts, so that a late loop point, error or timeout returns at the
    // check above.
    splashEnded_ = true;
    if (VideoPlayer* p = player ? player : _videoPlayer.get()) {
        p->loopPointReached.remove(this, &SplashSceneHandler::EndReachedForIntroVideo);
        p->setEnabled(false);
    }
    auto* intro = World::get().findFirst<IntroVideoHandler>(true);
    if (!intro) {
        log::error("IntroVideoHandler missing; the first screen opens without the intro");
        // Takes the step the intro would take when it is over; without it the app would stay on
        // the splash screen.
        IntrovideoEnded();
        return;
    }
    intro->ShowIntroVideo();
}

void SplashSceneHandler::EndReached2(VideoPlayer* player) {
    if (splashEnded_) return;
    splashEnded_ = true;
    if (Object* skip = skipButton.get()) skip->setActive(false);
    if (VideoPlayer* p = player ? player : _videoPlayer.get())
        p->loopPointReached.remove(this, &SplashSceneHandler::EndReached2);
    OpenFirstScreen();
}

void SplashSceneHandler::IntrovideoEnded() { OpenFirstScreen(); }

void SplashSceneHandler::OpenFirstScreen() {
    if (firstScreenOpened_) return;
    firstScreenOpened_ = true;
    PluginManager* pm = navigation::Facade();
    if (pm) {
        switch (_appOpenType) {
            case AppOpenType::Home:
                pm->SwitchScene(GameScenes::HomeScene);
                break;
            case AppOpenType::MoreApps:
                pm->SwitchScene(GameScenes::MoreAppsScene);
                break;
            // Intro requests no scene here, but the music and _onSplashVideoEnd still follow.
            case AppOpenType::Intro:
                break;
        }
        pm->PlayDefaultBgMusic();
    }
    _onSplashVideoEnd.invoke();
}

// The numbers must match AppOpenType, and the 0 to 2 range check in StartRoutine must grow with
// them, or a new value would be reset to Home.
[[maybe_unused]] static const bool kAppOpenTypeEnum =
    registerEnum<SplashSceneHandler::AppOpenType>({{"Home", 0}, {"MoreApps", 1}, {"Intro", 2}});

}  // namespace OrvoBase::MainApp

using OrvoBase::MainApp::SplashSceneHandler;

ENGINE_COMPONENT(SplashSceneHandler, "OrvoBase.MainApp.SplashSceneHandler") {
    t.field("_videoPlayer", &SplashSceneHandler::_videoPlayer);
    t.field("_videoName", &SplashSceneHandler::_videoName);
    t.field("_appOpenType", &SplashSceneHandler::_appOpenType);
    t.field("_onAppStart", &SplashSceneHandler::_onAppStart);
    t.field("_onSplashVideoEnd", &SplashSceneHandler::_onSplashVideoEnd);
    t.field("showIntroVideo", &SplashSceneHandler::showIntroVideo);
    t.field("skipButton", &SplashSceneHandler::skipButton);
    t.op("IntrovideoEnded", &SplashSceneHandler::IntrovideoEnded);
}
