// The video player on the generated 640 x 360 H.264 intro (8 s, a keyframe every second), with
// offscreen GL (skipped without it): the next frame decoded, converted and uploaded, and an exact
// seek to a random time.
#include <benchmark/benchmark.h>

#include <random>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/Paths.hpp"
#include "engine/platform/VideoPlayer.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/ui/Image.hpp"

using namespace engine;

namespace {
// Builds a fresh world for one benchmark and returns a player that is already playing. On failure
// the state has been marked as skipped, so a caller that gets null only has to return.
VideoPlayer* openIntro(benchmark::State& state) {
    resetAll();
    log::setStderrLevel(LogLevel::Error);
    Paths::setStreamingAssetsPath(std::string(ENGINE_BENCH_CONTENT_DIR) + "/streaming");
    Screen::setSize(1280, 720);
    if (!render::offscreenGLAvailable() || !render::useOffscreenGL()) {
        state.SkipWithError("offscreen GL is not available");
        return nullptr;
    }
    Object* o = Object::create("Video");
    auto* player = o->addComponent<VideoPlayer>();
    player->audioEnabled = false;
    // The timed loop may ask for more frames than the clip holds (8 s at 25 fps is 200), so
    // playback has to wrap.
    player->isLooping = true;
    player->targetImage = o->addComponent<RawImage>();
    player->url = "Intro.mp4";
    player->Prepare();
    // Preparation advances with the world's steps. The cap of 100 turns a file that never opens
    // into a skipped benchmark instead of an endless loop.
    for (int i = 0; i < 100 && !player->isPrepared(); ++i) World::get().stepFrames(1, 1.0 / 60.0);
    if (!player->isPrepared()) {
        state.SkipWithError("Intro.mp4 did not open");
        return nullptr;
    }
    player->Play();
    return player;
}
}  // namespace

static void BM_VideoDecodeFrame(benchmark::State& state) {
    VideoPlayer* player = openIntro(state);
    if (!player) return;
    for (auto _ : state) {
        // One frame of the 25 fps video per step.
        World::get().stepFrames(1, 1.0 / 25.0);
        benchmark::DoNotOptimize(player->frame());
    }
    state.counters["framesDecoded"] = static_cast<double>(player->decodedFrames());
    resetAll();
}
BENCHMARK(BM_VideoDecodeFrame)->Unit(benchmark::kMillisecond);

static void BM_VideoSeek(benchmark::State& state) {
    VideoPlayer* player = openIntro(state);
    if (!player) return;
    // Paused, so that time moves by the seeks and not by playback between them.
    player->Pause();
    // The fixed seed gives each run the same sequence of seek targets, which keeps results
    // comparable.
    std::mt19937 random(7);
    // Targets stop 0.1 s short of the end: 0 to 7.9 s for an 8 s clip.
    std::uniform_real_distribution<double> at(0.0, player->length() - 0.1);
    for (auto _ : state) {
        player->setTime(at(random));
        World::get().stepFrames(1, 1.0 / 60.0);
        benchmark::DoNotOptimize(player->frame());
    }
    resetAll();
}
BENCHMARK(BM_VideoSeek)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
