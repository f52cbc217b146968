// A set-up discarded by a second Initialize, by disable and enable, and by destroy; completion is never
// raised inside Initialize.
#include <gtest/gtest.h>

#include "ColoringFixtures.hpp"
#include "engine/core/Log.hpp"

using namespace coloring_test;

namespace {

// The tests share one page picture with a line at x = 9 and two regions. They interrupt set-up at
// different moments, then count completion events and the Part_ objects left under the page.
class ColoringSetupLifecycleTest : public EngineTest {
  protected:
    TempFolders folders{"coloring_lifecycle"};
    Picture pic = twoRegionPage(20, 10, 9);

    // Counts by name among the page's children and not through the engine, so objects left behind
    // by a discarded set-up are seen even when regionCount() no longer knows them. Searching
    // backwards from position 0 can match just at the start, which makes rfind a prefix test.
    int partsOf(const PageObject& p) const {
        int parts = 0;
        for (engine::Transform* c : p.object->transform().children())
            parts += c->object().name().rfind("Part_", 0) == 0;
        return parts;
    }
};

}  // namespace

TEST_F(ColoringSetupLifecycleTest, CompletionIsHeardByASubscriberAddedAfterInitialize) {
    PageObject page = makePage(pic, "late", false);
    page.engine->UniqueId = "1";
    frames(1);
    page.engine->Initialize();
    EXPECT_FALSE(page.engine->Loaded());  // never inside the call, even on a tiny page
    int completions = 0;
    // The listener joins after Initialize has returned. Had the event been raised inside that
    // call, it would be missed and the count would stay 0.
    page.engine->OnLoadingComplete.addListener([&] { ++completions; });
    for (int i = 0; i < 10 && !page.engine->Loaded(); ++i) frames(1);
    EXPECT_TRUE(page.engine->Loaded());
    EXPECT_EQ(completions, 1);
}

TEST_F(ColoringSetupLifecycleTest, ADiscardedSetupBuildsNothing) {
    struct Case {
        const char* name;
        // Discards the running set-up and starts a new one within the same frame, so the old work
        // gets no frame in which to wind down.
        std::function<void(PageObject&)> interrupt;
    };
    const std::vector<Case> cases = {
        {"component disabled and enabled, then Initialize",
         [](PageObject& p) {
             p.engine->setEnabled(false);
             p.engine->setEnabled(true);
             p.engine->Initialize();
         }},
        {"object deactivated and activated, then Initialize",
         [](PageObject& p) {
             p.object->setActive(false);
             p.object->setActive(true);
             p.engine->Initialize();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a reset engine, so that objects and events of the previous page do
        // not enter its counts.
        engine::resetAll();
        ColoringMultipleSprites::frameBudgetMs = 0;  // one piece of work per frame
        PageObject page = makePage(pic, "discard", false);
        page.engine->UniqueId = "1";
        int completions = 0;
        page.engine->OnLoadingComplete.addListener([&] { ++completions; });
        frames(1);
        page.engine->Initialize();
        frames(2);  // part-way: the first set-up has work and objects in flight
        ASSERT_FALSE(page.engine->Loaded());
        c.interrupt(page);
        for (int i = 0; i < 30 && !page.engine->Loaded(); ++i) frames(1);
        // Extra frames after loading give leftover work of the first set-up a chance to run. A
        // late second completion or additional parts would then show in the counts below, for
        // instance as four parts where two are expected.
        frames(3);
        EXPECT_TRUE(page.engine->Loaded());
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(page.engine->regionCount(), 2);
        EXPECT_EQ(partsOf(page), 2);
    }
}

TEST_F(ColoringSetupLifecycleTest, DestroyDuringSetupEndsIt) {
    ColoringMultipleSprites::frameBudgetMs = 0;
    PageObject page = makePage(pic, "gone", false);
    page.engine->UniqueId = "1";
    int completions = 0;
    page.engine->OnLoadingComplete.addListener([&] { ++completions; });
    frames(1);
    page.engine->Initialize();
    frames(2);
    // Destroys the component and leaves its object alive, so the page's children can still be
    // counted afterwards. Both the event and the region objects already made must be gone.
    engine::destroy(page.engine);
    frames(10);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(partsOf(page), 0);
}

TEST_F(ColoringSetupLifecycleTest, TinyAndDegeneratePagesOpen) {
    Picture checker(64, 64);
    // White and line pixels alternate, so a white pixel has line pixels on its four sides and
    // touches other white ones at the corners alone.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) checker.setPixel(x, y, (x + y) % 2 ? kWhite : kLine);
    struct Case {
        const char* name;
        Picture page;
        int regions;
    };
    // A region needs at least two joined pixels, which is why 1 x 1 gives none and 2 x 1 gives
    // one. The checkerboard gives none because contact at a corner does not join pixels.
    const std::vector<Case> cases = {
        {"1 x 1", Picture(1, 1, engine::PixelFormat::RGBA8, kWhite), 0},
        {"2 x 1", Picture(2, 1, engine::PixelFormat::RGBA8, kWhite), 1},
        {"no fillable pixel", Picture(5, 4, engine::PixelFormat::RGBA8, kLine), 0},
        {"one region", Picture(9, 7, engine::PixelFormat::RGBA8, kWhite), 1},
        {"one-pixel checkerboard", checker, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::resetAll();
        engine::log::Capture cap;
        PageObject page = makePage(c.page, "tiny");
        page.engine->UniqueId = "1";
        frames(3);
        ASSERT_TRUE(page.engine->Loaded());
        EXPECT_EQ(page.engine->regionCount(), c.regions);
        if (c.regions == 0) EXPECT_TRUE(cap.contains("has no fillable region"));
        // The canvas and the label map follow the page, not its regions; the fillable map is freed.
        const size_t pixels = c.page.pixelCount();
        ASSERT_TRUE(page.engine->split());
        // The bound is four bytes per page pixel plus 64 for each region and 64 more. The 9 x 7
        // page with one region may use 4 * 63 + 64 * 2 = 380 bytes, and the checkerboard 4 * 4096
        // + 64 = 16448.
        EXPECT_LE(page.engine->split()->memoryBytes(), 4 * pixels + 64 * (c.regions + 1));
        // The margin is added on both sides, so the canvas keeps a usable size even for a single
        // pixel.
        EXPECT_EQ(page.engine->canvasTexture()->width(), c.page.width() + 2 * kCanvasMargin);
        page.engine->SaveTexture();
        frames(3);
        // A page without regions still has a picture to write, so saving it must succeed like any
        // other.
        EXPECT_EQ(page.engine->lastSaveOutcome(), SaveOutcome::Saved);
    }
}
