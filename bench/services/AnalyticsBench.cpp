/*
 * Measures what logging one analytics event costs, writing into a directory of its own under the
 * system's temporary path. The directory is emptied and made the persistent data path before the
 * initializer component is added and collection is enabled. Afterwards the world is reset and the
 * path changed before the directory is deleted.
 */
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/core/Object.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/AnalyticsServices.hpp"
#include "engine/platform/Paths.hpp"
#include "services/analytics/AnalyticsHandler.hpp"
#include "services/analytics/AnalyticsModuleInitializer.hpp"

using namespace engine;

// One event with six typed parameters (plus the user type) appended to the event log and flushed.
static void BM_AnalyticsLogEvent(benchmark::State& state) {
    resetAll();
    const auto dir =
        std::filesystem::temp_directory_path() / ("bench_analytics_" + std::to_string(::getpid()));
    // The process id keeps runs at the same time apart, but ids are reused, so leftovers are
    // removed first.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Paths::setPersistentDataPath(dir.string());
    Object::create("Modules")->addComponent<AnalyticsModuleInitializer>()->SetInitialized(true);
    Analytics::setCollectionEnabled(true);
    const std::vector<EventParameter> params = {
        {"app_name", "Coloring"},          {"app_version", "1.0.0"},
        {"app_open_counter", 12},          {"session_time_group", "5-15 minutes"},
        {"average_play_duration", 312.25}, {"highest_play_duration", 1804.0}};
    int64_t n = 0;
    for (auto _ : state) {
        AnalyticsHandler::LogEvent("app_paused", params);
        // Runs after events 4096, 8192 and so on, with the clock stopped.
        if (++n % 4096 == 0) {
            state.PauseTiming();
            Analytics::clearEvents();  // the in-memory sink is for tests; keep memory flat
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
    resetAll();
    Paths::setPersistentDataPath("");
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AnalyticsLogEvent);

BENCHMARK_MAIN();
