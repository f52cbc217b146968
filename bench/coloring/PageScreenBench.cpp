// Page screen benchmarks: the blank-page screen with ColoringManagerNew opening a 2048 x 2048 page of
// about 300 regions and going back until the saved file is written (frames sliced by the wall clock, as
// in the desktop app), and the thumbnail and page-shot captures where offscreen GL exists.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "coloring/ColoringMultipleSprites.hpp"
#include "coloring/screens/ColoringManagerNew.hpp"
#include "coloring/screens/PictureCapture.hpp"
#include "coloring/screens/SaveHold.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/ProjectSettings.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/Paths.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "foundation/HandOver.hpp"

using namespace OrvoBase::Core::GameTemplates::Coloring;
using engine::Picture;

namespace {

// Used for both the picture size and the sprite rectangles, so a change here keeps the two in
// step.
constexpr int kPage = 2048;

// A 17 x 18 grid of 4-pixel lines on white: about 300 regions.
const Picture& gridPage() {
    // Built on the first call and kept for the rest of the run, so the benchmarks share one
    // picture and the returned reference stays valid.
    static const Picture page = [] {
        Picture p(kPage, kPage, engine::PixelFormat::RGBA8, {255, 255, 255, 255});
        for (int i = 0; i <= 17; ++i) {
            const int x0 = std::min(kPage - 4, kPage * i / 17);
            for (int y = 0; y < kPage; ++y)
                for (int x = x0; x < x0 + 4; ++x) p.setPixel(x, y, {0, 0, 0, 255});
        }
        for (int j = 0; j <= 18; ++j) {
            const int y0 = std::min(kPage - 4, kPage * j / 18);
            for (int x = 0; x < kPage; ++x)
                for (int y = y0; y < y0 + 4; ++y) p.setPixel(x, y, {0, 0, 0, 255});
        }
        return p;
    }();
    return page;
}

// Holds a data directory of its own for as long as the variable lives. Its name differs from the
// one used by the vehicle benchmarks, so neither set deletes the other's files.
struct Folder {
    std::filesystem::path root = std::filesystem::temp_directory_path() / "bench_page_screens";
    Folder() {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        engine::Paths::setPersistentDataPath(root.string());
    }
    ~Folder() {
        // Done before the delete, so the engine's data path never names a folder that has just
        // been removed.
        engine::Paths::setPersistentDataPath("");
        std::filesystem::remove_all(root);
    }
};

// The simulated step is fixed at 1/60 s, while the returned value is the real time spent on it in
// milliseconds.
double stepTimed() {
    const auto t0 = std::chrono::steady_clock::now();
    engine::World::get().step(1.0 / 60.0);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Builds the page object first and then the toolbar, whose manager is pointed at the page before
// any frame runs. The texture comes from the caller, so building a screen does not copy the large
// picture again.
ColoringMultipleSprites* makeScreen(const std::shared_ptr<engine::Texture>& tex) {
    engine::Object* o = engine::Object::create("Page");
    o->addComponent<engine::SpriteRenderer>()->sprite =
        engine::Sprite::create(tex, {0, 0, kPage, kPage}, {0.5f, 0.5f}, 100.f, "benchpage");
    auto* e = o->addComponent<ColoringMultipleSprites>();
    e->categoryFolderName = "BlankColoring";
    // The same "3" that the benchmark puts in SelectedPageIndex; the two have to be changed
    // together.
    e->fileName = "3";
    engine::Object::create("ToolBar")->addComponent<ColoringManagerNew>()->_coloringManger = e;
    return e;
}

void BM_PageScreenOpenSave(benchmark::State& state) {
    engine::log::setStderrLevel(engine::LogLevel::Error);
    Folder folder;
    // Created once outside the loop, so making the texture is not part of the opening time. This
    // pointer keeps it alive across the resetAll in each iteration.
    auto tex = engine::Texture::create(gridPage(), "benchpage");
    double longest = 0, openMs = 0, saveMs = 0;
    int regions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine::resetAll();
        engine::Time::setWallClockBudgets(true);
        // Set before makeScreen, so the page choice is in place when the screen's components are
        // created.
        NonTemplateSubSelectionHandlerStatics::SelectedPageIndex = "3";
        state.ResumeTiming();
        // Taken before the screen is built, so open_ms holds the object creation as well as the
        // frames stepped until the page is loaded.
        const auto t0 = std::chrono::steady_clock::now();
        ColoringMultipleSprites* e = makeScreen(tex);
        while (!e->Loaded()) longest = std::max(longest, stepTimed());
        const auto t1 = std::chrono::steady_clock::now();
        // Read while the page is loaded and before the back button starts the way out.
        regions = e->regionCount();
        // makeScreen returns the page and not the toolbar, so the manager is looked up. The world
        // was reset at the start of the iteration, so there is one to find.
        auto* bar = engine::World::get().findFirst<ColoringManagerNew>();
        bar->OnBackButtonPressed();
        // The body runs before the test, so at least one frame follows the press. Both conditions
        // must clear: no save hold remains and the page itself is no longer saving.
        do {
            longest = std::max(longest, stepTimed());
        } while (SaveHold::count() > 0 || e->saving());
        const auto t2 = std::chrono::steady_clock::now();
        // t1 ends the opening and starts the saving, so the two times do not overlap. They are
        // overwritten in each iteration and report the last one, while longest keeps its maximum
        // over the whole run.
        openMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
        saveMs = std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    engine::resetAll();
    state.counters["longest_frame_ms"] = longest;
    state.counters["open_ms"] = openMs;
    state.counters["save_ms"] = saveMs;
    state.counters["regions"] = regions;
}
BENCHMARK(BM_PageScreenOpenSave)->Unit(benchmark::kMillisecond)->Iterations(3);

// A page on the "Character" layer seen by a main camera; false without offscreen GL.
bool captureScene(const std::shared_ptr<engine::Texture>& tex) {
    // Tested before anything is created, so a false result leaves the world as it was.
    if (!engine::render::useOffscreenGL()) return false;
    engine::Screen::setSize(1920, 1080);
    engine::Object* cam = engine::Object::create("Main Camera");
    cam->setTag("MainCamera");
    // The page stays at z = 0, so the camera is moved back along z to have it in front.
    cam->transform().setPosition({0, 0, -10});
    cam->addComponent<engine::Camera>()->orthographicSize = 11;
    engine::Object* page = engine::Object::create("Page");
    // The layer is looked up by name; BM_PageShot2048 builds its mask from the same name and would
    // miss the page if one of them changed.
    page->setLayer(engine::ProjectSettings::get().layerIndex("Character"));
    page->addComponent<engine::SpriteRenderer>()->sprite =
        engine::Sprite::create(tex, {0, 0, kPage, kPage}, {0.5f, 0.5f}, 100.f, "shotpage");
    // One frame runs before the caller captures anything, so the new camera and sprite have been
    // through a world step.
    engine::World::get().step(1.0 / 60.0);
    return true;
}

// Separates what the calling thread pays to start a thumbnail save from the time until the save is
// done.
void BM_Thumbnail1024(benchmark::State& state) {
    engine::log::setStderrLevel(engine::LogLevel::Error);
    Folder folder;
    engine::resetAll();
    auto tex = engine::Texture::create(gridPage(), "shotpage");
    // Without offscreen GL the benchmark is marked as skipped and ends here, before the loop.
    if (!captureScene(tex)) {
        state.SkipWithError("offscreen OpenGL ES 3.0 is not available here");
        return;
    }
    double mainMs = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        auto task = PaintableScreenshot::Save("BlankColoring_Thumbnails", "bench", engine::Color(0, 0, 0, 0));
        // Stops the clock as soon as Save returns, so the counter shows the largest cost of the
        // call alone.
        mainMs = std::max(
            mainMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        // Waits for this save before the next one is requested. The wait is left out of
        // main_thread_ms but is part of the iteration time that the library reports.
        task.wait(30);
    }
    engine::resetAll();
    state.counters["main_thread_ms"] = mainMs;
}
BENCHMARK(BM_Thumbnail1024)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PageShot2048(benchmark::State& state) {
    engine::log::setStderrLevel(engine::LogLevel::Error);
    Folder folder;
    engine::resetAll();
    auto tex = engine::Texture::create(gridPage(), "shotpage");
    if (!captureScene(tex)) {
        state.SkipWithError("offscreen OpenGL ES 3.0 is not available here");
        return;
    }
    // The capture runs as a routine on this component, so the object has to exist until the last
    // capture ends.
    auto* h = engine::Object::create("Shots")->addComponent<ScreenShotHandler>();
    // Camera::main should give the camera that captureScene tagged MainCamera, so this must come
    // after that call.
    h->captureCamera = engine::Camera::main();
    // A mask has one bit per layer: an index of 3 would give 1 << 3 = 8.
    h->layerMask.value = 1u << engine::ProjectSettings::get().layerIndex("Character");
    double longest = 0;
    for (auto _ : state) {
        // The routine moves on as the world is stepped, so the loop below drives it frame by frame
        // until it ends. The frames go into longest; the startRoutine call itself does not. Each
        // iteration uses the same folder and file name.
        engine::RoutineHandle r =
            h->startRoutine(h->CaptureScreenShotOnBack("SaveFiles/Drawing", "1.png", 2048, 2048));
        while (r.isRunning()) {
            longest = std::max(longest, stepTimed());
            std::this_thread::yield();
        }
    }
    engine::resetAll();
    state.counters["longest_frame_ms"] = longest;
}
BENCHMARK(BM_PageShot2048)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
