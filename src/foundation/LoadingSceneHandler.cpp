#include "foundation/LoadingSceneHandler.hpp"

#include "engine/anim/Animator.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "foundation/PluginManager.hpp"
#include "foundation/SceneTransitionEventHandler.hpp"

using namespace engine;

void LoadingSceneHandler::OnCreated() {
    SingletonComponent<LoadingSceneHandler>::OnCreated();
    object().markSurvive();
}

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
    if (reveal_.isRunning() && !revealFinishing_) {
        // The new load keeps the screen covered; the reveal's callbacks wait for the next reveal.
        reveal_.stop();
        log::info("Reveal interrupted by a new load");
    }
    const OverlayState now = State();
    if (now == OverlayState::Closing || now == OverlayState::Covered) return;
    if (now == OverlayState::Revealing && _transitionObj && _transitionObj->activeInHierarchy()) {
        state_ = OverlayState::Closing;
        SceneTransitionEventHandler::IsLoadAnimationComplete = false;
        PlayOnAnimator(closeAnimLabel);
        if (!_transitionAnimator) SceneTransitionEventHandler::IsLoadAnimationComplete = true;
        return;
    }
    Object* overlay = nullptr;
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
    state_ = OverlayState::Closing;
    SceneTransitionEventHandler::IsLoadAnimationComplete = false;
    if (_transitionAnimator) {
        PlayOnAnimator(closeAnimLabel);
    } else {
        log::error(format("Loading overlay {0} has no animator; treated as covered", overlay->path()));
        SceneTransitionEventHandler::IsLoadAnimationComplete = true;
    }
}

void LoadingSceneHandler::StopLoading(EndCallback endCallback) {
    log::info("TRANSITION ENDED HERE=================");
    endCallbacks_.push_back(std::move(endCallback));
    if (!reveal_.isRunning()) reveal_ = startRoutine(_StopLoading());
}

Routine LoadingSceneHandler::_StopLoading() {
    // The reveal begins only once the closing animation has covered the screen.
    if (state_ != OverlayState::Hidden)
        co_await WaitUntil([] { return SceneTransitionEventHandler::IsLoadAnimationComplete; });
    state_ = OverlayState::Revealing;
    PlayOnAnimator(revealAnimLabel);
    co_await WaitForSeconds(HALF_SECOND);
    PluginManager::RequestBlockTouch(false);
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
