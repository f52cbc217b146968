// Region colouring benchmarks on a generated 2048 x 2048 line-art page (about 300 regions) and a
// 2048 x 2048 one-pixel checkerboard: the split (beside OpenCV's 4-connected labelling when built with
// it), the whole page open (also of a page of nested rings), the save end to end, the bucket stamp,
// beside a page memcpy and libpng's default encode of the saved page.
#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "coloring/ColoringMultipleSprites.hpp"
#include "coloring/PageFlattener.hpp"
#include "coloring/SplitTexture.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/WorkerPool.hpp"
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
Picture colouredSave(const Picture& art) {
    SplitTexture split(art);
    split.autoSplit();
    Picture out(art.width(), art.height());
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

// Resident memory of the process (VmRSS) and its peak since the last reset (VmHWM), in bytes.
size_t procStatus(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return static_cast<size_t>(std::stoull(line.substr(std::strlen(key)))) * 1024;
    return 0;
}
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// 20 nested rings: black outlines 8 pixels wide on white, every ring's box nearly the whole page.
const Picture& ringsPage() {
    static const Picture page = [] {
        Picture p(kSize, kSize, engine::PixelFormat::RGBA8, {255, 255, 255, 255});
        const double c = (kSize - 1) / 2.0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const double r = std::hypot(x - c, y - c);
                const long k = std::clamp(std::lround(r * 20 / 1000.0), 1L, 20L);
                if (std::abs(r - static_cast<double>(k) * 50.0) < 4.0) p.setPixel(x, y, {0, 0, 0, 255});
            }
        return p;
    }();
    return page;
}

struct Opened {
    ColoringMultipleSprites* engine = nullptr;
    double longestFrameMs = 0;
    int frames = 0;
};

double stepTimed() {
    const auto t0 = std::chrono::steady_clock::now();
    engine::World::get().step(1.0 / 60.0);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// A page object as the screens make it, opened with its saved picture (if any), until Loaded.
Opened openPage(const std::shared_ptr<engine::Texture>& texture, benchmark::State* timed) {
    if (timed) timed->PauseTiming();
    engine::resetAll();
    // As in the desktop app: wall-clock slices and a worker pool that runs in parallel.
    engine::Time::setWallClockBudgets(true);
    engine::WorkerPool::shared().setDeterministic(false);
    engine::Object* o = engine::Object::create("Page");
    auto* sr = o->addComponent<engine::SpriteRenderer>();
    sr->sprite = engine::Sprite::create(texture, {0, 0, kSize, kSize}, {0.5f, 0.5f}, 100.f, texture->name());
    Opened out;
    out.engine = o->addComponent<ColoringMultipleSprites>();
    out.engine->InitializeOnStart = false;
    out.engine->categoryFolderName = "bench";
    out.engine->fileName = texture->name();
    engine::World::get().step(1.0 / 60.0);
    if (timed) timed->ResumeTiming();
    out.engine->Initialize();
    while (!out.engine->Loaded()) {
        out.longestFrameMs = std::max(out.longestFrameMs, stepTimed());
        ++out.frames;
    }
    return out;
}

void openBenchmark(benchmark::State& state, const Picture& art, const char* name, bool withSave) {
    engine::log::setStderrLevel(engine::LogLevel::Warning);
    BenchFolder folder;
    if (withSave)
        engine::writePngFile((folder.root / "SaveFiles" / "bench" / (std::string(name) + ".png")).string(),
                             colouredSave(art));
    auto texture = engine::Texture::create(art, name);
    double longestFrame = 0, longestSlice = 0, peak = 0;
    int framesUsed = 0, regions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine::resetAll();
        const size_t base = procStatus("VmRSS:");
        resetPeak();
        state.ResumeTiming();
        Opened o = openPage(texture, &state);
        state.PauseTiming();
        peak = std::max(peak, static_cast<double>(procStatus("VmHWM:")) - static_cast<double>(base));
        state.ResumeTiming();
        longestFrame = std::max(longestFrame, o.longestFrameMs);
        longestSlice = std::max(longestSlice, o.engine->longestSetupSliceMs());
        framesUsed = o.frames;
        regions = o.engine->regionCount();
    }
    engine::resetAll();
    engine::Time::setWallClockBudgets(false);
    state.counters["frames"] = framesUsed;
    state.counters["regions"] = regions;
    state.counters["longest_frame_ms"] = longestFrame;
    state.counters["longest_slice_ms"] = longestSlice;
    // Peak resident growth during the open (the page art excluded), per page pixel.
    state.counters["peak_bytes_per_pixel"] = peak / (double(kSize) * kSize);
}

// The generated line-art page (about 300 regions) with a saved PNG, end to end until Loaded.
void BM_OpenPage(benchmark::State& state) { openBenchmark(state, linePage(), "benchpage", true); }
BENCHMARK(BM_OpenPage)->Unit(benchmark::kMillisecond)->Iterations(5);

// 20 nested rings with a saved PNG: memory must follow the page, not the regions' boxes.
void BM_OpenRingsPage(benchmark::State& state) { openBenchmark(state, ringsPage(), "rings", true); }
BENCHMARK(BM_OpenRingsPage)->Unit(benchmark::kMillisecond)->Iterations(5);

// The save end to end: the main thread's copy, the composite with the lines, the encode and the atomic
// write on workers, until the file is on disk.
void BM_SaveFlattenEncode(benchmark::State& state) {
    engine::log::setStderrLevel(engine::LogLevel::Warning);
    BenchFolder folder;
    engine::writePngFile((folder.root / "SaveFiles" / "bench" / "benchpage.png").string(),
                         colouredSave(linePage()));
    auto texture = engine::Texture::create(linePage(), "benchpage");
    Opened o = openPage(texture, nullptr);
    double longestFrame = 0;
    for (auto _ : state) {
        o.engine->SaveTexture();
        do {
            longestFrame = std::max(longestFrame, stepTimed());
        } while (o.engine->saving());
    }
    state.counters["longest_frame_ms"] = longestFrame;
    state.counters["saved"] = o.engine->lastSaveSucceeded();
    engine::resetAll();
    engine::Time::setWallClockBudgets(false);
}
BENCHMARK(BM_SaveFlattenEncode)->Unit(benchmark::kMillisecond);

// The bucket's one large stamp over a region that is the whole page, on the shared canvas.
void bucketStamp(benchmark::State& state, bool recorded) {
    engine::log::setStderrLevel(engine::LogLevel::Warning);
    BenchFolder folder;
    auto texture = engine::Texture::create(
        Picture(kSize, kSize, engine::PixelFormat::RGBA8, {255, 255, 255, 255}), "blank");
    Opened o = openPage(texture, nullptr);
    engine::PaintLayer& layer = o.engine->painter(0)->layer();
    layer.recorder().setEnabled(recorded);
    layer.setBrushSize(100.f);
    int k = 0;
    for (auto _ : state) {
        layer.setBrushColor({(k++ % 2) ? 1.f : 0.f, 0.5f, 0.f, 1.f});
        layer.stampAt(kSize / 2 + 5, kSize / 2 + 5);
        if (recorded) {
            // The undo history is the shared budget's to bound, not this measure's.
            layer.finishPainting();
            layer.recorder().clear();
        }
    }
    engine::resetAll();
    engine::Time::setWallClockBudgets(false);
}
void BM_BucketStamp2048(benchmark::State& state) { bucketStamp(state, false); }
BENCHMARK(BM_BucketStamp2048)->Unit(benchmark::kMillisecond);
// The same stamp as the bucket makes it, recorded for undo (the step closed after each stamp).
void BM_BucketStamp2048Recorded(benchmark::State& state) { bucketStamp(state, true); }
BENCHMARK(BM_BucketStamp2048Recorded)->Unit(benchmark::kMillisecond);

// The references: a copy of the 16 MiB RGBA page and libpng's default encode of the saved page.
void BM_MemcpyPage(benchmark::State& state) {
    std::vector<uint8_t> a(size_t(kSize) * kSize * 4, 1), b(a.size());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyPage)->Unit(benchmark::kMillisecond);

std::vector<uint8_t> libpngEncode(const Picture& p) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp s, png_bytep d, png_size_t n) {
            auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(s));
            v->insert(v->end(), d, d + n);
        },
        nullptr);
    png_set_IHDR(png, info, p.width(), p.height(), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_bytep> rows(size_t(p.height()));
    for (int y = 0; y < p.height(); ++y) rows[size_t(y)] = const_cast<png_bytep>(p.row(p.height() - 1 - y));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

void BM_PngEncodeLibpngDefault(benchmark::State& state) {
    Picture saved = colouredSave(linePage());
    size_t bytes = 0;
    for (auto _ : state) bytes = libpngEncode(saved).size();
    state.counters["file_bytes"] = double(bytes);
}
BENCHMARK(BM_PngEncodeLibpngDefault)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
