#include "foundation/SceneHandler.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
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
    if (runner_.isRunning())
        log::info(format("Scene switch to {0} queued behind the running switch", r.sceneNo));
    queue_.push_back(std::move(r));
    if (!runner_.isRunning()) runner_ = startRoutine(RunSwitches());
}

// One routine works the queue; waits on handles are polled by hand (capturing awaiters in co_await
// temporaries are released twice by this compiler once the routine suspends).
Routine SceneHandler::RunSwitches() {
    while (!queue_.empty()) {
        Request r = std::move(queue_.front());
        queue_.pop_front();
        if (r.showLoading)
            LoadingSceneHandler::Instance()->StartLoading(LoadingTransitionType::DefaultTransition);
        co_await WaitForSeconds(HALF_SECOND);
        while (PluginManager::Instance() && PluginManager::Instance()->waitForBackPermission)
            co_await nextFrame();
        if (r.behindLoading) r.behindLoading();
        co_await WaitForSeconds(HALF_SECOND);
        const uint64_t revealsBefore =
            LoadingSceneHandler::HasInstance() ? LoadingSceneHandler::Instance()->RevealsAsked() : 0;
        SceneLoadHandle load = SceneManager::get().loadSceneAsync(r.sceneNo);
        while (!load.isDone()) co_await nextFrame();
        if (!load.succeeded()) {
            // The current scene stays: reveal it, so touch and the back key come back.
            log::error(format("Scene switch to build index {0} failed: {1}; revealing the current scene",
                              r.sceneNo, load.error()));
            RevealScene(nullptr);
        } else {
            Log::Print("Scene Loaded.");
            if (!r.autoReveal) {
                // The loaded scene reveals itself. The next switch waits for that reveal to end, so it
                // closes the overlay again rather than loading behind an overlay about to go.
                // A scene that never asks (an activity that failed and goes back) must not hold the
                // overlay for ever: a switch the loaded scene asks for starts from the covered screen,
                // and with none the scene is revealed after a while. A switch queued before the load
                // waits for the reveal.
                const double loadedAt = Time::realtimeAsDouble();
                const size_t queuedBeforeLoad = queue_.size();
                while (LoadingSceneHandler::HasInstance()) {
                    LoadingSceneHandler* overlay = LoadingSceneHandler::Instance();
                    const bool asked = overlay->RevealsAsked() != revealsBefore;
                    if (asked && !overlay->RevealPending()) break;
                    if (!asked && queue_.size() > queuedBeforeLoad) {
                        log::info(format("Scene switch to {0} starts while scene {1} is still covered",
                                         queue_.front().sceneNo, r.sceneNo));
                        break;
                    }
                    if (!asked && Time::realtimeAsDouble() - loadedAt >= UNREVEALED_SCENE_TIMEOUT) {
                        log::error(format("Scene {0} was not revealed {1} s after its load; revealing it",
                                          r.sceneNo, UNREVEALED_SCENE_TIMEOUT));
                        RevealScene(nullptr);
                        continue;
                    }
                    co_await nextFrame();
                }
                continue;
            }
            RevealScene(r.afterReveal);
        }
        // The next queued switch starts once this one is revealed.
        while (LoadingSceneHandler::HasInstance() && LoadingSceneHandler::Instance()->RevealPending())
            co_await nextFrame();
    }
}

ENGINE_COMPONENT(SceneHandler, "SceneHandler") {}
