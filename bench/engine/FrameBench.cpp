/*
 * Times one World step under two loads: many objects that override update, and many suspended
 * routines. Both benchmarks call resetAll before and after, because they fill the one shared
 * world.
 */
#include <benchmark/benchmark.h>

#include "engine/core/Object.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/World.hpp"

using namespace engine;

namespace {
struct Spinner : Component {
    float angle = 0;
    void update() override { angle += Time::deltaTime(); }
};
struct Idle : Component {};

Routine waitLong() {
    // At 1/60 s per step the wait lasts about 60,000 steps, and the loop starts another if a run
    // goes on longer.
    for (;;) co_await WaitForSeconds(1000.f);
}
}  // namespace

// One headless frame with 10,000 objects, each with one updating component.
static void BM_Frame10kObjects(benchmark::State& state) {
    resetAll();
    for (int i = 0; i < 10000; ++i) Object::create("O")->addComponent<Spinner>();
    // An untimed step takes the first-frame work out of the measurement.
    World::get().step(1.0 / 60.0);
    for (auto _ : state) World::get().step(1.0 / 60.0);
    // Makes the reported rate one of objects, not frames.
    state.SetItemsProcessed(state.iterations() * 10000);
    resetAll();
}
BENCHMARK(BM_Frame10kObjects);

// One frame with 1,000 routines waiting on seconds (and 500 idle components).
static void BM_Routines1000(benchmark::State& state) {
    resetAll();
    for (int i = 0; i < 500; ++i) Object::create("Idle")->addComponent<Idle>();
    auto* host = Object::create("Host")->addComponent<Idle>();
    for (int i = 0; i < 1000; ++i) host->startRoutine(waitLong());
    for (auto _ : state) World::get().step(1.0 / 60.0);
    resetAll();
}
BENCHMARK(BM_Routines1000);

BENCHMARK_MAIN();
