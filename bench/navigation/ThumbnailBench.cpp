// The page lists' thumbnail pipeline: one saved page read, decoded and shrunk on a worker, and a tab of
// ten saved pages loaded while frames run, with the main thread's work per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "engine/core/Object.hpp"
#include "engine/core/WorkerPool.hpp"
#include "engine/core/World.hpp"
#include "engine/image/Png.hpp"
#include "engine/platform/Paths.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteAtlas.hpp"
#include "engine/render/Texture.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "navigation/lists/AsyncSpriteLoader.hpp"
#include "navigation/lists/NornalCPSubselectionHandler.hpp"
#include "navigation/lists/ThumbnailSource.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// A saved page as the colouring screen writes it: painted regions and lines, transparent elsewhere.
Picture savedPage(int seed) {
    Picture p(2048, 2048, PixelFormat::RGBA8, {0, 0, 0, 0});
    for (int y = 0; y < 2048; ++y)
        for (int x = 0; x < 2048; ++x) {
            const int band = ((x + seed * 37) / 160 + y / 200) % 4;
            if (band == 0) p.setPixel(x, y, {230, 60, 40, 255});
            if (band == 2) p.setPixel(x, y, {40, 120, 220, 255});
            if ((x % 300) < 6 || (y % 280) < 6) p.setPixel(x, y, {0, 0, 0, 255});
        }
    return p;
}

fs::path dataDir() {
    static const fs::path d = fs::temp_directory_path() / ("bench_navigation_" + std::to_string(::getpid()));
    return d;
}

void writePages(const std::string& category, int count) {
    for (int n = 1; n <= count; ++n) {
        const fs::path p = dataDir() / "SaveFiles" / ("ColoringPagesNormal\\" + category) /
                           (category + "_" + std::to_string(n) + ".png");
        if (fs::exists(p)) continue;
        fs::create_directories(p.parent_path());
        writePngFile(p.string(), savedPage(n));
    }
}

void BM_ThumbnailDecodeShrink(benchmark::State& state) {
    writePages("Birds", 1);
    const std::string path =
        (dataDir() / "SaveFiles" / "ColoringPagesNormal\\Birds" / "Birds_1.png").string();
    WorkerPool::shared().setDeterministic(false);
    for (auto _ : state) {
        auto task = WorkerPool::shared().submit([path] { return ThumbnailSources::readNow(path, 520, 520); });
        task.wait(10);
        benchmark::DoNotOptimize(task.result().picture);
    }
}
BENCHMARK(BM_ThumbnailDecodeShrink)->Unit(benchmark::kMillisecond);

Object* rect(const std::string& name, Transform* parent, Vec2 size) {
    Object* o = Object::create(name, parent);
    static_cast<RectTransform*>(o->replaceTransform(std::make_unique<RectTransform>()))->setSizeDelta(size);
    return o;
}

void BM_ThumbnailTabLoad(benchmark::State& state) {
    writePages("Dinos", 10);
    Paths::setPersistentDataPath(dataDir().string());
    WorkerPool::shared().setDeterministic(false);
    double maxFrame = 0, total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetAll();
        WorkerPool::shared().setDeterministic(false);
        NornalCPSubselectionHandler::selectedCategory = "Dinos";
        Object* root = Object::create("Panel");
        root->addComponent<Canvas>();
        root->setActive(false);
        auto* list = root->addComponent<NornalCPSubselectionHandler>();
        auto* loader = root->addComponent<NormalCPAsyncSpriteLoader>();
        for (int i = 0; i < 10; ++i) {
            Object* b = rect("Button_" + std::to_string(i + 1), &root->transform(), {560, 560});
            list->ButtonGameObjs.emplace_back(b->addComponent<Button>());
            Object* img = rect("img", &b->transform(), {520, 520});
            img->addComponent<Image>();
            loader->ColoringPagesButtonImages.emplace_back(img);
        }
        state.ResumeTiming();
        const auto start = Clock::now();
        root->setActive(true);
        for (int frame = 0; frame < 2000; ++frame) {
            const auto f = Clock::now();
            World::get().step(1.0 / 60.0);
            maxFrame = std::max(maxFrame, msSince(f));
            bool all = true;
            for (auto& slot : loader->ColoringPagesButtonImages) {
                auto* img = slot->getComponent<Image>();
                all = all && img->getSprite() && img->getSprite()->texture()->width() <= 520;
            }
            if (all) break;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        total += msSince(start);
    }
    state.counters["tab_load_ms"] = total / static_cast<double>(state.iterations());
    state.counters["max_frame_ms"] = maxFrame;
    resetAll();
}
BENCHMARK(BM_ThumbnailTabLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
