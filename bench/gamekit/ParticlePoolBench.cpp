// The tap-effect pool's first frame: 50 copies of a particle template made and parked inactive.
#include <benchmark/benchmark.h>

#include "engine/core/Object.hpp"
#include "engine/core/World.hpp"
#include "engine/scene/TemplateLibrary.hpp"
#include "gamekit/kit/ParticlePlayers.hpp"

using namespace engine;

namespace {

// A parent and one child, each with a particle system, so a copy costs two objects. Neither system
// loops or plays on awake.
const char* kSparkle = R"({"format": 1, "objects": [{"name": "Sparkle", "components": [
    {"type": "ParticleSystem", "fields": {"looping": false, "duration": 0.4, "startLifetime": 0.5,
     "playOnAwake": false, "rateOverTime": 0, "bursts": [{"time": 0, "count": 20}], "shape": "Circle"}}],
    "children": [{"name": "Sparks", "components": [{"type": "ParticleSystem",
     "fields": {"looping": false, "playOnAwake": false, "rateOverTime": 0}}]}]}]})";

void BM_ParticlePoolPrewarm(benchmark::State& state) {
    resetAll();
    TemplateLibrary::get().add("Bench/Sparkle", kSparkle);
    for (auto _ : state) {
        state.PauseTiming();
        Object* host = Object::create("Taps");
        auto* pool = host->addComponent<ParticleEffectsHelper>();
        // The reference has no loaded data, just the path, which must equal the name registered
        // above.
        pool->tapParticle = AssetRef<TemplateData>(nullptr, "Bench/Sparkle");
        state.ResumeTiming();
        pool->Prewarm();
        // Uses the result, so the compiler cannot drop the work.
        benchmark::DoNotOptimize(pool->QueuedCount());
        state.PauseTiming();
        // Removes the pool with the timer paused, so the next iteration fills a new one from
        // nothing.
        destroyImmediate(host);
        state.ResumeTiming();
    }
    // The library is shared, so the template is taken out again.
    TemplateLibrary::get().remove("Bench/Sparkle");
    resetAll();
}
BENCHMARK(BM_ParticlePoolPrewarm)->Unit(benchmark::kMillisecond);

}  // namespace
