// Pixel checks through offscreen OpenGL ES (EGL surfaceless). Skipped, with the reason, where no GL
// context can be created.
#include <filesystem>

#include "RenderFixtures.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Screen.hpp"
#include "engine/image/Png.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/render/RenderTexture.hpp"
#include "engine/render/SpriteMask.hpp"
#include "support/EngineTest.hpp"

using namespace engine;
using namespace rendertest;

namespace {
constexpr Color32 kRed{255, 0, 0, 255};
constexpr Color32 kGreen{0, 255, 0, 255};
constexpr Color32 kBlue{0, 0, 255, 255};
constexpr Color32 kBlack{0, 0, 0, 255};

// A 32 x 16 screen and a camera showing one world unit per pixel: world x in [-16, 16], y in [-8, 8].
class GlPixelTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (!render::useOffscreenGL())
            GTEST_SKIP() << "offscreen OpenGL ES 3.0 (EGL surfaceless) is not available here";
        Screen::setSize(32, 16);
        camera = cameraAt("Main Camera", {0, 0}, 8, {0, 0, 0, 1});
        camera->object().setTag("MainCamera");
    }
    Picture screen() {
        render::Capture c = render::captureScreen();
        EXPECT_TRUE(c.hasPixels);
        return c.picture;
    }
    // World point to the pixel that shows it (for points at pixel centres).
    static Vec2i px(float wx, float wy) { return {static_cast<int>(wx + 16), static_cast<int>(wy + 8)}; }
    Camera* camera = nullptr;
};
}  // namespace

TEST_F(GlPixelTest, SpriteCoversExactlyItsPixels) {
    spriteAt("red", {2, 2, 0}, solidSprite(4, 4, kRed));  // world [0, 4] x [0, 4]
    frames(1);
    Picture p = screen();
    ASSERT_EQ(p.width(), 32);
    ASSERT_EQ(p.height(), 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            bool inside = x >= 16 && x < 20 && y >= 8 && y < 12;
            ASSERT_EQ(p.pixel(x, y), inside ? kRed : kBlack) << "at " << x << "," << y;
        }
}

TEST_F(GlPixelTest, SortingLayersDecideWhatIsOnTopAndAlphaBlendsInGammaSpace) {
    spriteAt("greenBackground", {0, 0, 0}, solidSprite(8, 8, kGreen), "Background", 1000);
    spriteAt("redCharacter", {0, 0, 0}, solidSprite(4, 4, kRed), "Character", -3);
    spriteAt("blueMidground", {2, 0, 0}, solidSprite(4, 4, kBlue), "Midground", 500);
    auto* half = spriteAt("halfWhite", {-3, -3, 0}, solidSprite(2, 2, {255, 255, 255, 255}), "Overlay");
    half->color = {0, 0, 1, 128.f / 255.f};
    frames(1);
    Picture p = screen();
    EXPECT_EQ(p.pixel(px(-0.5f, 0.5f).x, px(-0.5f, 0.5f).y), kRed);  // red over green
    EXPECT_EQ(p.pixel(px(1.5f, 0.5f).x, px(1.5f, 0.5f).y), kRed);    // Character over Midground
    EXPECT_EQ(p.pixel(px(3.5f, 0.5f).x, px(3.5f, 0.5f).y), kBlue);   // blue over green
    EXPECT_EQ(p.pixel(px(-3.5f, 3.5f).x, px(-3.5f, 3.5f).y), kGreen);
    // Half-transparent blue over green, blended on the stored values: 255 * (1 - 128/255) = 127.
    Color32 blended = p.pixel(px(-3.5f, -3.5f).x, px(-3.5f, -3.5f).y);
    EXPECT_EQ(blended.b, 128);
    EXPECT_EQ(blended.g, 127);
    EXPECT_EQ(blended.r, 0);
}

TEST_F(GlPixelTest, CullingMaskLeavesALayerOut) {
    auto* sticker = spriteAt("sticker", {0, 0, 0}, solidSprite(4, 4, kRed));
    sticker->object().setLayer(8);
    spriteAt("plain", {-8, 0, 0}, solidSprite(4, 4, kGreen));
    camera->cullingMask = ~(1u << 8);
    frames(1);
    Picture p = screen();
    EXPECT_EQ(p.pixel(16, 8), kBlack);
    EXPECT_EQ(p.pixel(8, 8), kGreen);
    camera->cullingMask = 1u << 8;
    frames(1);
    p = screen();
    EXPECT_EQ(p.pixel(16, 8), kRed);
    EXPECT_EQ(p.pixel(8, 8), kBlack);
}

TEST_F(GlPixelTest, SpriteMaskShowsInsideAndOutside) {
    // A mask covering world x in [0, 8]; the inside sprite and the outside sprite span [-8, 8].
    Object* m = Object::create("mask");
    m->transform().setPosition({4, 0, 0});
    m->addComponent<SpriteMask>()->sprite = solidSprite(8, 16, {255, 255, 255, 255});
    auto* in = spriteAt("in", {0, 4, 0}, solidSprite(16, 4, kRed));
    in->maskInteraction = SpriteMaskInteraction::VisibleInsideMask;
    auto* out = spriteAt("out", {0, -4, 0}, solidSprite(16, 4, kGreen));
    out->maskInteraction = SpriteMaskInteraction::VisibleOutsideMask;
    frames(1);
    Picture p = screen();
    EXPECT_EQ(p.pixel(px(2.5f, 4.5f).x, px(2.5f, 4.5f).y), kRed);
    EXPECT_EQ(p.pixel(px(-2.5f, 4.5f).x, px(-2.5f, 4.5f).y), kBlack);
    EXPECT_EQ(p.pixel(px(2.5f, -4.5f).x, px(2.5f, -4.5f).y), kBlack);
    EXPECT_EQ(p.pixel(px(-2.5f, -4.5f).x, px(-2.5f, -4.5f).y), kGreen);
    // The mask itself draws nothing.
    EXPECT_EQ(p.pixel(px(6.5f, 0.5f).x, px(6.5f, 0.5f).y), kBlack);
}

TEST_F(GlPixelTest, DisabledCameraRendersIntoItsTargetOnDemandTopRowOnTop) {
    RenderTexture rt(8, 4);
    Camera* shot = cameraAt("Shot", {100, 0}, 2, {0, 0, 0, 0});  // 8 x 4 units around (100, 0)
    shot->targetTexture = &rt;
    shot->setEnabled(false);
    spriteAt("top", {100, 1, 0}, solidSprite(8, 2, kRed));  // upper half of the shot
    spriteAt("bottomLeft", {97, -1.5f, 0}, solidSprite(2, 1, kBlue));
    frames(1);
    // Not rendered by the frame: still the cleared (transparent) target.
    EXPECT_EQ(render::readPixels(&rt).picture.pixel(0, 3), (Color32{0, 0, 0, 0}));
    shot->render();
    RenderTexture::setActive(&rt);
    render::Capture c = render::readActive();
    RenderTexture::setActive(nullptr);
    ASSERT_TRUE(c.hasPixels);
    ASSERT_EQ(c.picture.width(), 8);
    ASSERT_EQ(c.picture.height(), 4);
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(c.picture.pixel(x, 3), kRed);
        EXPECT_EQ(c.picture.pixel(x, 2), kRed);
    }
    EXPECT_EQ(c.picture.pixel(0, 0), kBlue);
    EXPECT_EQ(c.picture.pixel(1, 0), kBlue);
    EXPECT_EQ(c.picture.pixel(2, 0), (Color32{0, 0, 0, 0}));
    // The shot camera never drew on the screen.
    EXPECT_EQ(screen().pixel(0, 15), kBlack);
    // A sub-rect read keeps its own bottom-up origin.
    render::Capture part = render::readPixels(&rt, {0, 0, 2, 2});
    EXPECT_EQ(part.picture.width(), 2);
    EXPECT_EQ(part.picture.pixel(1, 0), kBlue);
}

TEST_F(GlPixelTest, RenderTargetSizeCanChangeAtRunTime) {
    RenderTexture rt(4, 4);
    Camera* shot = cameraAt("Shot", {100, 0}, 2, {0, 1, 0, 1});
    shot->targetTexture = &rt;
    shot->setEnabled(false);
    shot->render();
    EXPECT_EQ(render::readPixels(&rt).picture.width(), 4);
    rt.setSize(6, 2);
    shot->render();
    render::Capture c = render::readPixels(&rt);
    EXPECT_EQ(c.picture.width(), 6);
    EXPECT_EQ(c.picture.height(), 2);
    EXPECT_EQ(c.picture.pixel(5, 1), kGreen);
}

namespace {
Picture* g_captured = nullptr;
class EndOfFrameCapture : public Component {
  public:
    void start() override { startRoutine(captureAtEnd()); }
    static Routine captureAtEnd() {
        co_await WaitForEndOfFrame();
        if (g_captured) *g_captured = render::captureScreen().picture;
    }
};
}  // namespace

TEST_F(GlPixelTest, EndOfFrameCaptureSeesTheComposedFrameAndPngTopRowIsTheTopOfTheScreen) {
    spriteAt("topStrip", {0, 7.5f, 0}, solidSprite(32, 1, kRed));
    spriteAt("bottomStrip", {0, -7.5f, 0}, solidSprite(32, 1, kBlue));
    int overlay = render::addOverlaySource([](DrawList& list, Vec2) {
        // A 2 x 2 overlay square at the screen's bottom-left corner, in pixels.
        DrawItem& it = list.addQuad({0, 0, 2, 2}, {0, 0, 1, 1}, Color{0, 1, 0, 1});
        it.own().layer = 6;
    });
    Picture captured;
    g_captured = &captured;
    Object::create("capturer")->addComponent<EndOfFrameCapture>();
    frames(1);
    g_captured = nullptr;
    render::removeOverlaySource(overlay);
    ASSERT_EQ(captured.width(), 32);
    EXPECT_EQ(captured.pixel(5, 15), kRed);
    EXPECT_EQ(captured.pixel(5, 0), kBlue);
    EXPECT_EQ(captured.pixel(0, 0), kGreen);  // overlay over the scene
    EXPECT_EQ(captured.pixel(1, 1), kGreen);
    EXPECT_EQ(captured.pixel(2, 2), kBlack);

    std::string path = (std::filesystem::temp_directory_path() / "render_capture_test.png").string();
    ASSERT_TRUE(writePngFile(path, captured));
    // Read the PNG rows by hand: the first row in the file is the top of the screen.
    PngDecodeResult back = readPngFile(path);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.picture->pixel(5, 15), kRed);
    std::filesystem::remove(path);
}

TEST_F(GlPixelTest, DirtyRectUploadShowsOnlyTheMarkedPixels) {
    auto tex = Texture::create(Picture(8, 8, PixelFormat::RGBA8, kRed), "layer");
    tex->setFilterMode(FilterMode::Point);
    auto* r = spriteAt("painted", {0, 0, 0}, Sprite::create(tex, {0, 0, 8, 8}, {0.5f, 0.5f}, 1.f, "page"));
    (void)r;
    frames(1);
    EXPECT_EQ(screen().pixel(16, 8), kRed);
    // A painter's layer: new pixels in a 2 x 2 rect at (4, 4), uploaded by their dirty rect.
    Picture layer(8, 8, PixelFormat::RGBA8, kRed);
    for (int y = 4; y < 6; ++y)
        for (int x = 4; x < 6; ++x) layer.setPixel(x, y, kBlue);
    ASSERT_TRUE(tex->updateFrom(layer, {4, 4, 2, 2}));
    // Changed on the CPU copy but never marked: must not reach the GPU.
    tex->pixels().setPixel(0, 0, kGreen);
    frames(1);
    Picture p = screen();
    EXPECT_EQ(p.pixel(12 + 4, 4 + 4), kBlue);  // the sprite's bottom-left is pixel (12, 4)
    EXPECT_EQ(p.pixel(12 + 5, 4 + 5), kBlue);
    EXPECT_EQ(p.pixel(12 + 6, 4 + 4), kRed);
    EXPECT_EQ(p.pixel(12, 4), kRed);
    tex->markDirty({0, 0, 1, 1});
    frames(1);
    EXPECT_EQ(screen().pixel(12, 4), kGreen);
}

TEST_F(GlPixelTest, FlipAndHalfTurnMirrorTheSprite) {
    Picture pic(2, 1, PixelFormat::RGBA8, kRed);
    pic.setPixel(1, 0, kBlue);  // left red, right blue
    auto tex = Texture::create(pic, "lr");
    tex->setFilterMode(FilterMode::Point);
    auto sprite = Sprite::create(tex, {0, 0, 2, 1}, {0.5f, 0.5f}, 1.f, "lr");
    auto* flipped = spriteAt("flipped", {-4, 0.5f, 0}, sprite);
    flipped->flipX = true;
    auto* turned = spriteAt("turned", {4, 0.5f, 0}, sprite);
    turned->transform().setEulerAngles({0, 180, 0});
    auto* flat = spriteAt("flatZ", {0, -3.5f, 0}, sprite);
    flat->transform().setLocalScale({1, 1, 0});
    frames(1);
    Picture p = screen();
    EXPECT_EQ(p.pixel(px(-4.5f, 0.5f).x, 8), kBlue);
    EXPECT_EQ(p.pixel(px(-3.5f, 0.5f).x, 8), kRed);
    EXPECT_EQ(p.pixel(px(3.5f, 0.5f).x, 8), kBlue);
    EXPECT_EQ(p.pixel(px(4.5f, 0.5f).x, 8), kRed);
    EXPECT_EQ(p.pixel(px(-0.5f, -3.5f).x, px(0, -3.5f).y), kRed);
}

TEST_F(GlPixelTest, SpriteShowsARenderTargetsContents) {
    RenderTexture rt(4, 4);
    Camera* shot = cameraAt("Shot", {100, 0}, 2, {0, 0, 0, 0});
    shot->targetTexture = &rt;
    shot->depth = -5;  // renders before the main camera each frame
    spriteAt("top", {100, 1, 0}, solidSprite(4, 2, kRed));
    spriteAt("bottom", {100, -1, 0}, solidSprite(4, 2, kBlue));
    auto* screenSprite = spriteAt("monitor", {0, 0, 0}, solidSprite(4, 4, kGreen));
    screenSprite->renderTextureOverride = &rt;
    frames(1);
    Picture p = screen();
    // The monitor covers pixels x 14..17, y 6..9; its upper half shows the target's upper half.
    EXPECT_EQ(p.pixel(17, 9), kRed);
    EXPECT_EQ(p.pixel(14, 8), kRed);
    EXPECT_EQ(p.pixel(17, 6), kBlue);
    EXPECT_EQ(p.pixel(13, 8), kBlack);
}

TEST_F(GlPixelTest, ScissorRectClipsAnOverlayItem) {
    int overlay = render::addOverlaySource([](DrawList& list, Vec2) {
        DrawItem& it = list.addQuad({0, 0, 32, 16}, {0, 0, 1, 1}, Color{1, 0, 0, 1});
        it.hasScissor = true;
        it.scissor = {4, 2, 8, 4};  // screen pixels, origin bottom-left
    });
    frames(1);
    render::removeOverlaySource(overlay);
    Picture p = screen();
    EXPECT_EQ(p.pixel(4, 2), kRed);
    EXPECT_EQ(p.pixel(11, 5), kRed);
    EXPECT_EQ(p.pixel(12, 5), kBlack);
    EXPECT_EQ(p.pixel(4, 6), kBlack);
    EXPECT_EQ(p.pixel(3, 2), kBlack);
}
