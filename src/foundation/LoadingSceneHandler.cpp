/*
 * Drives the loading overlay through its close and reveal, with StartLoading and StopLoading as
 * the two ends. StartLoading blocks touch, picks an overlay and starts the closing clip;
 * StopLoading queues a callback and starts one routine that waits for the cover, plays the reveal,
 * unblocks touch, runs the callbacks and hides the overlay. Both ends share state_ and the static
 * flag SceneTransitionEventHandler::IsLoadAnimationComplete. A StartLoading needs a later
 * StopLoading, since in this class only the reveal routine unblocks touch.
 */
#include "foundation/LoadingSceneHandler.hpp"

#include <algorithm>

#include "engine/anim/Animator.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "foundation/PluginManager.hpp"
#include "foundation/SceneTransitionEventHandler.hpp"

using namespace engine;

void LoadingSceneHandler::OnCreated() {
    SingletonComponent<LoadingSceneHandler>::OnCreated();
    object().markSurvive();
}

// state_ stays at Closing when the closing clip's event sets the shared flag, so Covered is worked
// out here. Compare State(), not state_, where the difference matters.
LoadingSceneHandler::OverlayState LoadingSceneHandler::State() const {
    if (state_ == OverlayState::Closing && SceneTransitionEventHandler::IsLoadAnimationComplete)
        return OverlayState::Covered;
    return state_;
}

void LoadingSceneHandler::PlayOnAnimator(const std::string& label) {
    if (auto* a = dynamic_cast<ITransitionAnimator*>(_transitionAnimator.get()))
        a->Play(label);
    else if (auto* animator = dynamic_cast<Animator*>(_transitionAnimator.get())) {
        if (!animator->play(label))
            log::error(format("Loading overlay animator has no state \"{0}\"", label));
    }
}

void LoadingSceneHandler::StartLoading(LoadingTransitionType loadingTransitionType) {
    log::info("TRANSITION LOADING STARTED======>>");
    PluginManager::RequestBlockTouch(true);
    // This also catches a reveal still waiting for the cover: it is stopped, and the new load
    // needs its own StopLoading. While the callbacks run, revealFinishing_ is true and the routine
    // is left alone, because it is the one calling and must still finish.
    if (reveal_.isRunning() && !revealFinishing_) {
        // The new load keeps the screen covered. The interrupted reveal's callbacks belong to the
        // scene being left, so they go rather than run in the next one.
        reveal_.stop();
        size_t dropped = 0;
        for (auto& cb : endCallbacks_)
            if (cb && cb->listenerCount() + cb->entryCount() > 0) ++dropped;
        endCallbacks_.clear();
        log::info(
            format("Reveal interrupted by a new load; {0} after-reveal callback list(s) dropped", dropped));
    }
    const OverlayState now = State();
    // A cover under way or done serves the new load too, even if another transition type was asked
    // for.
    if (now == OverlayState::Closing || now == OverlayState::Covered) return;
    if (now == OverlayState::Revealing && _transitionObj && _transitionObj->activeInHierarchy()) {
        BeginClose();
        return;
    }
    Object* overlay = nullptr;
    // The first entry with the type and a live overlay wins; later duplicates are not reached.
    for (auto& e : transitionDictionary)
        if (e.type == loadingTransitionType && e.overlay) {
            overlay = e.overlay.get();
            break;
        }
    if (!overlay) {
        log::dev("Invalid Transition Type");
        // Nothing to animate: covered at once, so the reveal still unblocks touch.
        _transitionObj.reset();
        _transitionAnimator.reset();
        state_ = OverlayState::Covered;
        // With the flag set, _StopLoading skips its wait, so a closeTimeout_ left from an earlier
        // close has no effect.
        SceneTransitionEventHandler::IsLoadAnimationComplete = true;
        return;
    }
    _transitionObj = overlay;
    overlay->setActive(true);
    // The overlay's animator (its closing state's events report the cover), or a timed stand-in.
    if (auto* animator = overlay->getComponentInChildren<Animator>(true))
        _transitionAnimator = animator;
    else
        _transitionAnimator =
            dynamic_cast<Component*>(overlay->getComponentInChildren<ITransitionAnimator>(true));
    if (!_transitionAnimator)
        log::error(format("Loading overlay {0} has no animator; treated as covered", overlay->path()));
    BeginClose();
}

void LoadingSceneHandler::BeginClose() {
    state_ = OverlayState::Closing;
    // Cleared before the clip plays: a true left from the last load would make State() report
    // Covered at once.
    SceneTransitionEventHandler::IsLoadAnimationComplete = false;
    if (!_transitionAnimator) {
        SceneTransitionEventHandler::IsLoadAnimationComplete = true;
        return;
    }
    PlayOnAnimator(closeAnimLabel);
    // The closing clip's end event reports the cover; its expected length bounds the wait for it.
    float expected = 0;
    if (auto* animator = dynamic_cast<Animator*>(_transitionAnimator.get()))
        expected = animator->currentClipLength();
    else if (auto* timed = dynamic_cast<TimedTransitionAnimation*>(_transitionAnimator.get()))
        expected = timed->closeDuration;
    closeStartedAt_ = Time::time();
    // A 0.8 s clip gives a limit of 1.8 s; an animator of neither kind leaves expected at 0 and
    // gets 1 s.
    closeTimeout_ = std::max(expected, 0.f) + CLOSE_EVENT_GRACE;
}

void LoadingSceneHandler::StopLoading(EndCallback endCallback) {
    log::info("TRANSITION ENDED HERE=================");
    ++revealsAsked_;
    endCallbacks_.push_back(std::move(endCallback));
    // Until the routine takes the queue, further calls share this reveal: three StopLoading calls
    // run three callbacks after one reveal.
    if (!reveal_.isRunning()) reveal_ = startRoutine(_StopLoading());
}

Routine LoadingSceneHandler::_StopLoading() {
    // The reveal begins only once the closing animation has covered the screen.
    if (state_ != OverlayState::Hidden) {
        while (!SceneTransitionEventHandler::IsLoadAnimationComplete &&
               Time::time() - closeStartedAt_ <= closeTimeout_)
            co_await nextFrame();
        if (!SceneTransitionEventHandler::IsLoadAnimationComplete) {
            Object* o = _transitionObj.get();
            log::error(format(
                "Loading overlay {0}: clip \"{1}\" sent no end event within {2} s; going on as covered",
                o ? o->path() : std::string("(gone)"), closeAnimLabel, closeTimeout_));
            SceneTransitionEventHandler::IsLoadAnimationComplete = true;
        }
    }
    state_ = OverlayState::Revealing;
    PlayOnAnimator(revealAnimLabel);
    // A fixed wait, not the clip's length: the overlay is switched off after it, so a reveal clip
    // has to fit in 0.5 s.
    co_await WaitForSeconds(HALF_SECOND);
    PluginManager::RequestBlockTouch(false);
    // Taken out first, so a StopLoading from inside a callback adds to an empty queue and not to
    // the list being looped over.
    auto callbacks = std::move(endCallbacks_);
    endCallbacks_.clear();
    // The callbacks run after touch is unblocked and before the overlay goes; one that starts a new
    // load keeps the overlay for it.
    revealFinishing_ = true;
    for (auto& cb : callbacks)
        if (cb) cb->invoke();
    revealFinishing_ = false;
    if (state_ == OverlayState::Revealing) {
        if (Object* o = _transitionObj.get()) o->setActive(false);
        state_ = OverlayState::Hidden;
    }
    // A reveal asked for from inside the callbacks starts on its own next frame.
    if (!endCallbacks_.empty())
        invoke(
            [this] {
                // Another StopLoading may have started the routine before this runs.
                if (!reveal_.isRunning()) reveal_ = startRoutine(_StopLoading());
            },
            0);
}

[[maybe_unused]] static const bool kTransitionEnum =
    registerEnum<LoadingTransitionType>({{"DefaultTransition", 0},
                                         {"FadeTransition", 1},
                                         {"CustomTransition1", 2},
                                         {"CustomTransition2", 3},
                                         {"CustomTransition3", 4},
                                         {"CustomTransition4", 5},
                                         {"CustomTransition5", 6}});

ENGINE_RECORD(TransitionEntry, "TransitionEntry") {
    t.field("type", &TransitionEntry::type);
    t.field("overlay", &TransitionEntry::overlay);
}

ENGINE_COMPONENT(LoadingSceneHandler, "LoadingSceneHandler") {
    t.field("transitionDictionary", &LoadingSceneHandler::transitionDictionary);
    t.field("closeAnimLabel", &LoadingSceneHandler::closeAnimLabel);
    t.field("revealAnimLabel", &LoadingSceneHandler::revealAnimLabel);
}
