// Region colouring benchmarks on a generated 2048 x 2048 line-art page (about 300 regions) and a
// 2048 x 2048 one-pixel checkerboard: the split (beside OpenCV's 4-connected labelling when built with
// it), the whole page open, and the save's flatten and PNG encode.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>

#include "coloring/ColoringMultipleSprites.hpp"
#include "coloring/PageFlattener.hpp"
#include "coloring/SplitTexture.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/World.hpp"
#include "engine/image/Png.hpp"
#include "engine/paint/Painter.hpp"
#include "engine/platform/Paths.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteRenderer.hpp"

#ifdef COLORING_BENCH_WITH_OPENCV
#include <opencv2/imgproc.hpp>
#endif

using namespace OrvoBase::Core::GameTemplates::Coloring;
using engine::Color32;
using engine::Picture;

namespace {

constexpr int kSize = 2048;

// Wavy lines 4 pixels wide on a white page, 17 columns by 18 rows of cells, with grey anti-aliased edges.
const Picture& linePage() {
    static const Picture page = [] {
        Picture p(kSize, kSize, engine::PixelFormat::RGBA8, {255, 255, 255, 255});
        auto ink = [&](int x, int y, uint8_t v) {
            if (!p.contains(x, y)) return;
            Color32 c = p.pixel(x, y);
            if (v < c.r) p.setPixel(x, y, {v, v, v, 255});
        };
        const int cols = 17, rows = 18;
        for (int i = 1; i < cols; ++i) {
            const double base = kSize * i / double(cols);
            for (int y = 0; y < kSize; ++y) {
                const int x = static_cast<int>(base + 14.0 * std::sin(y * 0.013 + i));
                for (int d = -2; d <= 1; ++d) ink(x + d, y, 0);
                ink(x - 3, y, 120);
                ink(x + 2, y, 120);
            }
        }
        for (int j = 1; j < rows; ++j) {
            const double base = kSize * j / double(rows);
            for (int x = 0; x < kSize; ++x) {
                const int y = static_cast<int>(base + 11.0 * std::sin(x * 0.011 + 2 * j));
                for (int d = -2; d <= 1; ++d) ink(x, y + d, 0);
                ink(x, y - 3, 120);
                ink(x, y + 2, 120);
            }
        }
        return p;
    }();
    return page;
}

const Picture& checkerboard() {
    static const Picture page = [] {
        Picture p(kSize, kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                p.setPixel(x, y, (x + y) % 2 ? Color32{255, 255, 255, 255} : Color32{0, 0, 0, 255});
        return p;
    }();
    return page;
}

void BM_SplitPage(benchmark::State& state) {
    const std::vector<uint8_t> map = SplitTexture::fillableMap(linePage());
    size_t regions = 0;
    for (auto _ : state) {
        SplitTexture split(map, kSize, kSize);
        split.autoSplit();
        regions = split.regions().size();
        benchmark::DoNotOptimize(split.labels().data());
    }
    state.counters["regions"] = static_cast<double>(regions);
}
BENCHMARK(BM_SplitPage)->Unit(benchmark::kMillisecond);

#ifdef COLORING_BENCH_WITH_OPENCV
void BM_SplitPageOpenCV(benchmark::State& state) {
    // One thread, as the engine's split runs on the main thread.
    cv::setNumThreads(1);
    const std::vector<uint8_t> map = SplitTexture::fillableMap(linePage());
    int regions = 0;
    for (auto _ : state) {
        cv::Mat src(kSize, kSize, CV_8U, const_cast<uint8_t*>(map.data()));
        cv::Mat labels;
        regions = cv::connectedComponents(src, labels, 4, CV_32S) - 1;
        benchmark::DoNotOptimize(labels.data);
    }
    state.counters["regions"] = regions;
}
BENCHMARK(BM_SplitPageOpenCV)->Unit(benchmark::kMillisecond);
#endif

void BM_SplitCheckerboard(benchmark::State& state) {
    const std::vector<uint8_t> map = SplitTexture::fillableMap(checkerboard());
    double bytesPerPixel = 0;
    for (auto _ : state) {
        SplitTexture split(map, kSize, kSize);
        split.autoSplit();
        bytesPerPixel = static_cast<double>(split.memoryBytes()) / static_cast<double>(split.pixelCount());
        benchmark::DoNotOptimize(split.labels().data());
    }
    state.counters["bytes_per_pixel"] = bytesPerPixel;
}
BENCHMARK(BM_SplitCheckerboard)->Unit(benchmark::kMillisecond);

// A coloured page as the save writes it: every region a colour of its own.
Picture colouredSave() {
    SplitTexture split(linePage());
    split.autoSplit();
    Picture out(kSize, kSize);
    const auto& labels = split.labels();
    for (size_t n = 0; n < labels.size(); ++n) {
        uint32_t l = labels[n];
        if (l == SplitTexture::kNone || l == SplitTexture::kDropped) continue;
        uint8_t* p = out.data() + n * 4;
        p[0] = static_cast<uint8_t>(l * 37), p[1] = static_cast<uint8_t>(l * 91),
        p[2] = static_cast<uint8_t>(l * 13);
        p[3] = 255;
    }
    return out;
}

struct BenchFolder {
    std::filesystem::path root = std::filesystem::temp_directory_path() / "bench_coloring_data";
    BenchFolder() {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        engine::Paths::setPersistentDataPath(root.string());
    }
    ~BenchFolder() {
        engine::Paths::setPersistentDataPath("");
        std::filesystem::remove_all(root);
    }
};

void BM_OpenPage(benchmark::State& state) {
    engine::log::setStderrLevel(engine::LogLevel::Warning);
    BenchFolder folder;
    engine::writePngFile((folder.root / "SaveFiles" / "bench" / "page.png").string(), colouredSave());
    auto texture = engine::Texture::create(linePage(), "benchpage");
    double longestFrame = 0, longestSlice = 0;
    int framesUsed = 0, regions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine::resetAll();
        // As in the desktop app: the set-up is sliced by the wall clock.
        engine::Time::setWallClockBudgets(true);
        engine::Object* o = engine::Object::create("Page");
        auto* sr = o->addComponent<engine::SpriteRenderer>();
        sr->sprite = engine::Sprite::create(texture, {0, 0, kSize, kSize}, {0.5f, 0.5f}, 100.f, "benchpage");
        auto* e = o->addComponent<ColoringMultipleSprites>();
        e->InitializeOnStart = false;
        e->categoryFolderName = "bench";
        e->fileName = "page";
        engine::World::get().step(1.0 / 60.0);
        state.ResumeTiming();
        // The set-up starts inside this frame and runs on over the next ones.
        framesUsed = 0;
        e->Initialize();
        while (!e->Loaded()) {
            auto t0 = std::chrono::steady_clock::now();
            engine::World::get().step(1.0 / 60.0);
            double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            longestFrame = std::max(longestFrame, ms);
            ++framesUsed;
        }
        longestSlice = std::max(longestSlice, e->longestSetupSliceMs());
        regions = e->regionCount();
    }
    engine::resetAll();
    // The saved page's decode is one call into the PNG reader and the longest single piece of the open.
    const auto d0 = std::chrono::steady_clock::now();
    auto decoded = engine::readPngFile((folder.root / "SaveFiles" / "bench" / "page.png").string());
    benchmark::DoNotOptimize(decoded.picture);
    state.counters["decode_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - d0).count();
    state.counters["frames"] = framesUsed;
    state.counters["regions"] = regions;
    state.counters["longest_frame_ms"] = longestFrame;
    state.counters["longest_slice_ms"] = longestSlice;
}
BENCHMARK(BM_OpenPage)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SaveFlattenEncode(benchmark::State& state) {
    const Picture coloured = colouredSave();
    SplitTexture split(linePage());
    split.autoSplit();
    // Region layers as the engine keeps them: box plus margin, painted in the saved colours.
    struct Layer {
        Picture layer, mask;
        engine::Vec2i padding;
    };
    std::vector<Layer> layers;
    for (const SplitRegion& r : split.regions()) {
        Layer l;
        l.padding = {r.minX - 5, r.minY - 5};
        l.layer = Picture(r.maxX - r.minX + 10, r.maxY - r.minY + 10);
        l.layer.copyFrom(coloured, {l.padding.x, l.padding.y, l.layer.width(), l.layer.height()}, 0, 0);
        l.mask = l.layer;
        layers.push_back(std::move(l));
    }
    const Picture lines = [] {
        Picture p = linePage();
        for (size_t i = 0; i < p.pixelCount(); ++i) {
            uint8_t* q = p.data() + i * 4;
            if (!(q[0] <= 99 && q[1] <= 99 && q[2] <= 99 && q[3] >= 156)) q[0] = q[1] = q[2] = q[3] = 0;
        }
        return p;
    }();
    size_t bytes = 0;
    for (auto _ : state) {
        PageFlattener flat(kSize, kSize);
        for (const Layer& l : layers) flat.addRegion(l.layer, l.mask, l.padding);
        flat.addLines(lines);
        std::vector<uint8_t> png = engine::encodePng(flat.picture());
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveFlattenEncode)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
