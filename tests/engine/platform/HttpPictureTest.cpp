/*
 * Downloads pictures from a local HTTPS server and checks what the decoded result or the error
 * looks like. A test sets a body for a path, requests it and runs frames until the handle is done,
 * since completion is delivered by the frame loop and not by the call. The generated gradient
 * serves as the known source for comparisons. The refusal tests cover wrong formats, oversized or
 * cut pictures, bad statuses and slow transfers. The last test needs no server and checks the
 * resizer alone.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/Log.hpp"
#include "engine/core/WorkerPool.hpp"
#include "engine/image/PictureDecode.hpp"
#include "engine/image/Png.hpp"
#include "engine/image/Resize.hpp"
#include "engine/platform/HttpPicture.hpp"
#include "support/EngineTest.hpp"
#include "support/TestHttpsServer.hpp"

using namespace engine;

namespace {

// Red grows with x and green with y, so a swapped or flipped axis shows up in the colours. Integer
// division keeps the top value below 255: for w = 64 the last column has 63 * 255 / 64 = 251.
Picture gradient(int w, int h) {
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.setPixel(x, y, {static_cast<uint8_t>(x * 255 / w), static_cast<uint8_t>(y * 255 / h), 80, 255});
    return p;
}

std::string asText(const std::vector<uint8_t>& b) { return {b.begin(), b.end()}; }

// A PNG header that declares a size without the pixels to match.
std::string pngHeaderOnly(uint32_t w, uint32_t h) {
    // Starts from a valid 4x4 PNG and overwrites the width at byte 16 and the height at byte 20,
    // where the PNG header keeps them. The header's checksum is not recomputed.
    std::string s = asText(encodePng(Picture(4, 4)));
    // Writes v with its highest byte first, as PNG requires: 4097 becomes 00 00 10 01.
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xff);
    };
    put(16, w);
    put(20, h);
    return s;
}

class HttpPictureTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        WorkerPool::shared().setDeterministic(true);
        Http::setCaFile(TestHttpsServer::caFile());
    }
    void TearDown() override {
        // Requests are aborted first, then two frames run so that their completions are delivered
        // while the engine and the server still exist. The certificate setting is cleared only
        // after that.
        Http::abortAll();
        frames(2);
        Http::setCaFile("");
        EngineTest::TearDown();
    }
    // Runs one frame per millisecond pause, for at most 5000 rounds. The handle can come back
    // unfinished, so callers must check its state before using the picture.
    HttpPictureHandle fetch(const std::string& target) {
        HttpPictureHandle r = Http::getPicture(server.base() + target, 10);
        for (int i = 0; i < 5000 && !r->done(); ++i) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return r;
    }
    TestHttpsServer server;
};

TEST_F(HttpPictureTest, PngAndJpegDecodeBySignatureWhateverTheirName) {
    const Picture source = gradient(64, 32);
    server.setBody("/p.jpg", asText(encodePng(source)));  // a PNG named .jpg
    server.setBody("/j.png", asText(encodeJpeg(source, 95)));
    auto png = fetch("/p.jpg");
    ASSERT_TRUE(png->succeeded()) << png->errorText();
    // PNG is lossless, so the whole picture must match. The JPEG below is compared only within a
    // tolerance.
    EXPECT_EQ(*png->picture(), source);
    auto jpeg = fetch("/j.png");
    ASSERT_TRUE(jpeg->succeeded()) << jpeg->errorText();
    ASSERT_EQ(jpeg->picture()->width(), 64);
    ASSERT_EQ(jpeg->picture()->height(), 32);
    // Rows keep their order: the top-left pixel is dark red-free, the bottom-left green-free.
    const Color32 top = jpeg->picture()->pixel(0, 31), bottom = jpeg->picture()->pixel(0, 0);
    EXPECT_NEAR(top.g, source.pixel(0, 31).g, 12);
    EXPECT_NEAR(bottom.g, source.pixel(0, 0).g, 12);
}

TEST_F(HttpPictureTest, CompletesInTheAsynchronousPhaseNeverInsideTheCall) {
    server.setBody("/p.png", asText(encodePng(gradient(8, 8))));
    auto r = Http::getPicture(server.base() + "/p.png", 10);
    bool called = false;
    r->onComplete([&](const HttpPictureRequest&) { called = true; });
    // No frame has run yet, so even a response that is already there must not show as done.
    EXPECT_FALSE(r->done());
    EXPECT_FALSE(called);
    for (int i = 0; i < 5000 && !r->done(); ++i) {
        frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(r->succeeded());
    EXPECT_TRUE(called);
}

TEST_F(HttpPictureTest, RefusesWhatIsNotAWholePictureWithinTheLimits) {
    const std::string png = asText(encodePng(gradient(32, 32)));
    // The wide case has only 4097 * 16 = 65552 pixels, so the limit must apply to each side and
    // not to the area.
    struct Case {
        const char* target;
        std::string body;
        const char* why;
    } cases[] = {
        {"/html.png", "<html><body>not here</body></html>", "not a PNG or JPEG"},
        {"/huge.png", pngHeaderOnly(100000, 100000), "over the limit of 4096"},
        {"/wide.png", pngHeaderOnly(4097, 16), "over the limit of 4096"},
        {"/cut.png", png.substr(0, png.size() / 2), ""},
        {"/cut.jpg", asText(encodeJpeg(gradient(64, 64))).substr(0, 300), ""},
    };
    for (auto& c : cases) {
        server.setBody(c.target, c.body);
        auto r = fetch(c.target);
        EXPECT_TRUE(r->done()) << c.target;
        EXPECT_FALSE(r->succeeded()) << c.target;
        EXPECT_FALSE(r->picture().has_value()) << c.target;
        EXPECT_EQ(r->error(), HttpError::DataProcessing) << c.target;
        // The error text has to name the requested target, so that a log line can be traced to its
        // picture.
        EXPECT_NE(r->errorText().find(c.target), std::string::npos) << r->errorText();
        EXPECT_NE(r->errorText().find(c.why), std::string::npos) << r->errorText();
    }
    // The 4096 edge itself is allowed.
    server.setBody("/edge.png", asText(encodePng(Picture(4096, 1, PixelFormat::RGBA8, {1, 2, 3, 255}))));
    EXPECT_TRUE(fetch("/edge.png")->succeeded());
}

TEST_F(HttpPictureTest, BodiesOverTheCapAndErrorStatusesFail) {
    TestHttpsServer::Route big;
    // One byte over the cap is the smallest body that has to be refused.
    big.generatedSize = Http::kPictureCap + 1;
    server.set("/big.png", big);
    auto r = fetch("/big.png");
    EXPECT_EQ(r->error(), HttpError::DataProcessing);
    // The body is a valid picture, yet the 404 status decides and no success is reported.
    server.setBody("/gone.png", asText(encodePng(gradient(4, 4))), 404);
    EXPECT_EQ(fetch("/gone.png")->error(), HttpError::Protocol);
    // A redirect is not followed with loopback-only on, and is no success.
    server.setBody("/moved.png", "", 302);
    EXPECT_FALSE(fetch("/moved.png")->succeeded());
}

TEST_F(HttpPictureTest, ATrickledBodyPastTheTimeOutGivesNoPicture) {
    TestHttpsServer::Route slow;
    slow.body = asText(encodePng(gradient(64, 64)));
    // At 16 bytes every 0.2 s data keeps arriving, so a limit on idle time alone would not trip.
    // The time-out of 1 has to cover the whole transfer.
    slow.trickleBytes = 16;
    slow.trickleSeconds = 0.2;
    server.set("/slow.png", slow);
    HttpPictureHandle r = Http::getPicture(server.base() + "/slow.png", 1);
    for (int i = 0; i < 5000 && !r->done(); ++i) {
        frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(r->error(), HttpError::Timeout);
    EXPECT_FALSE(r->picture().has_value());
}

TEST(PictureResize, ACheckerboardShrunkFourTimesKeepsItsMean) {
    Picture board(1024, 1024);
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x) {
            // Squares of 3 pixels do not line up with the shrink factor of 4. Taking just every
            // fourth pixel would make about 4/9 of the samples white, a mean near 113 instead of
            // about 127.5, well outside the tolerance of 2.
            const uint8_t v = ((x / 3 + y / 3) % 2) ? 255 : 0;
            board.setPixel(x, y, {v, v, v, 255});
        }
    auto mean = [](const Picture& p) {
        double sum = 0;
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x) sum += p.pixel(x, y).r;
        // Reading red is enough, because the three colour channels of the board are equal.
        return sum / static_cast<double>(p.pixelCount());
    };
    const Picture small = resizePicture(board, 256, 256);
    ASSERT_EQ(small.width(), 256);
    EXPECT_NEAR(mean(small), mean(board), 2.0);
}

}  // namespace
