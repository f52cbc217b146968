// Materials and draw modes through offscreen GL: masks, overlays, property blocks, blending, 9-slices.
#include "RenderFixtures.hpp"
#include "engine/core/Screen.hpp"
#include "engine/render/Graphics.hpp"
#include "support/EngineTest.hpp"

using namespace engine;
using namespace rendertest;

namespace {
constexpr Color32 kBlack{0, 0, 0, 255};

class MaterialPixelTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (!render::useOffscreenGL())
            GTEST_SKIP() << "offscreen OpenGL ES 3.0 (EGL surfaceless) is not available here";
        Screen::setSize(32, 16);
        cameraAt("Cam", {0, 0}, 8);  // one unit per pixel; world (0, 0) is pixel (16, 8)
    }
    static std::shared_ptr<Texture> pointTexture(Picture p) {
        auto t = Texture::create(std::move(p));
        t->setFilterMode(FilterMode::Point);
        return t;
    }
    Picture shot() { return render::captureScreen().picture; }
};
}  // namespace

TEST_F(MaterialPixelTest, AlphaMaskShaderCutsThePaintLayerByTheMaskAlpha) {
    // Paint layer: solid blue. Mask: left half opaque, right half transparent (the part's picture).
    Picture mask(4, 4, PixelFormat::RGBA8, {255, 255, 255, 0});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x) mask.setPixel(x, y, {9, 9, 9, 255});
    auto* r = spriteAt("part", {0, 0, 0}, solidSprite(4, 4, {0, 0, 255, 255}));
    auto m = Material::create("Double Sided Alpha Mask");
    m->setTexture("_MaskTex", pointTexture(mask));
    r->sharedMaterial = m;
    frames(1);
    Picture p = shot();
    EXPECT_EQ(p.pixel(14, 6), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(p.pixel(17, 9), kBlack);
}

TEST_F(MaterialPixelTest, R8MaskReadsAsCoverage) {
    Picture mask(4, 4, PixelFormat::R8, {0, 0, 0, 0});
    mask.setPixel(0, 0, {255, 0, 0, 255});
    auto* r = spriteAt("trace", {0, 0, 0}, solidSprite(4, 4, {0, 255, 0, 255}));
    auto m = Material::create("Trace Mask");
    m->setTexture("_MaskTex", pointTexture(mask));
    r->sharedMaterial = m;
    frames(1);
    Picture p = shot();
    EXPECT_EQ(p.pixel(14, 6), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(p.pixel(15, 6), kBlack);
}

TEST_F(MaterialPixelTest, PropertyBlockAndMainTextureOverrideReplaceTheSpriteTexture) {
    auto* blockUser = spriteAt("block", {-4, 0, 0}, solidSprite(2, 2, {255, 0, 0, 255}));
    MaterialPropertyBlock block;
    block.setTexture("_MainTex", pointTexture(Picture(2, 2, PixelFormat::RGBA8, {0, 255, 0, 255})));
    blockUser->setPropertyBlock(block);
    auto* painted = spriteAt("painted", {4, 0, 0}, solidSprite(2, 2, {255, 0, 0, 255}));
    painted->mainTextureOverride = pointTexture(Picture(2, 2, PixelFormat::RGBA8, {0, 0, 255, 255}));
    auto* tinted = spriteAt("tinted", {0, -4, 0}, solidSprite(2, 2, {255, 255, 255, 255}));
    tinted->color = {1, 0.2f, 0.6f, 1};
    frames(1);
    Picture p = shot();
    EXPECT_EQ(p.pixel(11, 7), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(p.pixel(19, 7), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(p.pixel(15, 3), (Color32{255, 51, 153, 255}));
}

TEST_F(MaterialPixelTest, AdditiveShaderAddsToWhatIsBelow) {
    spriteAt("base", {0, 0, 0}, solidSprite(4, 4, {100, 0, 0, 255}));
    auto* glow = spriteAt("glow", {0, 0, 0}, solidSprite(4, 4, {100, 50, 0, 255}), "Foreground");
    glow->sharedMaterial = Material::create("Sprites/Additive");
    frames(1);
    EXPECT_EQ(shot().pixel(16, 8), (Color32{200, 50, 0, 255}));
}

TEST_F(MaterialPixelTest, SlicedSpriteKeepsItsBordersAndStretchesTheCentre) {
    // 3 x 3 texture: a red border of one pixel around a green centre; drawn 8 x 4 units, sliced.
    Picture pic(3, 3, PixelFormat::RGBA8, {255, 0, 0, 255});
    pic.setPixel(1, 1, {0, 255, 0, 255});
    auto tex = pointTexture(pic);
    auto sprite = Sprite::create(tex, {0, 0, 3, 3}, {0.5f, 0.5f}, 1.f, "frame", {1, 1, 1, 1});
    auto* r = spriteAt("panel", {0, 0, 0}, sprite);
    r->drawMode = SpriteDrawMode::Sliced;
    r->size = {8, 4};
    frames(1);
    Picture p = shot();
    // The panel covers pixels x 12..19, y 6..9; borders are one pixel wide.
    EXPECT_EQ(p.pixel(12, 7), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(p.pixel(19, 7), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(p.pixel(15, 6), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(p.pixel(15, 9), (Color32{255, 0, 0, 255}));
    for (int x = 13; x <= 18; ++x) EXPECT_EQ(p.pixel(x, 7), (Color32{0, 255, 0, 255})) << x;
    EXPECT_EQ(p.pixel(11, 7), kBlack);
}

TEST_F(MaterialPixelTest, TiledSpriteRepeatsAndCutsTheLastTile) {
    Picture pic(2, 1, PixelFormat::RGBA8, {255, 0, 0, 255});
    pic.setPixel(1, 0, {0, 0, 255, 255});
    auto* r = spriteAt("road", {0.5f, 0.5f, 0},
                       Sprite::create(pointTexture(pic), {0, 0, 2, 1}, {0.5f, 0.5f}, 1.f, "rb"));
    r->drawMode = SpriteDrawMode::Tiled;
    r->size = {5, 1};  // world x in [-2, 3]: tiles of 2 units from the left, the last one cut to 1
    frames(1);
    Picture p = shot();
    const Color32 red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    const Color32 expected[] = {red, blue, red, blue, red, kBlack};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(p.pixel(14 + i, 8), expected[i]) << i;
}

TEST_F(MaterialPixelTest, StickerPeelLiftsThePartBeyondTheEdgeAndFoldsItBack) {
    auto* r = spriteAt("sticker", {0, 0.5f, 0}, solidSprite(8, 1, {255, 0, 0, 255}));
    auto m = Material::create("Sticker Peel X");
    m->setFloat("_EdgePosition", 0.75f);
    m->setFloat("_Radius", 0.25f);
    r->sharedMaterial = m;
    frames(1);
    Picture p = shot();
    // Pixels 12..19 show u = 1/16, 3/16, ... 15/16.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p.pixel(12 + i, 8), (Color32{255, 0, 0, 255})) << i;
    for (int i = 4; i < 6; ++i) {
        Color32 c = p.pixel(12 + i, 8);
        EXPECT_GE(c.r, 200) << i;  // the white back of the flap
        EXPECT_EQ(c.g, c.b) << i;
        EXPECT_GE(c.g, 200) << i;
    }
    for (int i = 6; i < 8; ++i) EXPECT_EQ(p.pixel(12 + i, 8), kBlack) << i;
}

TEST_F(MaterialPixelTest, BlurSpreadsAndShineBrightens) {
    Picture pic(8, 8, PixelFormat::RGBA8, {0, 0, 0, 255});
    pic.setPixel(4, 4, {255, 255, 255, 255});
    auto* blurred = spriteAt("blurred", {-6, 0, 0},
                             Sprite::create(pointTexture(pic), {0, 0, 8, 8}, {0.5f, 0.5f}, 1.f, "b"));
    auto blur = Material::create("Blur");
    blur->setFloat("_BlurIntensity", 1.f);
    blurred->sharedMaterial = blur;
    auto* shiny = spriteAt("shiny", {6, 0, 0}, solidSprite(8, 8, {100, 100, 100, 255}));
    auto shine = Material::create("UI/Shine");
    shine->setFloat("_ShineLocation", 0.5f);
    shiny->sharedMaterial = shine;
    frames(1);
    Picture p = shot();
    // The blurred sprite covers pixels 6..13 x 4..11: its white texel (4, 4) is pixel (10, 8), and each
    // of the nine pixels around it gets a ninth; two away gets nothing.
    EXPECT_NEAR(p.pixel(10, 8).r, 28, 1);
    EXPECT_NEAR(p.pixel(11, 9).r, 28, 1);
    EXPECT_EQ(p.pixel(12, 8).r, 0);
    // The shiny sprite covers pixels 18..25 x 4..11; the band runs where (u + v) / 2 = 0.5.
    EXPECT_GT(p.pixel(21, 8).r, 200);
    EXPECT_GT(p.pixel(18, 11).r, 200);
    EXPECT_EQ(p.pixel(18, 4).r, 100);
}
