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
        ++waitedLoads_;  // a watchdog armed by an earlier switch stands down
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
                ArmRevealWatchdog(r.sceneNo);
                // The loaded scene reveals itself; a switch queued before the load waits for that
                // reveal, so it closes the overlay again rather than loading behind an overlay about to
                // go. A switch the loaded scene asks for while still covered (an activity that failed
                // and goes back) starts at once from the covered screen.
                const size_t queuedBeforeLoad = queue_.size();
                while (LoadingSceneHandler::HasInstance()) {
                    LoadingSceneHandler* overlay = LoadingSceneHandler::Instance();
                    const bool asked = overlay->RevealsAsked() != revealsBefore;
                    if (asked && !overlay->RevealPending()) break;
                    if (!asked && queue_.size() > queuedBeforeLoad) {
                        log::info(format("Scene switch to {0} starts while scene {1} is still covered",
                                         queue_.back().sceneNo, r.sceneNo));
                        ++waitedLoads_;  // the watchdog of this scene stands down
                        break;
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

// A waited switch's scene that nothing reveals would leave the app covered, with touch and the back
// key off: reveal it REVEAL_WATCHDOG seconds after its load, with an error naming it.
void SceneHandler::ArmRevealWatchdog(int sceneNo) {
    const uint64_t armed = ++waitedLoads_;
    invoke(
        [this, sceneNo, armed] {
            // A later switch has started: it owns the overlay now.
            if (armed != waitedLoads_ || !LoadingSceneHandler::HasInstance()) return;
            LoadingSceneHandler* l = LoadingSceneHandler::Instance();
            const auto state = l->State();
            if (l->RevealPending() || (state != LoadingSceneHandler::OverlayState::Covered &&
                                       state != LoadingSceneHandler::OverlayState::Closing))
                return;
            log::error(format("Scene {0} ({1}) was not revealed {2} s after it loaded; revealing it", sceneNo,
                              SceneManager::get().sceneName(sceneNo), REVEAL_WATCHDOG));
            RevealScene(nullptr);
        },
        REVEAL_WATCHDOG);
}

ENGINE_COMPONENT(SceneHandler, "SceneHandler") {}
