// The vehicle and painting-page screens: every loaded vehicle part saved at once on the way back (a
// 2048 x 1024 body and two 1024 x 1024 wheels; the longest frame and the time until every file is
// written), and the painting page's clear of three 1024 x 1024 parts (the frame it runs in).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "characters/PaintableObject.hpp"
#include "coloring/ColoringMultipleSprites.hpp"
#include "coloring/painting/ColoringPagesUIManager.hpp"
#include "coloring/screens/ColoringManagerForCar.hpp"
#include "coloring/screens/SaveHold.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/World.hpp"
#include "engine/paint/Painter.hpp"
#include "engine/platform/Paths.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteRenderer.hpp"

using namespace OrvoBase::Core::GameTemplates::Coloring;
using engine::Picture;

namespace {

// White with a cross of 4-pixel lines: four regions.
Picture crossPage(int w, int h) {
    // The page starts fully white, so the two loops below need to draw just the black bars.
    Picture p(w, h, engine::PixelFormat::RGBA8, {255, 255, 255, 255});
    // The bar starts two pixels before the middle so that it is centred: a width of 2048 gives
    // columns 1022 to 1025. With a height of 1024 and rows 510 to 513, each white corner is 1022 x
    // 510 pixels. The bars must run from edge to edge, or neighbouring corners would join into one
    // region.
    for (int y = 0; y < h; ++y)
        for (int x = w / 2 - 2; x < w / 2 + 2; ++x) p.setPixel(x, y, {0, 0, 0, 255});
    for (int x = 0; x < w; ++x)
        for (int y = h / 2 - 2; y < h / 2 + 2; ++y) p.setPixel(x, y, {0, 0, 0, 255});
    return p;
}

// Gives the benchmark its own data directory for the lifetime of a local variable. The name is
// fixed, so the constructor first deletes what an earlier run may have left there.
struct Folder {
    std::filesystem::path root = std::filesystem::temp_directory_path() / "bench_coloring_screens";
    Folder() {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        engine::Paths::setPersistentDataPath(root.string());
    }
    ~Folder() {
        // The path is cleared before the directory goes, so the engine is not left pointing at a
        // deleted folder.
        engine::Paths::setPersistentDataPath("");
        std::filesystem::remove_all(root);
    }
};

// Advances the world by a fixed 1/60 s of simulated time but returns the real milliseconds that
// the step took, so a slow frame shows up in the result and not in the simulation.
double stepTimed() {
    const auto t0 = std::chrono::steady_clock::now();
    engine::World::get().step(1.0 / 60.0);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Each call makes its own texture from the picture, so the two wheels do not share one. The sprite
// rectangle covers the whole picture and the pivot is its centre.
engine::Object* spriteObject(const std::string& name, const Picture& pic) {
    engine::Object* o = engine::Object::create(name);
    o->addComponent<engine::SpriteRenderer>()->sprite = engine::Sprite::create(
        engine::Texture::create(pic, name),
        {0, 0, static_cast<float>(pic.width()), static_cast<float>(pic.height())}, {0.5f, 0.5f}, 100.f, name);
    return o;
}

void BM_VehicleSaveAll(benchmark::State& state) {
    engine::log::setStderrLevel(engine::LogLevel::Error);
    // Made once for all three iterations, so what one iteration writes is still on disk when the
    // next begins.
    Folder folder;
    const Picture body = crossPage(2048, 1024), wheel = crossPage(1024, 1024);
    double longest = 0, writtenMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Clears the previous iteration's objects while the timer is paused. The parts and the
        // manager below are then built anew.
        engine::resetAll();
        engine::Time::setWallClockBudgets(true);
        auto* car = engine::Object::create("ToolBar")->addComponent<ColoringManagerForCar>();
        std::vector<ColoringMultipleSprites*> parts;
        // Index 0 is the body and gets Car_1; the two wheels get Car_3 and Car_2. The names must
        // differ, since the three parts share one category folder.
        const char* files[] = {"Car_1", "Car_3", "Car_2"};
        for (int i = 0; i < 3; ++i) {
            auto* e = spriteObject("Part" + std::to_string(i), i == 0 ? body : wheel)
                          ->addComponent<ColoringMultipleSprites>();
            e->categoryFolderName = "Cars";
            e->fileName = files[i];
            parts.push_back(e);
            // The manager works from this list, so each part has to be in it before the save is
            // requested.
            car->_coloringMangerList.emplace_back(e);
        }
        // Loading takes frames, so the world is stepped until each of the three parts reports
        // Loaded. This happens with the timer paused and before t0, which keeps loading out of
        // both counters.
        auto loaded = [&] {
            for (auto* e : parts)
                if (!e->Loaded()) return false;
            return true;
        };
        while (!loaded()) stepTimed();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        // The frame that asks for the saves counts the call itself.
        car->SaveLoadedPartsHoldingSwitch();
        // Assigned and not compared with the old value, so each iteration starts from its own
        // first frame. That frame is the call plus the step after it: a 4 ms call and a 10 ms step
        // count as 14 ms.
        longest = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() +
                  stepTimed();
        // Runs at least one more frame, then goes on until no save hold is left. The yield between
        // frames gives other threads a chance to run.
        do {
            longest = std::max(longest, stepTimed());
            std::this_thread::yield();
        } while (SaveHold::count() > 0);
        // Measured from the same t0 as the first frame, so it covers the request, the stepped
        // frames and the yields between them.
        writtenMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    // Clears the world while the folder still exists; Folder's destructor runs after this, at the
    // end of the function.
    engine::resetAll();
    state.counters["longest_frame_ms"] = longest;
    state.counters["all_written_ms"] = writtenMs;
}
BENCHMARK(BM_VehicleSaveAll)->Unit(benchmark::kMillisecond)->Iterations(3);

// Times the delete button's handler together with the world step that follows, because the
// clearing may fall in either part of that frame.
void BM_PaintingPageClear(benchmark::State& state) {
    engine::log::setStderrLevel(engine::LogLevel::Error);
    engine::resetAll();
    const Picture part(1024, 1024, engine::PixelFormat::RGBA8, {255, 255, 255, 255});
    for (int i = 0; i < 3; ++i) {
        engine::Object* o = spriteObject("Part" + std::to_string(i), part);
        o->addComponent<engine::Painter>();
        o->addComponent<PaintableObject>();
    }
    auto* ui = engine::Object::create("ToolBar")->addComponent<PaintingGame::ColoringPagesUIManager>();
    // Forty steps, about 0.67 s of simulated time, let the parts and the page manager start up
    // before the first click.
    for (int i = 0; i < 40; ++i) engine::World::get().step(1.0 / 60.0);
    double frameMs = 0;
    for (auto _ : state) {
        // Simulated time moves on by just 1/60 s between clicks, so the last press time is put
        // back to -1 to give each iteration the same starting state.
        ui->_lastActionPressTime = -1;
        const auto t0 = std::chrono::steady_clock::now();
        ui->OnDeleteBtnClicked();
        engine::World::get().step(1.0 / 60.0);
        // Keeps the slowest of the ten frames, not the last or the average.
        frameMs = std::max(
            frameMs,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    engine::resetAll();
    state.counters["frame_ms"] = frameMs;
}
BENCHMARK(BM_PaintingPageClear)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
