#pragma once
// The loading overlay chosen by transition type: covers the screen and blocks touch for every scene
// switch, and reveals it again. Its states: hidden -> closing -> covered -> revealing -> hidden.
// A type without an overlay counts as covered at once; a load asked for while revealing closes
// again (the interrupted reveal's callbacks run at the next reveal).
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

    bool needsSceneData() const override { return true; }
    // The overlay and its handler outlive the loads they cover.
    void OnCreated() override;

    void StartLoading(LoadingTransitionType loadingTransitionType);
    void StopLoading(EndCallback endCallback = nullptr);
    OverlayState State() const;
    // A reveal was asked for and has not finished.
    bool RevealPending() const { return reveal_.isRunning(); }
    engine::Object* TransitionObject() const { return _transitionObj.get(); }

  private:
    engine::Routine _StopLoading();
    void PlayOnAnimator(const std::string& label);
    engine::Ref<engine::Object> _transitionObj;
    engine::Ref<engine::Component> _transitionAnimator;
    OverlayState state_ = OverlayState::Hidden;
    engine::RoutineHandle reveal_;
    std::vector<EndCallback> endCallbacks_;
    bool revealFinishing_ = false;
};
