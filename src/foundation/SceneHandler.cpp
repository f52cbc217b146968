#include "foundation/SceneHandler.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/scene/SceneManager.hpp"
#include "foundation/LoadingSceneHandler.hpp"
#include "foundation/Log.hpp"
#include "foundation/PluginManager.hpp"

using namespace engine;

SceneHandler::AfterReveal SceneHandler::Copy(const CallbackList<>* list) {
    return list ? std::make_shared<CallbackList<>>(*list) : nullptr;
}

void SceneHandler::SwitchScene(int sceneNo, Action behindLoading, AfterReveal afterReveal) {
    Enqueue({sceneNo, true, true, std::move(behindLoading), std::move(afterReveal)});
}

void SceneHandler::SwitchSceneAndWait(int sceneNo, bool showLoading, Action behindLoading) {
    Enqueue({sceneNo, false, showLoading, std::move(behindLoading), nullptr});
}

void SceneHandler::RevealScene(AfterReveal afterReveal) {
    log::info("Revealed Scene===");
    LoadingSceneHandler::Instance()->StopLoading(std::move(afterReveal));
}

void SceneHandler::Enqueue(Request r) {
    if (runner_.isRunning()) log::info(format("Scene switch to {0} queued behind the running switch", r.sceneNo));
    queue_.push_back(std::move(r));
    if (!runner_.isRunning()) runner_ = startRoutine(RunSwitches());
}

Routine SceneHandler::RunSwitches() {
    while (!queue_.empty()) {
        Request r = std::move(queue_.front());
        queue_.pop_front();
        co_await Switch(std::move(r));
    }
}

Routine SceneHandler::Switch(Request r) {
    if (r.showLoading) LoadingSceneHandler::Instance()->StartLoading(LoadingTransitionType::DefaultTransition);
    co_await WaitForSeconds(HALF_SECOND);
    co_await WaitWhile([] { return PluginManager::Instance() && PluginManager::Instance()->waitForBackPermission; });
    if (r.behindLoading) r.behindLoading();
    co_await WaitForSeconds(HALF_SECOND);
    SceneLoadHandle load = SceneManager::get().loadSceneAsync(r.sceneNo);
    co_await load;
    if (!load.succeeded()) {
        // The current scene stays: reveal it, so touch and the back key come back.
        log::error(format("Scene switch to build index {0} failed: {1}; revealing the current scene", r.sceneNo,
                          load.error()));
        RevealScene(nullptr);
        co_await WaitWhile([] { return LoadingSceneHandler::Instance()->RevealPending(); });
        co_return;
    }
    Log::Print("Scene Loaded.");
    if (!r.autoReveal) co_return;
    RevealScene(r.afterReveal);
    // The next queued switch starts once this one is revealed.
    co_await WaitWhile([] { return LoadingSceneHandler::HasInstance() && LoadingSceneHandler::Instance()->RevealPending(); });
}

ENGINE_COMPONENT(SceneHandler, "SceneHandler") {}
