/*
 * Plays an intro video once and then passes control to the splash handler. start() connects the
 * player's events and begins preparing the video while the panel is hidden; ShowIntroVideo reveals
 * it, restarts playback and launches the skip button's fade and a watchdog. The end of the video,
 * a skip, an error and the watchdog's deadline all lead to HideIntroVideo. The flags showing_,
 * hidden_ and failed_ keep these routes apart, and hidden_ is never cleared, so the intro cannot
 * be shown again.
 */
#include "navigation/IntroVideoHandler.hpp"

#include "engine/anim/Tweens.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TextFormat.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/platform/VideoPlayer.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "foundation/PluginManager.hpp"
#include "navigation/NavigationServices.hpp"
#include "navigation/SplashSceneHandler.hpp"

using namespace engine;
using OrvoBase::MainApp::SplashSceneHandler;

void IntroVideoHandler::OnCreated() {
    SingletonComponent<IntroVideoHandler>::OnCreated();
    if (Object* panel = _introVideoPanel.get()) panel->setActive(false);
}

void IntroVideoHandler::start() {
    VideoPlayer* player = _videoPlayer.get();
    if (!player) {
        log::error("IntroVideoHandler._videoPlayer is not set");
        // Remembered for ShowIntroVideo, which then skips playback and moves straight on.
        failed_ = true;
        return;
    }
    player->playOnAwake = false;
    player->isLooping = false;
    // Connected before Play so that an error during preparation is already caught.
    player->loopPointReached.add(this, &IntroVideoHandler::OnVideoComplete);
    player->errorReceived.add(this, &IntroVideoHandler::OnVideoError);
    // The panel is hidden here, so this only prepares the video.
    player->Play();
}

void IntroVideoHandler::ShowIntroVideo() {
    if (showing_ || hidden_) return;
    showing_ = true;
    if (Object* panel = _introVideoPanel.get())
        panel->setActive(true);
    else
        log::error("IntroVideoHandler._introVideoPanel is not set");
    Object* skip = _skipButton.get();
    if (skip) skip->setActive(false);
    VideoPlayer* player = _videoPlayer.get();
    if (failed_ || !player) {
        log::error("The intro video cannot play; the first screen opens");
        // Even a failed intro ends through HideIntroVideo, because that is where the splash is
        // told to go on.
        HideIntroVideo();
        return;
    }
    player->setEnabled(true);
    // start() has already called Play, so the position is put back to the beginning.
    player->setTime(0);
    player->Play();
    if (skip) {
        CanvasGroup* group = skip->getComponent<CanvasGroup>();
        if (!group) group = skip->addComponent<CanvasGroup>();
        Ref<CanvasGroup> g = group;
        Ref<Object> s = skip;
        // The callbacks hold Refs because the button may be destroyed during the delay or the
        // fade. The button is activated on completion, so it can be pressed about SKIP_DELAY +
        // SKIP_FADE seconds after the start.
        tween::toFloat([g] { return g ? g->alpha : 0.f; },
                       [g](const float& a) {
                           if (g) g->setAlpha(a);
                       },
                       1.f, SKIP_FADE)
            .setDelay(SKIP_DELAY)
            .setTarget(AnyRef(static_cast<HandleBase*>(group)))
            .onComplete([s] {
                if (s) s->setActive(true);
            });
    }
    startRoutine(Watchdog());
}

// An intro that never ends takes the end's road.
Routine IntroVideoHandler::Watchdog() {
    VideoPlayer* player = _videoPlayer.get();
    // A missing player or a length not known yet gives 0, which selects the fixed wait instead of
    // a deadline of just the grace time.
    const double length = player ? player->length() : 0;
    const float wait = length > 0 ? static_cast<float>(length) + SplashSceneHandler::END_GRACE
                                  : SplashSceneHandler::UNKNOWN_LENGTH_WAIT;
    const float deadline = Time::time() + wait;
    while (!hidden_ && Time::time() < deadline) co_await nextFrame();
    if (!hidden_) {
        log::error(format("The intro video gave no end within {0} s; going on", wait));
        HideIntroVideo();
    }
}

void IntroVideoHandler::OnSkipButtonClicked() {
    // Presses before the intro is shown or after it has ended are ignored.
    if (!showing_ || hidden_) return;
    if (PluginManager* pm = navigation::Facade()) pm->PlaySound(CommonSound::ButtonClick);
    HideIntroVideo();
}

void IntroVideoHandler::OnVideoComplete(VideoPlayer*) {
    // An end reported while the panel is still hidden must not count as the end of the intro.
    if (showing_) HideIntroVideo();
}

void IntroVideoHandler::OnVideoError(VideoPlayer* player, const std::string& message) {
    log::error("Intro video " + (player ? player->url : std::string()) + " cannot play: " + message);
    // Kept for later: an error before the intro is shown makes ShowIntroVideo skip playback, while
    // one during it ends the intro at once.
    failed_ = true;
    if (showing_) HideIntroVideo();
}

void IntroVideoHandler::HideIntroVideo() {
    if (hidden_) return;
    // Set before the player is stopped and the splash is called, so an event raised by either
    // finds the intro ended and IntrovideoEnded is not called twice.
    hidden_ = true;
    showing_ = false;
    if (VideoPlayer* player = _videoPlayer.get()) player->Stop();
    if (Object* skip = _skipButton.get())
        tween::kill(AnyRef(static_cast<HandleBase*>(skip->getComponent<CanvasGroup>())));
    if (Object* panel = _introVideoPanel.get()) panel->setActive(false);
    SplashSceneHandler* splash = _splashSceneHandler.get();
    if (!splash) {
        log::error("IntroVideoHandler._splashSceneHandler is not set; looking for the splash");
        // The splash must hear of the end, so a missing reference is replaced by a search of the
        // world. If that finds nothing, the intro closes without telling anyone.
        splash = World::get().findFirst<SplashSceneHandler>(true);
    }
    if (splash) splash->IntrovideoEnded();
}

ENGINE_COMPONENT(IntroVideoHandler, "IntroVideoHandler") {
    t.field("_introVideoPanel", &IntroVideoHandler::_introVideoPanel);
    t.field("_skipButton", &IntroVideoHandler::_skipButton);
    t.field("_videoPlayer", &IntroVideoHandler::_videoPlayer);
    t.field("_splashSceneHandler", &IntroVideoHandler::_splashSceneHandler);
    t.op("ShowIntroVideo", &IntroVideoHandler::ShowIntroVideo);
    t.op("OnSkipButtonClicked", &IntroVideoHandler::OnSkipButtonClicked);
    t.op("HideIntroVideo", &IntroVideoHandler::HideIntroVideo);
}
