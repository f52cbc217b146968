#pragma once
// Runs the start-up modules one at a time: a failed module goes back to the end of the queue, a module
// that needs the internet is parked while offline, and parked modules are retried every 30 s.
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/core/Routine.hpp"
#include "foundation/ModuleInitializer.hpp"
#include "foundation/SingletonComponent.hpp"

class TheInitializer : public SingletonComponent<TheInitializer> {
  public:
    std::vector<engine::Ref<ModuleInitializer>> _moduleInitializers;
    static constexpr float INTERNET_CHECK_TIME = 30.f;

    void OnCreated() override;
    void start() override;
    void update() override;
    bool needsSceneData() const override { return true; }

    size_t MainQueueSize() const { return _moduleInitializerQueue.size(); }
    size_t OfflineQueueSize() const { return _noInternetModuleQueue.size(); }
    bool QueueRunActive() const { return _queueRun.isRunning(); }

  private:
    engine::Routine RunQueue();
    void StartQueueRun();
    engine::RoutineHandle _queueRun;
    bool duplicate_ = false;
    // A module put back after a failure waits for the next frame, so one that fails at once cannot
    // spin the queue inside a single frame.
    struct Queued {
        engine::Ref<ModuleInitializer> module;
        int64_t notBeforeFrame = 0;
    };
    std::deque<Queued> _moduleInitializerQueue;
    std::deque<engine::Ref<ModuleInitializer>> _noInternetModuleQueue;
    float _startTime = 0;
};
