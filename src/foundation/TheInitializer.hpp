#pragma once
// Runs the start-up modules one at a time: a failed module goes back to the end of the queue, a module
// that needs the internet is parked while offline, and parked modules are retried every 30 s.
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
    std::deque<engine::Ref<ModuleInitializer>> _moduleInitializerQueue;
    std::deque<engine::Ref<ModuleInitializer>> _noInternetModuleQueue;
    float _startTime = 0;
};
