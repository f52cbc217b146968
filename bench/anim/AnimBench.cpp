// Tween updates and the audio mixer callback.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/anim/Tweens.hpp"
#include "engine/audio/AudioBackend.hpp"
#include "engine/audio/AudioMixer.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/World.hpp"

using namespace engine;

namespace {

// Times TweenManager::update() alone with count tweens alive. The tweens loop without end, so none
// completes and the load stays the same however many iterations the library picks.
void runTweens(benchmark::State& state, int count) {
    resetAll();
    std::vector<Object*> objs;
    for (int i = 0; i < count; ++i) {
        Object* o = Object::create("t");
        tween::move(o->transform(), Vec3(1, 2, 3), 1000).setLoops(-1, LoopType::Yoyo);
        objs.push_back(o);
    }
    World::get().step(1.0 / 60.0);  // every tween has started
    for (auto _ : state) TweenManager::get().update();
    // Reports the rate per tween: 50 iterations over 1000 tweens count as 50000 items, which makes
    // the two sizes comparable.
    state.SetItemsProcessed(state.iterations() * count);
    resetAll();
}

void BM_Tweens1000(benchmark::State& state) { runTweens(state, 1000); }
void BM_Tweens2000(benchmark::State& state) { runTweens(state, 2000); }

// Gives every voice a bus and a pitch of its own, from 0.90 up in steps of 0.01: 16 voices end at
// 1.05 and 32 at 1.21. The setup stays outside the timed loop.
void runMixer(benchmark::State& state, int voices) {
    resetAll();
    auto& mx = audio::Mixer::get();
    std::vector<float> samples(audio::kMixRate * 2, 0.25f);
    auto clip = AudioClip::fromSamples(samples, 2, audio::kMixRate, "bench");
    for (int i = 0; i < voices; ++i) {
        int bus = mx.allocBus();
        mx.setBusPitch(bus, 0.9f + 0.01f * static_cast<float>(i));
        mx.play(bus, clip, 0.5f, true, false);
    }
    std::vector<float> out(480 * 2);  // a 10 ms buffer
    for (auto _ : state) {
        mx.render(out.data(), 480);
        // Keeps the compiler from dropping the render as unused work.
        benchmark::DoNotOptimize(out.data());
    }
    // Leaves no voices or buses behind for the next benchmark in the same process.
    resetAll();
}

void BM_MixerCallback(benchmark::State& state) { runMixer(state, 16); }
void BM_MixerCallback32(benchmark::State& state) { runMixer(state, 32); }

}  // namespace

BENCHMARK(BM_Tweens1000);
BENCHMARK(BM_Tweens2000);
BENCHMARK(BM_MixerCallback);
BENCHMARK(BM_MixerCallback32);

BENCHMARK_MAIN();
