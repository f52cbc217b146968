#pragma once
// Sits on the loading overlay's animated object; the closing animation's events report here when
// the screen starts being covered and when it is fully covered.
#include <string>

#include "engine/core/Component.hpp"

class SceneTransitionEventHandler : public engine::Component {
  public:
    // True once the closing animation has covered the screen.
    static inline bool IsLoadAnimationComplete = false;
    static void OnLoadingAnimationStart() { IsLoadAnimationComplete = false; }
    static void OnLoadingAnimationComplete() { IsLoadAnimationComplete = true; }

    // Bound from animation events.
    void LoadingAnimationStart() { OnLoadingAnimationStart(); }
    void LoadingAnimationComplete() { OnLoadingAnimationComplete(); }
};

// What the overlay needs of an animator: play a state by name. The engine's animator plugs in
// through an adapter; TimedTransitionAnimation stands in where no animation data exists.
class ITransitionAnimator {
  public:
    virtual ~ITransitionAnimator() = default;
    virtual void Play(const std::string& stateName) = 0;
};

// A closing state that covers the screen after closeDuration seconds (raising the two events of the
// closing animation), and a reveal state that only plays.
class TimedTransitionAnimation : public engine::Component, public ITransitionAnimator {
  public:
    std::string closeState = "Close";
    std::string revealState = "Reveal";
    float closeDuration = 0.5f;

    void Play(const std::string& stateName) override;
    const std::string& CurrentState() const { return current_; }

  private:
    std::string current_;
};
