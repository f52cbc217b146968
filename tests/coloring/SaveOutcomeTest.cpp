// Saves on the worker pool: the last of several saves stays on disk, the outcome a caller gets for a
// refused or failed save, the saving flag following the write, and saved pages that must be ignored.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "ColoringFixtures.hpp"
#include "engine/core/Log.hpp"
#include "engine/image/Png.hpp"
#include "engine/paint/PaintController.hpp"

using namespace coloring_test;

namespace {

// The line at column 4 leaves columns 0 to 3 as region 0 and 5 to 9 as region 1. Every page opened
// here shares one save path, Animals/Animals_1.png.
class ColoringSaveOutcomeTest : public EngineTest {
  protected:
    TempFolders folders{"coloring_outcome"};
    Picture pic = twoRegionPage(10, 6, 4);
    void SetUp() override {
        EngineTest::SetUp();
        engine::PaintController::instance().resetSettings();
    }
    // The folder and file name are set before the first frame, so they are in place when the page
    // starts and looks for a saved picture. The check is an EXPECT because a fatal assertion
    // cannot be used in a function that returns a value.
    PageObject open() {
        PageObject p = makePage(pic, "two");
        p.engine->categoryFolderName = "Animals";
        p.engine->fileName = "Animals_1";
        frames(2);
        EXPECT_TRUE(p.engine->Loaded());
        return p;
    }
    // Fills by calling the region's relay directly, without the input system, so the fill needs no
    // camera. The region must be 0 or 1. For region 1, page pixel (7, 2) becomes the point (2.5,
    // -0.5).
    void bucket(PageObject& p, int region, engine::Color c) {
        p.engine->SetIsBucketColoring(true);
        p.engine->CurrentBrushData.BrushColor = c;
        const int x = region == 0 ? 1 : 7;
        relayOf(*p.engine, region)->OnPointerDown({pixelPoint(pic, x, 2), 0});
    }
    std::filesystem::path savedFile() const {
        return folders.data / "SaveFiles" / "Animals" / "Animals_1.png";
    }
    // Read in binary so the comparison is byte for byte. A file that cannot be opened gives an
    // empty string.
    static std::string bytesOf(const std::filesystem::path& f) {
        std::ifstream in(f, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Saves finish on a worker, so frames are run until the flag drops, 20 at most. Running out of
    // frames is not reported here; callers check saving() themselves.
    void waitForSaves(PageObject& p) {
        for (int i = 0; i < 20 && p.engine->saving(); ++i) frames(1);
    }
};

}  // namespace

// No frame runs between the two saves, so the second is requested before the first has been seen
// to finish. The file must hold blue, not red, and equal the page as it now stands.
TEST_F(ColoringSaveOutcomeTest, TwoSavesInARowLeaveTheSecondPicture) {
    PageObject page = open();
    bucket(page, 0, {1, 0, 0, 1});
    page.engine->SaveTexture();
    bucket(page, 0, {0, 0, 1, 1});
    page.engine->SaveTexture();
    EXPECT_TRUE(page.engine->saving());
    waitForSaves(page);
    EXPECT_FALSE(page.engine->saving());
    EXPECT_EQ(page.engine->lastSaveOutcome(), SaveOutcome::Saved);
    auto saved = engine::readPngFile(savedFile().string());
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved.picture->pixel(1, 2), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(*saved.picture, page.engine->FlattenPage());
}

TEST_F(ColoringSaveOutcomeTest, RefusedAndFailedSavesSayWhy) {
    PageObject page = open();
    // Cleared only after opening, so the page itself has loaded normally and just the save lacks a
    // name.
    page.engine->fileName.clear();
    {
        // The inner block ends this capture before the one for the failed write begins.
        engine::log::Capture cap;
        page.engine->startRoutine(page.engine->SaveTextureAndWaitUntilCompleted());
        frames(1);
        EXPECT_EQ(page.engine->lastSaveOutcome(), SaveOutcome::Refused);
        EXPECT_FALSE(page.engine->lastSaveSucceeded());
    }
    // The save folder replaced by a file: the write fails, no temporary file stays behind.
    page.engine->fileName = "Animals_1";
    std::filesystem::create_directories(folders.data / "SaveFiles");
    // A plain file now has the name the save needs for its folder, so the folder cannot be
    // created. SaveFiles is made first because a stream does not create parent folders.
    std::ofstream(folders.data / "SaveFiles" / "Animals") << "not a folder";
    engine::log::Capture cap;
    bool ended = false;
    // The lambda takes its pointers as parameters because those are copied into the coroutine's
    // frame. Captures would live in the temporary closure, which is gone after this statement
    // while the routine still runs.
    page.engine->startRoutine([](ColoringMultipleSprites* e, bool* done) -> engine::Routine {
        co_await e->SaveTextureAndWaitUntilCompleted();
        *done = true;
    }(page.engine, &ended));
    for (int i = 0; i < 20 && !ended; ++i) frames(1);
    EXPECT_TRUE(ended);
    EXPECT_EQ(page.engine->lastSaveOutcome(), SaveOutcome::Failed);
    EXPECT_TRUE(cap.contains(engine::LogLevel::Error, "could not write the saved page"));
    // The failed save must leave the blocking file as it was, and the loop below finds any
    // leftover beside it.
    EXPECT_EQ(bytesOf(folders.data / "SaveFiles" / "Animals"), "not a folder");
    for (const auto& f : std::filesystem::directory_iterator(folders.data / "SaveFiles"))
        EXPECT_EQ(f.path().filename(), "Animals");
}

// Disabling the component must neither cancel the write nor clear the flag early: saving() is
// still true right after it, and the finished file holds the green fill.
TEST_F(ColoringSaveOutcomeTest, SavingFollowsTheWriteWhenTheComponentIsDisabled) {
    PageObject page = open();
    bucket(page, 1, {0, 1, 0, 1});
    page.engine->SaveTexture();
    page.engine->setEnabled(false);
    EXPECT_TRUE(page.engine->saving());
    for (int i = 0; i < 20 && page.engine->saving(); ++i) frames(1);
    EXPECT_FALSE(page.engine->saving());
    auto saved = engine::readPngFile(savedFile().string());
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved.picture->pixel(7, 2), (Color32{0, 255, 0, 255}));
}

// The pictures used are near black, so a page that wrongly took over saved pixels would not read
// as white.
TEST_F(ColoringSaveOutcomeTest, BadSavedPagesStartWhiteAndStayUntouched) {
    const std::vector<uint8_t> good =
        engine::encodePng(Picture(10, 6, engine::PixelFormat::RGBA8, {9, 9, 9, 255}));
    // A PNG header declaring 9000 x 9000 pixels, over the decode limit.
    std::vector<uint8_t> huge = engine::encodePng(Picture(1, 1));
    // In a PNG, bytes 16 to 19 hold the width and 20 to 23 the height, high byte first: 0x2328 is
    // 9000.
    huge[16] = 0, huge[17] = 0, huge[18] = 0x23, huge[19] = 0x28;
    huge[20] = 0, huge[21] = 0, huge[22] = 0x23, huge[23] = 0x28;
    // The truncated case is cut from a picture of the page's own 10 by 6 size, so its size is not
    // the reason to refuse it. The 7 by 6 one is a whole PNG that fails by size alone.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"truncated", std::string(good.begin(), good.begin() + static_cast<long>(good.size() / 2))},
        {"undecodable", "not a png at all"},
        {"another size",
         [] {
             auto b = engine::encodePng(Picture(7, 6, engine::PixelFormat::RGBA8, {9, 9, 9, 255}));
             return std::string(b.begin(), b.end());
         }()},
        {"over the decode limit", std::string(huge.begin(), huge.end())},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // Drops the previous case's page before the file is replaced. The new bytes must be in
        // place before open(), whose frames load the page.
        engine::resetAll();
        std::filesystem::create_directories(savedFile().parent_path());
        std::ofstream(savedFile(), std::ios::binary | std::ios::trunc) << bytes;
        engine::log::Capture cap;
        PageObject page = open();
        EXPECT_TRUE(cap.contains(engine::LogLevel::Warning, savedFile().string()));
        EXPECT_EQ(layerAt(*page.engine, 0, 1, 1), kWhite);
        EXPECT_EQ(layerAt(*page.engine, 1, 7, 1), kWhite);
        // Further frames give an unwanted save the chance to happen before the bytes are compared.
        frames(3);
        EXPECT_EQ(bytesOf(savedFile()), bytes);
    }
}
