#include "foundation/TheInitializer.hpp"

#include <memory>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "foundation/PluginManager.hpp"

using namespace engine;

void ModuleInitializer::OnSuccess(const Action& onSuccessCallback) {
    if (onSuccessCallback) onSuccessCallback();
}

void ModuleInitializer::OnFailure(const std::string& failureReason, const Action& onFailureCallback) {
    log::info(failureReason);
    if (onFailureCallback) onFailureCallback();
}

void TheInitializer::OnCreated() {
    SingletonComponent<TheInitializer>::OnCreated();
    // The start-up scene loaded again brings a second copy: it goes, so the modules run once.
    for (TheInitializer* other : World::get().findAll<TheInitializer>(true))
        if (other != this && !other->isMarkedDestroyed() &&
            other->object().scene() == &World::get().survivors()) {
            duplicate_ = true;
            destroy(&object());
            return;
        }
    object().markSurvive();
}

void TheInitializer::start() {
    if (duplicate_) return;
    for (auto& m : _moduleInitializers)
        if (m) _moduleInitializerQueue.push_back({m});
    _startTime = Time::time();
    StartQueueRun();
}

void TheInitializer::StartQueueRun() {
    // One run works the main queue at a time, so modules still start one after another.
    if (_queueRun.isRunning()) return;
    _queueRun = startRoutine(RunQueue());
}

Routine TheInitializer::RunQueue() {
    while (!_moduleInitializerQueue.empty()) {
        if (_moduleInitializerQueue.front().notBeforeFrame > Time::frameCount()) {
            co_await nextFrame();
            continue;
        }
        Ref<ModuleInitializer> ref = _moduleInitializerQueue.front().module;
        _moduleInitializerQueue.pop_front();
        ModuleInitializer* module = ref.get();
        if (!module) continue;
        if (module->RequiresInternet && !PluginManager::HasInternetConnection()) {
            log::info("moduleInitializer.RequiresInternet True");
            log::info("PluginManager.HasInternetConnection() False");
            module->OnFailure("No internet connection",
                              [this, ref] { _noInternetModuleQueue.push_back(ref); });
            continue;
        }
        auto done = std::make_shared<bool>(false);
        module->Initialize([done] { *done = true; },
                           [this, done, ref] {
                               _moduleInitializerQueue.push_back({ref, Time::frameCount() + 1});
                               *done = true;
                           });
        // Polled by hand: a capturing lambda in a co_await temporary is released twice by this
        // compiler once the routine suspends.
        while (!*done) co_await nextFrame();
    }
}

void TheInitializer::update() {
    if (duplicate_) return;
    if (_noInternetModuleQueue.empty() || Time::time() - _startTime < INTERNET_CHECK_TIME) return;
    _startTime = Time::time();
    if (!PluginManager::HasInternetConnection()) return;
    while (!_noInternetModuleQueue.empty()) {
        _moduleInitializerQueue.push_back({_noInternetModuleQueue.front()});
        _noInternetModuleQueue.pop_front();
    }
    // A run still waiting for its module picks the moved modules up after it.
    StartQueueRun();
}

ENGINE_COMPONENT(TheInitializer, "TheInitializer") {
    t.field("_moduleInitializers", &TheInitializer::_moduleInitializers);
}
