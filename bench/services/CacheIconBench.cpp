/*
 * Times decoding, shrinking and re-encoding a picture, all in memory. The source file is encoded
 * once, before the loop.
 */
#include <benchmark/benchmark.h>

#include "engine/image/PictureDecode.hpp"
#include "engine/image/Png.hpp"
#include "engine/image/Resize.hpp"

using namespace engine;

// Caching one downloaded icon: decode a 1024 x 1024 PNG, scale it to 256 x 256, encode it as PNG.
static void BM_CacheIcon(benchmark::State& state) {
    Picture source(1024, 1024);
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x)
            source.setPixel(x, y,
                            {static_cast<uint8_t>(x / 4), static_cast<uint8_t>(y / 4),
                             static_cast<uint8_t>((x ^ y) & 0xff), 255});
    const std::vector<uint8_t> file = encodePng(source);
    size_t bytes = 0;
    for (auto _ : state) {
        auto decoded = decodePicture(file, "icon", 4096);
        const std::vector<uint8_t> cached = encodePng(resizePicture(*decoded.picture, 256, 256));
        bytes += cached.size();
        benchmark::DoNotOptimize(cached.data());
    }
    // Mean size of the encoded result per iteration.
    state.counters["cachedBytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CacheIcon)->Unit(benchmark::kMillisecond);
