// PNG reads and writes on the worker pool: results on the main thread, shrinking to a target size, the
// file's size, cancellation, damaged files, and writes of one path landing in submission order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/MainThread.hpp"
#include "engine/image/PngTasks.hpp"
#include "support/EngineTest.hpp"
#include "support/TempFolders.hpp"

using namespace engine;

namespace {

// GoogleTest builds a new fixture for each test, so the folders member is constructed anew every
// time.
class PngTasksTest : public EngineTest {
  protected:
    TempFolders folders{"png_tasks"};
    std::string file(const std::string& name) { return folders.data.string() + "/" + name; }
};

TEST_F(PngTasksTest, ReadShrinksToFitNeverEnlargesAndReportsTheFileSize) {
    Picture p(40, 20, PixelFormat::RGBA8, Color32{10, 20, 30, 255});
    ASSERT_TRUE(writePngFile(file("a.png"), p));
    const auto bytes = std::filesystem::file_size(file("a.png"));
    struct Case {
        std::optional<Vec2i> box;
        int w, h;
    };
    // The box limits the size and keeps the proportions: 10 x 10 on a 40 x 20 file scales by the
    // smaller of 10/40 and 10/20, giving 10 x 5. A zero side sets no limit, so {0, 10} scales by
    // 10/20 to 20 x 10.
    for (const Case& c : std::vector<Case>{{std::nullopt, 40, 20},
                                           {Vec2i{10, 10}, 10, 5},
                                           {Vec2i{400, 400}, 40, 20},
                                           {Vec2i{0, 10}, 20, 10}}) {
        auto task = readPngFileTask(file("a.png"), c.box);
        bool called = false;
        task.then([&](const TaskHandle<PngReadResult>& t) {
            // Set before the checks, because a failing ASSERT_TRUE returns from this lambda only
            // and the outer test still reads called.
            called = true;
            ASSERT_TRUE(t.result().ok());
            EXPECT_EQ(t.result().picture->width(), c.w);
            EXPECT_EQ(t.result().picture->height(), c.h);
            EXPECT_EQ(t.result().fileSize, bytes);
            // The size stored in the file, which stays 40 even when the picture was shrunk.
            EXPECT_EQ(t.result().fileWidth, 40);
        });
        EXPECT_FALSE(called) << "never inside the call";
        ASSERT_TRUE(task.wait(10));
        // Running a frame delivers the continuation. It must happen within this round, since the
        // continuation refers to called and c.
        frames(1);
        EXPECT_TRUE(called);
    }
}

TEST_F(PngTasksTest, MissingDamagedAndCancelledReadsGiveNoPictureAndNameTheFile) {
    Picture p(16, 16, PixelFormat::RGBA8, Color32{1, 2, 3, 255});
    ASSERT_TRUE(writePngFile(file("whole.png"), p));
    const auto bytes = std::filesystem::file_size(file("whole.png"));
    std::filesystem::copy_file(file("whole.png"), file("cut.png"));
    // Half the file still starts with a valid PNG signature, so the read has to fail later than it
    // does for the plain text file.
    std::filesystem::resize_file(file("cut.png"), bytes / 2);
    { std::ofstream(file("text.png")) << "not a png"; }
    for (const char* name : {"missing.png", "cut.png", "text.png"}) {
        auto task = readPngFileTask(file(name));
        ASSERT_TRUE(task.wait(10));
        EXPECT_FALSE(task.result().ok()) << name;
        EXPECT_NE(task.result().error.find(name), std::string::npos) << task.result().error;
    }
    CancellationSource cancel;
    cancel.cancel();
    auto task = readPngFileTask(file("whole.png"), std::nullopt, cancel.token());
    ASSERT_TRUE(task.wait(10));
    // A damaged file ends with an error in the result, but a cancelled read does not count as
    // completed at all.
    EXPECT_FALSE(task.completed());
}

TEST_F(PngTasksTest, WritesOfOnePathLandInSubmissionOrder) {
    // Four workers let several encodes overlap, so the order has to come from the write tasks
    // themselves.
    WorkerPool pool(4);
    const std::string path = file("page.png");
    std::vector<TaskHandle<PngWriteResult>> writes;
    for (int i = 0; i < 12; ++i) {
        // Large first pictures take longest to encode; the last (small) one must still win.
        const int size = i == 11 ? 8 : 256;
        // Each picture carries its number in red: the last is 11 * 20 = 220, which still fits a
        // byte.
        auto pic = std::make_shared<Picture>(size, size, PixelFormat::RGBA8,
                                             Color32{static_cast<uint8_t>(i * 20), 0, 0, 255});
        writes.push_back(writePngFileTask(path, pic, {}, pool));
    }
    // Waiting for all the writes comes first, or the read below could see the file of an earlier
    // one.
    for (auto& w : writes) {
        ASSERT_TRUE(w.wait(20));
        EXPECT_TRUE(w.result().ok) << w.result().error;
    }
    auto back = readPngFile(path);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.picture->width(), 8);
    EXPECT_EQ(back.picture->pixel(0, 0).r, 220);
}

TEST_F(PngTasksTest, AFailedWriteLeavesTheEarlierFileWhole) {
    const std::string path = file("keep.png");
    ASSERT_TRUE(writePngFile(path, Picture(4, 4, PixelFormat::RGBA8, Color32{9, 9, 9, 255})));
    // A default Picture has no pixels to encode, so this write must fail without touching the good
    // file at the same path.
    auto empty = writePngFileTask(path, std::make_shared<Picture>());
    ASSERT_TRUE(empty.wait(10));
    EXPECT_FALSE(empty.result().ok);
    // A folder with the target's name makes the write fail at the file system, although the
    // picture itself is fine.
    std::filesystem::create_directories(file("dir.png"));
    auto onDir = writePngFileTask(file("dir.png"), std::make_shared<Picture>(4, 4));
    ASSERT_TRUE(onDir.wait(10));
    EXPECT_FALSE(onDir.result().ok);
    auto back = readPngFile(path);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.picture->pixel(0, 0).r, 9);
}

}  // namespace
