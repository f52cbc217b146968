#include "foundation/TheInitializer.hpp"

#include <memory>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/TypeRegistry.hpp"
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
    object().markSurvive();
}

void TheInitializer::start() {
    for (auto& m : _moduleInitializers)
        if (m) _moduleInitializerQueue.push_back(m);
    _startTime = Time::time();
    startRoutine(RunQueue());
}

Routine TheInitializer::RunQueue() {
    while (!_moduleInitializerQueue.empty()) {
        Ref<ModuleInitializer> ref = _moduleInitializerQueue.front();
        _moduleInitializerQueue.pop_front();
        ModuleInitializer* module = ref.get();
        if (!module) continue;
        if (module->RequiresInternet && !PluginManager::HasInternetConnection()) {
            log::info("moduleInitializer.RequiresInternet True");
            log::info("PluginManager.HasInternetConnection() False");
            module->OnFailure("No internet connection", [this, ref] { _noInternetModuleQueue.push_back(ref); });
            continue;
        }
        auto done = std::make_shared<bool>(false);
        module->Initialize([done] { *done = true; },
                           [this, done, ref] {
                               _moduleInitializerQueue.push_back(ref);
                               *done = true;
                           });
        co_await WaitUntil([done] { return *done; });
    }
}

void TheInitializer::update() {
    if (_noInternetModuleQueue.empty() || Time::time() - _startTime < INTERNET_CHECK_TIME) return;
    _startTime = Time::time();
    if (!PluginManager::HasInternetConnection()) return;
    bool wasEmpty = _moduleInitializerQueue.empty();
    while (!_noInternetModuleQueue.empty()) {
        _moduleInitializerQueue.push_back(_noInternetModuleQueue.front());
        _noInternetModuleQueue.pop_front();
    }
    if (wasEmpty) startRoutine(RunQueue());
}

ENGINE_COMPONENT(TheInitializer, "TheInitializer") {}
