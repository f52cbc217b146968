#pragma once
// The loading overlay chosen by transition type: covers the screen and blocks touch for every scene
// switch, and reveals it again. Its states: hidden -> closing -> covered -> revealing -> hidden.
// A type without an overlay counts as covered at once; a load asked for while revealing closes
// again and drops the interrupted reveal's callbacks (they belong to the scene being left).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/CallbackList.hpp"
#include "engine/core/Routine.hpp"
#include "foundation/GameScenes.hpp"
#include "foundation/SingletonComponent.hpp"

class ITransitionAnimator;

struct TransitionEntry {
    LoadingTransitionType type = LoadingTransitionType::DefaultTransition;
    engine::Ref<engine::Object> overlay;
};

class LoadingSceneHandler : public SingletonComponent<LoadingSceneHandler> {
  public:
    enum class OverlayState { Hidden, Closing, Covered, Revealing };
    using EndCallback = std::shared_ptr<engine::CallbackList<>>;

    std::vector<TransitionEntry> transitionDictionary;
    std::string closeAnimLabel = "Close";
    std::string revealAnimLabel = "Reveal";
    static constexpr float HALF_SECOND = 0.5f;
    // How long past its expected length a closing clip may go without its end event before the
    // reveal goes on as covered (so touch is never blocked for good).
    static constexpr float CLOSE_EVENT_GRACE = 1.0f;

    bool needsSceneData() const override { return true; }
    // The overlay and its handler outlive the loads they cover.
    void OnCreated() override;

    void StartLoading(LoadingTransitionType loadingTransitionType);
    void StopLoading(EndCallback endCallback = nullptr);
    OverlayState State() const;
    // A reveal was asked for and has not finished.
    bool RevealPending() const { return reveal_.isRunning(); }
    // How many reveals were asked for so far; a waited switch watches it for its scene's own reveal.
    uint64_t RevealsAsked() const { return revealsAsked_; }
    engine::Object* TransitionObject() const { return _transitionObj.get(); }

  private:
    engine::Routine _StopLoading();
    void PlayOnAnimator(const std::string& label);
    void BeginClose();
    engine::Ref<engine::Object> _transitionObj;
    engine::Ref<engine::Component> _transitionAnimator;
    OverlayState state_ = OverlayState::Hidden;
    engine::RoutineHandle reveal_;
    std::vector<EndCallback> endCallbacks_;
    bool revealFinishing_ = false;
    uint64_t revealsAsked_ = 0;
    float closeStartedAt_ = 0;
    float closeTimeout_ = 0;
};
