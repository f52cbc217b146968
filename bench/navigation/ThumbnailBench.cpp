// The page lists' thumbnail pipeline: one saved page read, decoded and shrunk on a worker, a tab of ten
// saved pages loaded while frames run, and a long second-set tab dragged end to end while it fills, with
// the main thread's work per frame.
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
#include "engine/ui/ScrollRect.hpp"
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
    // Starts fully transparent; bands 1 and 3 below leave it so.
    Picture p(2048, 2048, PixelFormat::RGBA8, {0, 0, 0, 0});
    for (int y = 0; y < 2048; ++y)
        for (int x = 0; x < 2048; ++x) {
            // The seed shifts the pattern sideways by 37 pixels per page, so pages differ. With
            // seed 1, pixel (500, 450) gives 537 / 160 = 3 plus 450 / 200 = 2, so 5 % 4 = 1 and
            // the pixel stays transparent.
            const int band = ((x + seed * 37) / 160 + y / 200) % 4;
            if (band == 0) p.setPixel(x, y, {230, 60, 40, 255});
            if (band == 2) p.setPixel(x, y, {40, 120, 220, 255});
            // Lines six pixels wide, tested last so that they cover the coloured bands.
            if ((x % 300) < 6 || (y % 280) < 6) p.setPixel(x, y, {0, 0, 0, 255});
        }
    return p;
}

fs::path dataDir() {
    // The process id in the name keeps two runs at the same time from sharing files, and the
    // static keeps the path the same for every call.
    static const fs::path d = fs::temp_directory_path() / ("bench_navigation_" + std::to_string(::getpid()));
    return d;
}

// Writes pages numbered from 1 and keeps those that exist, so calling it again costs only the
// existence checks. The backslash is part of a single folder name, because POSIX paths are split
// at forward slashes only; readers of these pages must build the same name.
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
        // One task is submitted and waited for at a time, so the figure is the latency of a single
        // page, including the hand-over to the pool and back, and not the throughput of several
        // workers. The path is captured by value, so the job has its own copy.
        auto task = WorkerPool::shared().submit([path] { return ThumbnailSources::readNow(path, 520, 520); });
        task.wait(10);
        benchmark::DoNotOptimize(task.result().picture);
    }
}
BENCHMARK(BM_ThumbnailDecodeShrink)->Unit(benchmark::kMillisecond);

Object* rect(const std::string& name, Transform* parent, Vec2 size) {
    Object* o = Object::create(name, parent);
    // The cast relies on replaceTransform handing back the RectTransform just passed in. The swap
    // happens before any child is attached, so callers can use the object's transform as a parent
    // straight away.
    static_cast<RectTransform*>(o->replaceTransform(std::make_unique<RectTransform>()))->setSizeDelta(size);
    return o;
}

// Builds an inactive panel of ten buttons with the clock paused, then activates it and runs frames
// until each image holds a shrunk page. Two figures come out: the average time to fill the tab and
// the longest single frame.
void BM_ThumbnailTabLoad(benchmark::State& state) {
    writePages("Dinos", 10);
    Paths::setPersistentDataPath(dataDir().string());
    WorkerPool::shared().setDeterministic(false);
    double maxFrame = 0, total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetAll();
        // Set again after resetAll, so the pool is in this mode whatever the reset does to it.
        WorkerPool::shared().setDeterministic(false);
        // A static value shared by all panels; it is set before activation so that it is in place
        // when the components first run.
        NornalCPSubselectionHandler::selectedCategory = "Dinos";
        Object* root = Object::create("Panel");
        root->addComponent<Canvas>();
        // Kept inactive while the lists are filled, so that activating it inside the timed part
        // finds a complete panel.
        root->setActive(false);
        auto* list = root->addComponent<NornalCPSubselectionHandler>();
        auto* loader = root->addComponent<NormalCPAsyncSpriteLoader>();
        for (int i = 0; i < 10; ++i) {
            // Names count from 1, like the saved pages Dinos_1 to Dinos_10, while the lists count
            // from 0. Button and image are added in the same pass, so equal indexes belong
            // together.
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
            // Only the step is timed here; the polling and the sleep below count towards the tab's
            // load time but not towards the frame.
            maxFrame = std::max(maxFrame, msSince(f));
            bool all = true;
            for (auto& slot : loader->ColoringPagesButtonImages) {
                auto* img = slot->getComponent<Image>();
                // The saved pages are 2048 wide, so a width of at most 520 tells that the shrunk
                // picture has arrived. The order of the tests matters: an image without a sprite
                // ends the chain before its texture is read.
                all = all && img->getSprite() && img->getSprite()->texture()->width() <= 520;
            }
            if (all) break;
            // A short pause lets worker threads get on between frames, without pacing the loop to
            // a real 60 frames a second.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        total += msSince(start);
    }
    state.counters["tab_load_ms"] = total / static_cast<double>(state.iterations());
    state.counters["max_frame_ms"] = maxFrame;
    resetAll();
}
BENCHMARK(BM_ThumbnailTabLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

// A second-set panel of `count` pooled buttons on one tab whose atlas has `count` sprites.
struct LongStarloTab {
    Object* root = nullptr;
    NormalCPStarloAsyncSpriteLoader* loader = nullptr;
    ScrollRect* row = nullptr;
    std::shared_ptr<Texture> atlasTexture;

    explicit LongStarloTab(int count) {
        root = Object::create("Canvas_NormalCP_Starlo");
        root->addComponent<Canvas>();
        // Inactive until the benchmark activates it, so the components do not start on a
        // half-built panel.
        root->setActive(false);
        auto* list = root->addComponent<NornalCPStarloSubselectionHandler>();
        loader = root->addComponent<NormalCPStarloAsyncSpriteLoader>();
        // Seven tabs, matched below by seven atlas entries, of which the first is real and six are
        // null.
        for (int t = 0; t < 7; ++t) {
            Object* tab = rect("Tab_" + std::to_string(t), &root->transform(), {300, 100});
            tab->addComponent<Image>();
            list->tabButtons.emplace_back(tab->addComponent<Button>());
        }
        Object* view = rect("Pages", &root->transform(), {1920, 600});
        // The content is 600 wide per page: 200 pages make 120,000 against a viewport of 1920, so
        // about three pages' width is in view at a time.
        Object* content = rect("Content", &view->transform(), {600.f * count, 600});
        auto* crt = static_cast<RectTransform*>(&content->transform());
        // Both anchors and the pivot sit at the middle of the left edge, so the content keeps its
        // own width and extends to the right from the start of the viewport.
        crt->setAnchorMin({0, 0.5f});
        crt->setAnchorMax({0, 0.5f});
        crt->setPivot({0, 0.5f});
        row = view->addComponent<ScrollRect>();
        row->content = crt;
        row->viewport = static_cast<RectTransform*>(&view->transform());
        row->horizontal = true;
        row->vertical = false;
        // Without inertia, no leftover motion adds to the positions that the benchmark sets.
        row->inertia = false;
        list->_scrollRect = row;
        list->buttonParent = content;
        for (int i = 0; i < count; ++i) {
            Object* b = rect("Pool_" + std::to_string(i), &content->transform(), {560, 560});
            b->addComponent<Image>();
            b->addComponent<Button>();
            // Each pooled button nests its picture two levels down, as RawImage and then img. The
            // loader's image list is not filled here, which is why allShown checks its size first.
            Object* raw = rect("RawImage", &b->transform(), {520, 520});
            rect("img", &raw->transform(), {520, 520})->addComponent<Image>();
        }
        const std::string& category = NornalCPStarloSubselectionHandler::Categories()[0];
        // The atlas is 1280 by 640 pixels, a grid of 20 by 10 cells of 64, which gives exactly 200
        // distinct cells.
        atlasTexture =
            Texture::create(Picture(64 * 20, 64 * 10, PixelFormat::RGBA8, {200, 200, 200, 255}), category);
        std::vector<std::shared_ptr<Sprite>> sprites;
        // Column is i % 20 and row is i / 20 % 10: sprite 45 lands in column 5, row 2, at (320,
        // 128). From 200 on, the rows wrap and cells are used again. Sprite names count from 1,
        // like the saved files.
        for (int i = 0; i < count; ++i)
            sprites.push_back(Sprite::create(atlasTexture,
                                             Rect{64.f * (i % 20), 64.f * (i / 20 % 10), 64, 64},
                                             {0.5f, 0.5f}, 100.f, category + "_" + std::to_string(i + 1)));
        loader->spriteAtlasArray.emplace_back(std::make_shared<SpriteAtlas>(category, atlasTexture, sprites));
        for (int t = 1; t < 7; ++t) loader->spriteAtlasArray.emplace_back(nullptr);
    }

    // Every slot shows its saved page, not the atlas picture.
    bool allShown(int count) const {
        // A list shorter than the page count means the slots are not all there yet; without this
        // test an empty list would pass as fully shown.
        if (static_cast<int>(loader->ColoringPagesButtonImages.size()) < count) return false;
        for (auto& slot : loader->ColoringPagesButtonImages) {
            Image* img = slot ? slot.get() : nullptr;
            if (!img || !img->getSprite() || img->getSprite()->texture() == atlasTexture) return false;
        }
        return true;
    }
};

void BM_ThumbnailListScroll200(benchmark::State& state) {
    constexpr int kCount = 200;
    const std::string category = NornalCPStarloSubselectionHandler::Categories()[0];
    // One page written, the rest copies: the reads and decodes are what is measured.
    const fs::path folder = dataDir() / "SaveFiles" / ("ColoringPagesNormalStarlo\\" + category);
    fs::create_directories(folder);
    const fs::path first = folder / (category + "_1.png");
    // Only the first page is painted and encoded; files that exist are kept, here and in the copy
    // loop.
    if (!fs::exists(first)) writePngFile(first.string(), savedPage(1));
    for (int n = 2; n <= kCount; ++n) {
        const fs::path p = folder / (category + "_" + std::to_string(n) + ".png");
        if (!fs::exists(p)) fs::copy_file(first, p);
    }
    Paths::setPersistentDataPath(dataDir().string());
    std::vector<double> frames;
    double allShown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetAll();
        WorkerPool::shared().setDeterministic(false);
        NornalCPStarloSubselectionHandler::selectedCategory = category;
        LongStarloTab panel(kCount);
        state.ResumeTiming();
        const auto start = Clock::now();
        panel.root->setActive(true);
        // Negative means not all shown yet, and is also what keeps the loop running.
        double shownAt = -1;
        // Frames paced at 60 a second: four seconds dragging the row from one end to the other, then on
        // until every slot shows its page (two minutes at most).
        for (int frame = 0; shownAt < 0 && msSince(start) < 120000; ++frame) {
            const auto f = Clock::now();
            // Frame 0 puts the row at 0, frame 60 at 0.25 and frame 240 at 1. After that the
            // position is left alone while the remaining slots fill.
            if (frame <= 240) panel.row->setHorizontalNormalizedPosition(static_cast<float>(frame) / 240.f);
            World::get().step(1.0 / 60.0);
            // Recorded before the allShown check and the sleep, so neither counts as frame work.
            frames.push_back(msSince(f));
            if (panel.allShown(kCount)) shownAt = msSince(start);
            // Sleeps to a deadline measured from the frame's start, so the pace does not depend on
            // the work done. A frame that overran the deadline goes straight on to the next.
            std::this_thread::sleep_until(f + std::chrono::microseconds(16667));
        }
        allShown += shownAt;
    }
    // Sorting puts the longest frame last and lets the 99th percentile be read by index: of 500
    // frames it is entry 495.
    std::sort(frames.begin(), frames.end());
    state.counters["max_frame_ms"] = frames.empty() ? 0 : frames.back();
    state.counters["p99_frame_ms"] = frames.empty() ? 0 : frames[frames.size() * 99 / 100];
    state.counters["all_shown_ms"] = allShown / static_cast<double>(state.iterations());
    resetAll();
    fs::remove_all(folder);
}
// A single iteration, since each one is paced in real time and takes seconds.
BENCHMARK(BM_ThumbnailListScroll200)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
