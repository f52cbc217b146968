/*
 * Checks how a paint layer turns brush input into pixels, from the blend of a single pixel up to
 * whole strokes. Many tests build an opaque white layer, set brush state on it, paint through
 * stroke (down, one held per point, up) or a direct stampAt, and read the pixels back. Brush
 * settings persist on the layer between strokes, so the order of the setters within a test
 * matters. Without a stamp texture the brush is size x 100 pixels across; with one, the size
 * scales the texture's own pixels.
 */
#include <gtest/gtest.h>

#include <random>

#include "PaintTestSupport.hpp"
#include "engine/core/Log.hpp"
#include "engine/image/ColorConvert.hpp"

using namespace engine;
using painttest::stroke;
using painttest::whiteLayer;

// Sweeps all 256 source alphas against coarse steps of source and destination colour, 256 x 52 x
// 18 blends in total. Alpha has to stay at exactly 255, because losing one level per blend would
// add up over the many overlapping stamps of a stroke.
TEST(PaintBlend, OverKeepsAnOpaqueDestinationAtExactly255) {
    for (int a = 0; a < 256; ++a)
        for (int s = 0; s < 256; s += 5)
            for (int d = 0; d < 256; d += 15) {
                uint8_t px[4] = {uint8_t(d), uint8_t(255 - d), uint8_t(d / 2), 255};
                PaintLayer::blendOver(px, uint8_t(s), uint8_t(255 - s), uint8_t(s), uint32_t(a));
                ASSERT_EQ(px[3], 255) << a << " " << s << " " << d;
                // Both ends of the alpha range must be exact: 0 leaves the destination as it was
                // and 255 replaces it, with no rounding error.
                if (a == 0) {
                    ASSERT_EQ(px[0], d);
                }
                if (a == 255) {
                    ASSERT_EQ(px[0], s);
                }
            }
}

// A fully transparent pixel gives its old colour no weight, so the source colour arrives undimmed.
// A plain mix of 0 and 200 at alpha 128 would give a red of about 100 instead.
TEST(PaintBlend, OverOntoTransparentKeepsTheSourceColour) {
    uint8_t px[4] = {0, 0, 0, 0};
    PaintLayer::blendOver(px, 200, 100, 50, 128);
    EXPECT_EQ(px[0], 200);
    EXPECT_EQ(px[1], 100);
    EXPECT_EQ(px[3], 128);
    // The new alpha is 128 + 128 x 127/255, about 192. The old red keeps a share of about 64/192,
    // so 200 drops to roughly 67.
    PaintLayer::blendOver(px, 0, 0, 0, 128);  // half over half
    EXPECT_EQ(px[3], 192);
    EXPECT_NEAR(px[0], 67, 1);
}

// Mixes tools, modes, patterns, textures, fills and direct stamps at random, then compares each
// pixel whose mask alpha is 0 with the source. The fixed seed makes a failure repeatable with the
// same standard library.
TEST(PaintLayer, RandomStrokesNeverTouchPixelsOutsideTheMask) {
    std::mt19937 rng(7);
    const int W = 61, H = 47;
    Picture mask(W, H, PixelFormat::RGBA8, {0, 0, 0, 0});
    std::uniform_int_distribution<int> any(0, 255);
    // About a third of the mask stays at alpha 0. The rest is either fully open or has a random
    // alpha, so protected pixels lie right beside hard and soft ones.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (rng() % 3) mask.setPixel(x, y, {0, 0, 0, uint8_t(rng() % 2 ? 255 : any(rng))});
    Picture src(W, H, PixelFormat::RGBA8, {0, 0, 0, 0});
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            src.setPixel(x, y, {uint8_t(any(rng)), uint8_t(any(rng)), 9, uint8_t(any(rng))});
    auto pattern = std::make_shared<Picture>(3, 5, PixelFormat::RGBA8, Color32{255, 0, 0, 200});
    auto soft = std::make_shared<Picture>(7, 4, PixelFormat::RGBA8, Color32{10, 200, 30, 90});

    PaintLayer layer;
    // The source alpha is random too, so the explicit mask must decide where paint lands. The
    // origin is not zero, which would show page and layer coordinates being mixed up.
    ASSERT_TRUE(layer.initialise(src, &mask, {3, -2}));
    // Positions run from -30 to 90 on a 61 x 47 layer, so strokes start, cross and end beyond all
    // four edges and clipping is exercised as well.
    std::uniform_real_distribution<float> pos(-30.f, 90.f), unit(0.f, 1.f);
    for (int s = 0; s < 200; ++s) {
        layer.setBrushColor({unit(rng), unit(rng), unit(rng), unit(rng)});
        layer.setBrushSize(unit(rng) * 0.4f);
        layer.setHardness(unit(rng));
        layer.setAngle(unit(rng) * 360.f);
        // The different periods (3, 2, 5 and 4) make the settings combine in changing ways.
        // Pattern strokes have s % 4 == 1, so they are odd and fall in Additive mode.
        layer.setStampTexture(s % 3 == 0 ? soft : nullptr);
        layer.setMode(s % 2 ? PaintMode::Additive : PaintMode::Default);
        layer.setTool(s % 5 == 0 ? PaintTool::Erase : PaintTool::Brush);
        layer.setPattern({s % 4 == 1, pattern, {1.5f, 0.7f}});
        layer.down({pos(rng), pos(rng)});
        for (int k = 0; k < 4; ++k) layer.held({pos(rng), pos(rng)}, unit(rng));
        layer.up();
        if (s % 50 == 49) layer.fill({unit(rng), 0.f, 1.f, unit(rng)});
        if (s % 40 == 0) layer.stampAt(int(pos(rng)), int(pos(rng)), 1.f);
    }
    // The settings of the last round still apply. With s = 199 that is Brush, Additive and no
    // pattern, so this stroke tries to paint the whole layer at full pressure.
    layer.setBrushSize(100);  // one bucket over everything
    stroke(layer, {{0, 0}});
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (mask.pixel(x, y).a == 0) {
                ASSERT_EQ(layer.picture().pixel(x, y), src.pixel(x, y)) << x << "," << y;
            }
}

// Low hardness, a brush alpha of 0.37 and a pressure of 0.6 make partial blends pile up, first in
// Default mode and then through a translucent pattern in Additive mode. Alpha must still be 255
// everywhere.
TEST(PaintLayer, SoftStampsOnAnOpaqueLayerKeepItOpaque) {
    auto l = whiteLayer(40, 40);
    l->setHardness(0.2f);
    for (float size : {0.05f, 0.3f, 0.9f}) {
        l->setBrushSize(size);
        l->setBrushColor({0.3f, 0.6f, 0.9f, 0.37f});
        stroke(*l, {{3, 3}, {35, 20}, {10, 38}}, 0.6f);
    }
    l->setPattern({true, std::make_shared<Picture>(2, 2, PixelFormat::RGBA8, Color32{9, 9, 9, 77}), {1, 1}});
    l->setMode(PaintMode::Additive);
    stroke(*l, {{0, 0}, {39, 39}});
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(l->picture().pixel(x, y).a, 255);
    // Guards against a hollow pass: the alpha check would also succeed if nothing had been
    // painted.
    EXPECT_NE(l->picture().pixel(20, 20), (Color32{255, 255, 255, 255}));
}

// The stamp is 10000 pixels across, so its radius of 5000 exceeds the 2895 pixels from this corner
// to the opposite one. One stamp must therefore reach the whole layer.
TEST(PaintLayer, SizeHundredStampFromAFarCornerCoversAWholePageRegion) {
    auto l = whiteLayer(2048, 2048);
    l->setBrushSize(100);
    l->setBrushColor({1, 0, 0, 1});
    stroke(*l, {{2047, 2047}});
    EXPECT_EQ(l->stampCount(), 1u);
    // Reads the raw bytes, four per pixel, to keep the loop over four million pixels short.
    const uint8_t* p = l->picture().data();
    for (size_t i = 0; i < size_t(2048) * 2048; ++i)
        ASSERT_TRUE(p[i * 4] == 255 && p[i * 4 + 1] == 0 && p[i * 4 + 3] == 255) << i;
}

TEST(PaintLayer, StrokeSpacingGrowsWithSize) {
    struct Case {
        float size;
        uint64_t stamps;  // one at the start, then one per spacing along 600 pixels
    };
    // Diameter = size x 100; spacing = max(1, diameter / 10).
    const Case cases[] = {{0.01f, 601}, {0.1f, 601}, {1.f, 61}, {3.f, 21}, {100.f, 1}};
    // The layer is only 8 pixels wide while the path runs for 600, so stamps that miss the layer
    // are counted too. At size 1 the spacing is 10: the first segment ends 7 pixels past the stamp
    // at 70, the next adds 0.5, and the following stamp is due at 80.
    for (const Case& c : cases) {
        auto l = whiteLayer(8, 8);
        l->setBrushSize(c.size);
        EXPECT_FLOAT_EQ(l->spacing(), std::max(1.f, c.size * 10.f));
        // Split into uneven segments so the remainder is carried across held calls.
        stroke(*l, {{0, 4}, {77, 4}, {77.5f, 4}, {300, 4}, {600, 4}});
        EXPECT_EQ(l->stampCount(), c.stamps) << c.size;
    }
}

TEST(PaintLayer, StillFingerKeepsStampingAndABucketStampsOnce) {
    auto l = whiteLayer(16, 16);
    l->setBrushColor({0, 0, 0, 0.1f});
    l->setBrushSize(0.05f);
    l->down({8, 8});
    EXPECT_EQ(l->stampCount(), 0u) << "down does not stamp";
    for (int i = 0; i < 3; ++i) l->held({8, 8});
    l->up();
    EXPECT_EQ(l->stampCount(), 3u);
    // With alpha 0.1 one stamp leaves red at about 230, which the bound of 215 rejects, while
    // three leave about 186.
    uint8_t afterThree = l->picture().pixel(8, 8).r;
    EXPECT_LT(afterThree, 255 - 2 * 20) << "each still stamp adds paint";

    auto b = whiteLayer(16, 16);
    b->setBrushSize(100);
    stroke(*b, {{5, 5}});
    EXPECT_EQ(b->stampCount(), 1u);
}

TEST(PaintLayer, SingleStampAtAPixel) {
    auto l = whiteLayer(9, 9);
    l->setStampTexture(std::make_shared<Picture>(1, 1, PixelFormat::RGBA8, Color32{255, 255, 255, 255}));
    l->setBrushSize(1.f);  // one square pixel
    l->setBrushColor({0, 0, 1, 1});
    // A new layer starts out wholly dirty. Taking that rectangle first leaves just the stamp's own
    // area for the check below.
    l->takeDirtyRect();
    EXPECT_TRUE(l->stampAt(2, 6, 1.f));
    EXPECT_EQ(l->picture().pixel(2, 6), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(l->picture().pixel(3, 6), (Color32{255, 255, 255, 255}));
    EXPECT_EQ(l->dirtyRect(), (RectInt{1, 5, 3, 3})) << "the footprint and its one-pixel margin";
}

TEST(PaintLayer, EraseLowersAlphaOnly) {
    auto l = whiteLayer(9, 9);
    l->setTool(PaintTool::Erase);
    l->setBrushSize(0.5f);
    // The third argument scales the erase: half strength takes 255 down to about 127, and the full
    // strength used next reaches 0. Red stays at 255 throughout.
    l->stampAt(4, 4, 0.5f);
    Color32 c = l->picture().pixel(4, 4);
    EXPECT_EQ(c.r, 255);
    EXPECT_NEAR(c.a, 127, 1);
    l->stampAt(4, 4, 1.f);
    EXPECT_EQ(l->picture().pixel(4, 4).a, 0);
}

TEST(PaintLayer, DisabledLayerIgnoresStrokesAndStamps) {
    auto l = whiteLayer(8, 8);
    l->setBrushColor({0, 0, 0, 1});
    l->setEnabled(false);
    EXPECT_FALSE(l->down({4, 4}));
    EXPECT_FALSE(l->held({4, 4}));
    EXPECT_FALSE(l->stampAt(4, 4));
    EXPECT_EQ(l->picture().pixel(4, 4), (Color32{255, 255, 255, 255}));
    // The refused down must not open an undo step either.
    EXPECT_FALSE(l->canUndo());
}

// While a programmatic stroke is open, touch calls return false and leave it open. The calls
// without a source then succeed in the same state, so their default is not Touch.
TEST(PaintLayer, ProgrammaticStrokeSuppressesTouch) {
    auto l = whiteLayer(8, 8);
    ASSERT_TRUE(l->down({1, 1}, StrokeSource::Programmatic));
    EXPECT_FALSE(l->down({5, 5}, StrokeSource::Touch));
    EXPECT_FALSE(l->held({5, 5}, 1.f, StrokeSource::Touch));
    EXPECT_FALSE(l->up(StrokeSource::Touch));
    EXPECT_TRUE(l->programmaticStrokeOpen());
    EXPECT_TRUE(l->held({1, 1}));
    EXPECT_TRUE(l->up());
    // A programmatic down takes over a touch stroke.
    ASSERT_TRUE(l->down({5, 5}, StrokeSource::Touch));
    EXPECT_TRUE(l->down({2, 2}, StrokeSource::Programmatic));
    EXPECT_FALSE(l->held({5, 5}, 1.f, StrokeSource::Touch));
}

TEST(PaintLayer, ScreenCallsGoThroughTheProjection) {
    auto l = whiteLayer(10, 10);
    log::Capture cap;
    EXPECT_FALSE(l->pointerDown({0, 0}, 1));
    EXPECT_TRUE(cap.contains(LogLevel::Error, "projection"));
    // Screen pixels at half the layer scale, offset by 100.
    l->setScreenProjection([](Vec2 s) -> std::optional<Vec2> {
        // An empty result means the screen point has no place on the layer.
        if (s.x < 100) return std::nullopt;
        return Vec2((s.x - 100) / 2, s.y / 2);
    });
    l->setStampTexture(std::make_shared<Picture>(1, 1, PixelFormat::RGBA8, Color32{255, 255, 255, 255}));
    l->setBrushSize(1.f);
    l->setBrushColor({0, 0, 0, 1});
    // Screen (110, 8) maps to ((110 - 100) / 2, 8 / 2) = (5, 4), the pixel checked at the end. The
    // second argument names the finger, and a held from finger 2 must not move finger 1's stroke.
    EXPECT_TRUE(l->pointerDown({110, 8}, 1));
    EXPECT_FALSE(l->pointerHeld({110, 8}, 2)) << "another finger";
    EXPECT_TRUE(l->pointerHeld({110, 8}, 1));
    EXPECT_TRUE(l->pointerUp({110, 8}, 1));
    EXPECT_EQ(l->picture().pixel(5, 4).r, 0);
}

// The pattern's phase must come from page coordinates, not from each layer's corner. Each texel is
// 2 pixels wide, and page columns 14 and 15 both give 7 % 3 = 1, so one texel straddles the seam
// between the layers.
TEST(PaintLayer, PatternsLineUpAcrossNeighbouringLayers) {
    auto pat = std::make_shared<Picture>(3, 2, PixelFormat::RGBA8);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) pat->setPixel(x, y, {uint8_t(x * 100), uint8_t(y * 200), 7, 255});
    // Two 5 x 4 regions side by side on the page: origins (10, 20) and (15, 20).
    auto left = whiteLayer(5, 4, {10, 20});
    auto right = whiteLayer(5, 4, {15, 20});
    for (PaintLayer* l : {left.get(), right.get()}) {
        // Additive with a white brush reproduces the texel colours unchanged, which allows an
        // exact comparison.
        l->setMode(PaintMode::Additive);
        l->setPattern({true, pat, {2.f, 1.f}});
        l->setBrushColor({1, 1, 1, 1});
        l->setBrushSize(100);
        stroke(*l, {{2, 2}});
    }
    for (int py = 20; py < 24; ++py)
        for (int px = 10; px < 20; ++px) {
            const PaintLayer& l = px < 15 ? *left : *right;
            Color32 got = l.picture().pixel(px - l.origin().x, py - l.origin().y);
            Color32 want = pat->pixel((px / 2) % 3, py % 2);
            ASSERT_EQ(got, want) << px << "," << py;
        }
}

// Default mode takes its colour from the brush alone, so the red texture paints (0, 128, 255).
// Additive multiplies the two, and white times red gives red.
TEST(PaintLayer, DefaultModeIgnoresTheStampColourAndAdditiveTintsIt) {
    auto tex = std::make_shared<Picture>(4, 4, PixelFormat::RGBA8, Color32{255, 0, 0, 255});
    auto l = whiteLayer(6, 6);
    l->setStampTexture(tex);
    l->setBrushSize(2.f);  // 8 x 8 footprint
    l->setBrushColor({0, 0.5f, 1, 1});
    l->stampAt(3, 3);
    EXPECT_EQ(l->picture().pixel(3, 3), (Color32{0, 128, 255, 255}));
    l->setMode(PaintMode::Additive);
    l->setBrushColor({1, 1, 1, 1});
    l->stampAt(3, 3);
    EXPECT_EQ(l->picture().pixel(3, 3), (Color32{255, 0, 0, 255}));
}

// A mask of the wrong size is refused with an error and leaves the layer uninitialised, yet a
// later initialise on the same object succeeds. Without a mask the source alpha takes its place,
// so only pixel (1, 1) can be painted.
TEST(PaintLayer, MaskMustMatchTheLayerAndDefaultsToTheSourceAlpha) {
    Picture src(4, 4, PixelFormat::RGBA8, {255, 255, 255, 0});
    src.setPixel(1, 1, {255, 255, 255, 255});
    PaintLayer l;
    log::Capture cap;
    Picture wrong(3, 3);
    EXPECT_FALSE(l.initialise(src, &wrong));
    EXPECT_TRUE(cap.contains(LogLevel::Error, "mask"));
    EXPECT_FALSE(l.initialised());
    ASSERT_TRUE(l.initialise(src));
    EXPECT_EQ(l.maskBounds(), (RectInt{1, 1, 1, 1}));
    l.setBrushColor({0, 0, 0, 1});
    l.setBrushSize(100);
    stroke(l, {{0, 0}});
    EXPECT_EQ(l.picture().pixel(1, 1), (Color32{0, 0, 0, 255}));
    EXPECT_EQ(l.picture().pixel(2, 2), (Color32{255, 255, 255, 0}));
}

TEST(PaintLayer, DirtyRectCollectsChangesUntilTaken) {
    auto l = whiteLayer(64, 64);
    EXPECT_EQ(l->takeDirtyRect(), (RectInt{0, 0, 64, 64})) << "a new layer uploads whole";
    EXPECT_TRUE(l->dirtyRect().empty());
    l->setBrushSize(0.01f);
    l->stampAt(3, 4);
    l->stampAt(10, 20);
    RectInt d = l->takeDirtyRect();
    EXPECT_LE(d.x, 3);
    EXPECT_LE(d.y, 4);
    EXPECT_GE(d.x + d.width, 11);
    EXPECT_GE(d.y + d.height, 21);
    // The tightest box around both one-pixel stamps is 8 x 17. The limit leaves room for a margin
    // but rejects a rectangle covering the whole layer.
    EXPECT_LE(d.width * d.height, 16 * 24);
    EXPECT_TRUE(l->takeDirtyRect().empty());
}

TEST(PaintLayer, LargeSoftStampIsSymmetricAndFallsOffOutward) {
    // 300 pixels wide: painted block by block, with whole blocks judged inside or outside the stamp.
    auto l = whiteLayer(301, 301);
    l->setBrushSize(3.f);
    l->setHardness(0.4f);
    l->setBrushColor({0, 0, 0, 1});
    l->stampAt(150, 150);
    const Picture& p = l->picture();
    for (int dy = 0; dy <= 150; ++dy)
        for (int dx = 0; dx <= 150; ++dx) {
            // Black paint on white means a higher value is less paint. The mirrored and transposed
            // pixels must match within one rounding level.
            uint8_t v = p.pixel(150 + dx, 150 + dy).r;
            ASSERT_NEAR(p.pixel(150 - dx, 150 + dy).r, v, 1) << dx << "," << dy;
            ASSERT_NEAR(p.pixel(150 + dx, 150 - dy).r, v, 1) << dx << "," << dy;
            ASSERT_NEAR(p.pixel(150 + dy, 150 + dx).r, v, 1) << dx << "," << dy;
            // Stepping outward must not add paint, apart from one level of rounding. At dx = 0 the
            // left neighbour lies further out, so the comparison would not apply.
            if (dx > 0) {
                ASSERT_GE(int(v) + 1, int(p.pixel(150 + dx - 1, 150 + dy).r)) << dx << "," << dy;
            }
        }
    EXPECT_EQ(p.pixel(150, 150).r, 0);
    // The radius is 150 and hardness 0.4 gives a core of 60. So 55 is inside it, 120 lies in the
    // falloff, and the corner, about 212 away, is beyond the stamp.
    EXPECT_EQ(p.pixel(150, 150 + 55).r, 0) << "inside the hard core";
    EXPECT_EQ(p.pixel(0, 0).r, 255) << "outside the disc";
    EXPECT_GT(p.pixel(150, 150 + 120).r, 0);
    EXPECT_LT(p.pixel(150, 150 + 120).r, 255) << "in the soft edge";
}

TEST(PaintLayer, AngleRotatesTheStamp) {
    auto wide = std::make_shared<Picture>(4, 2, PixelFormat::RGBA8, Color32{255, 255, 255, 255});
    for (float angle : {0.f, 90.f}) {
        auto l = whiteLayer(20, 20);
        l->setStampTexture(wide);
        l->setBrushSize(2.f);  // 8 x 4 pixels
        l->setAngle(angle);
        l->setBrushColor({0, 0, 0, 1});
        l->stampAt(10, 10);
        // A pixel 3 away from the centre lies within the half length of 4 but beyond the half
        // height of 2, so just one of the two probes is black at each angle.
        bool alongX = l->picture().pixel(13, 10).r == 0, alongY = l->picture().pixel(10, 13).r == 0;
        EXPECT_EQ(alongX, angle == 0.f) << angle;
        EXPECT_EQ(alongY, angle == 90.f) << angle;
    }
}

TEST(PaintLayer, APatternWithoutAPicturePaintsThePlainColourWithOneLogLine) {
    auto l = whiteLayer(16, 16);
    l->setBrushColor({1, 0, 0, 1});
    l->setBrushSize(0.1f);
    l->setPattern({true, nullptr, {1, 1}});
    log::Capture cap;
    stroke(*l, {{4, 8}, {12, 8}});
    stroke(*l, {{4, 4}, {12, 4}});
    EXPECT_EQ(l->readBack().pixel(8, 8), (Color32{255, 0, 0, 255}));
    // At a spacing of 1 each 8-pixel stroke makes 9 stamps, so 18 stamps over two strokes share a
    // single line.
    EXPECT_EQ(cap.count(LogLevel::Info), 1);
}
