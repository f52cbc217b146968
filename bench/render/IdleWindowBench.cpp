// What the app costs while it sits open: the start-up scene presented offscreen at the desktop's frame
// pacing, measured in CPU time of the whole process (the renderer's threads included).
#include <benchmark/benchmark.h>

#include <ctime>

#include "engine/assets/Catalog.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/Http.hpp"
#include "engine/render/DesktopWindow.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/scene/SceneManager.hpp"

using namespace engine;

namespace {

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_IdleWindowFrame(benchmark::State& state) {
    resetAll();
    if (!render::useOffscreenGL()) {
        state.SkipWithError("offscreen OpenGL ES 3.0 is not available");
        return;
    }
    Http::setLoopbackOnly(true);
    Catalog::get().open(ENGINE_BENCH_CONTENT_DIR);
    SceneManager::get().setContentRoot(ENGINE_BENCH_CONTENT_DIR);
    SceneManager::get().loadProjectSettings();
    SceneManager::get().loadSceneAsync(0);
    World& world = World::get();
    // Settle the start-up work (catalogue, modules) before measuring the idle frames.
    for (int i = 0; i < 120; ++i) world.step(DesktopWindow::paceFrame(Time::targetFrameRate()));
    double cpu = 0, wall = 0;
    int frames = 0;
    for (auto _ : state) {
        const double c0 = processCpuSeconds();
        for (int i = 0; i < 120; ++i) {
            wall += DesktopWindow::paceFrame(Time::targetFrameRate());
            world.step(1.0 / 60);
        }
        cpu += processCpuSeconds() - c0;
        frames += 120;
    }
    const double interval = wall / frames;
    state.counters["cpu_ms_per_frame"] = 1000.0 * cpu / frames;
    state.counters["frame_interval_ms"] = 1000.0 * interval;
    state.counters["cpu_share_of_interval"] = interval > 0 ? cpu / frames / interval : 0;
    resetAll();
}
BENCHMARK(BM_IdleWindowFrame)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
