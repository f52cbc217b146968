#pragma once
// The scene switch: overlay on and touch blocked, 0.5 s, the hold while a save keeps it, the action
// behind the overlay, 0.5 s, the single-scene load, then the reveal (or, for a waited switch, the
// loaded scene reveals itself). A switch asked for while one runs is queued behind it.
#include <deque>
#include <memory>

#include "engine/core/CallbackList.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Routine.hpp"
#include "foundation/ServiceHandlers.hpp"

class SceneHandler : public engine::Component {
  public:
    using AfterReveal = std::shared_ptr<engine::CallbackList<>>;
    static constexpr float HALF_SECOND = 0.5f;
    static constexpr float REVEAL_WATCHDOG = 10.f;

    void SwitchScene(int sceneNo, Action behindLoading = {}, AfterReveal afterReveal = nullptr);
    void SwitchSceneAndWait(int sceneNo, bool showLoading, Action behindLoading = {});
    void RevealScene(AfterReveal afterReveal = nullptr);

    bool IsSwitching() const { return runner_.isRunning(); }
    size_t QueuedSwitches() const { return queue_.size(); }

    // Copies a list bound on a component so it outlives the scene being unloaded.
    static AfterReveal Copy(const engine::CallbackList<>* list);

  private:
    struct Request {
        int sceneNo = 0;
        bool autoReveal = true;
        bool showLoading = true;
        Action behindLoading;
        AfterReveal afterReveal;
    };
    void Enqueue(Request r);
    void ArmRevealWatchdog(int sceneNo);
    uint64_t waitedLoads_ = 0;
    engine::Routine RunSwitches();
    std::deque<Request> queue_;
    engine::RoutineHandle runner_;
};
