// Start-up to the first splash frame, and the selection scene's load to its first drawn frame, on the
// generated content with offscreen GL (skipped without it).
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/anim/AnimatorController.hpp"
#include "engine/assets/Catalog.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/Http.hpp"
#include "engine/platform/Paths.hpp"
#include "engine/platform/VideoPlayer.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/scene/SceneManager.hpp"
#include "navigation/SelectionSceneHandler.hpp"

using namespace engine;
using WallClock = std::chrono::steady_clock;

namespace {
const std::string kContent = NAV_BENCH_CONTENT_DIR;

// Resets first, so that the settings below land on a fresh state. A false return comes after the
// log, path and screen settings but before the catalog and scene manager are set up, so callers
// must stop there.
bool startEngine() {
    resetAll();
    log::setStderrLevel(LogLevel::Error);
    Http::setLoopbackOnly(true);
    Paths::setPersistentDataPath("/tmp/bench_navigation_data");
    Paths::setStreamingAssetsPath(kContent + "/streaming");
    Screen::setSize(1920, 1080);
    if (!render::useOffscreenGL()) return false;
    Catalog::get().open(kContent);
    AudioClip::setContentRoot(kContent);
    AnimatorController::setContentRoot(kContent);
    SceneManager::get().setContentRoot(kContent);
    SceneManager::get().loadProjectSettings();
    return true;
}

void BM_StartUpToSplashFrame(benchmark::State& state) {
    if (!render::offscreenGLAvailable()) {
        state.SkipWithError("offscreen GL is not available");
        // SkipWithError only marks the run as failed and does not leave the function, so the
        // return is needed here and after each failed start.
        return;
    }
    for (auto _ : state) {
        const auto t0 = WallClock::now();
        if (!startEngine()) {
            state.SkipWithError("offscreen GL could not be started");
            return;
        }
        SceneManager::get().loadSceneAsync(0);
        // Frames until the splash player has put its first frame on screen and it was drawn.
        for (int i = 0; i < 600; ++i) {
            // Runs one frame at a time so the wait ends as soon as the player has a frame and a
            // texture. The cap of 600 frames is ten simulated seconds.
            World::get().stepFrames(1, 1.0 / 60.0);
            auto* p = World::get().findFirst<VideoPlayer>();
            if (p && p->frame() >= 0 && p->texture()) break;
        }
        // The texture was found after the last frame had run, so one more frame is needed to draw
        // it.
        World::get().stepFrames(1, 1.0 / 60.0);
        // The time is taken before resetAll, which keeps the teardown out of the reported figure.
        state.SetIterationTime(std::chrono::duration<double>(WallClock::now() - t0).count());
        resetAll();
    }
}
BENCHMARK(BM_StartUpToSplashFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OpenSelectionScene(benchmark::State& state) {
    if (!render::offscreenGLAvailable()) {
        state.SkipWithError("offscreen GL is not available");
        return;
    }
    // The engine starts once, outside the loop, so each iteration measures a scene load in a
    // running engine and not a cold start.
    if (!startEngine()) {
        state.SkipWithError("offscreen GL could not be started");
        return;
    }
    double worstFrame = 0;
    for (auto _ : state) {
        const auto t0 = WallClock::now();
        SceneManager::get().loadSceneAsync(2);
        // The load step, then frames until the selection screen has drawn once.
        for (int i = 0; i < 120; ++i) {
            const auto f0 = WallClock::now();
            World::get().stepFrames(1, 1.0 / 60.0);
            // Keeps the longest single frame across all iterations, counting only frames of this
            // waiting loop.
            worstFrame = std::max(worstFrame, std::chrono::duration<double>(WallClock::now() - f0).count());
            // Both conditions are needed: the handler has to exist and no load may still be
            // pending.
            if (World::get().findFirst<MainApp::Scripts::SelectionSceneHandler>() &&
                !SceneManager::get().loadPending())
                break;
        }
        World::get().stepFrames(1, 1.0 / 60.0);
        state.SetIterationTime(std::chrono::duration<double>(WallClock::now() - t0).count());
        state.PauseTiming();
        // Moves on to scene 1 so that the next iteration opens scene 2 from another scene again.
        // The iteration time is already set, so these three frames are not in it.
        SceneManager::get().loadSceneAsync(1);
        World::get().stepFrames(3, 1.0 / 60.0);
        state.ResumeTiming();
    }
    state.counters["worst_frame_ms"] = worstFrame * 1000.0;
    resetAll();
}
BENCHMARK(BM_OpenSelectionScene)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
}  // namespace

BENCHMARK_MAIN();
