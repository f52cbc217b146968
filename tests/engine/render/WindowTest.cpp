// The desktop window's coordinate mapping, and (where a display exists) a real window.
#include <cstdlib>

#include "RenderFixtures.hpp"
#include "engine/core/Screen.hpp"
#include "engine/render/DesktopWindow.hpp"
#include "engine/render/Graphics.hpp"
#include "support/EngineTest.hpp"

using namespace engine;
using namespace rendertest;

namespace {
// Checks the arithmetic that fits a logical screen into a drawable area, which needs no window,
// and then a real hidden window from opening to closing. The window test is skipped where DISPLAY
// is not set, so it opens no window there.
class WindowTest : public EngineTest {};
}  // namespace

TEST_F(WindowTest, LetterboxFitsTheLogicalScreenCentred) {
    struct Case {
        Vec2i logical, drawable;
        Vec2 offset;
        float scale;
    };
    const Case cases[] = {
        {{1920, 1080}, {1920, 1080}, {0, 0}, 1.f},  // window size is the screen size
        {{1920, 1080}, {960, 540}, {0, 0}, 0.5f},
        {{1920, 1080}, {1000, 1000}, {0, 218}, 1000.f / 1920.f},  // bars above and below
        {{1000, 1000}, {1920, 1080}, {420, 0}, 1.08f},            // bars left and right
        {{0, 0}, {800, 600}, {0, 0}, 1.f},                        // nothing to fit
    };
    for (const Case& c : cases) {
        // The scale is the smaller of the two ratios and the space left over is halved. For
        // 1920x1080 in 1000x1000 the height becomes 562.5, and half of the remaining 437.5 is
        // 218.75, which is expected as 218: the fraction is dropped.
        Letterbox l = letterbox(c.logical, c.drawable);
        EXPECT_NEAR(l.scale, c.scale, 1e-5) << c.drawable.x << "x" << c.drawable.y;
        EXPECT_EQ(l.offset, c.offset) << c.drawable.x << "x" << c.drawable.y;
    }
}

TEST_F(WindowTest, WindowSetsTheScreenSizeAndPresentsWhatCapturesRead) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run to open a window)";
    WindowOptions o;
    o.width = 320;
    o.height = 200;
    o.hidden = true;
    ASSERT_TRUE(DesktopWindow::open(o));
    EXPECT_EQ(render::backendKind(), render::BackendKind::WindowGL);
    // Compared with the drawable size, not the 320x200 asked for, since a dense display can give a
    // window more pixels than its nominal size.
    EXPECT_EQ(Screen::width(), DesktopWindow::drawableSize().x);
    EXPECT_EQ(Screen::height(), DesktopWindow::drawableSize().y);
    cameraAt("Cam", {0, 0}, 1, {0, 0, 1, 1});
    DesktopWindow::pollEvents({});
    frames(1);
    render::Capture c = render::captureScreen();
    EXPECT_TRUE(c.hasPixels);
    EXPECT_EQ(c.picture.pixel(5, 5), (Color32{0, 0, 255, 255}));
    DesktopWindow::close();
    // The backend is shared state, so closing has to put the null one back.
    EXPECT_EQ(render::backendKind(), render::BackendKind::Null);
}
