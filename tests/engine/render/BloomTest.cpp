// The bloom switch: state on the null backend, glow pixels through offscreen GL.
#include "RenderFixtures.hpp"
#include "engine/core/Screen.hpp"
#include "engine/render/BloomEffect.hpp"
#include "engine/render/Graphics.hpp"
#include "support/EngineTest.hpp"

using namespace engine;
using namespace rendertest;

namespace {
// Fixes the screen at 64 x 32 so that the tests can name exact pixels, with (32, 16) in the
// middle.
class BloomTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Screen::setSize(64, 32);
    }
    Camera* mainCamera() {
        // An orthographic size is half the view height, so 16 shows 32 units on 32 pixels.
        Camera* c = cameraAt("Main Camera", {0, 0}, 16);  // one unit per pixel
        c->object().setTag("MainCamera");
        return c;
    }
};
}  // namespace

TEST_F(BloomTest, ActiveEffectObjectSwitchesBloomForTheMainCameraOnly) {
    render::useNullBackend();
    mainCamera();
    Camera* other = cameraAt("Other", {0, 0}, 16);
    // The higher depth sorts this camera after the main one, so cameras[0] is the main camera and
    // cameras[1] this one.
    other->depth = 1;
    Object* fx = Object::create("Glow");
    fx->addComponent<BloomEffect>();
    fx->setActive(false);
    frames(1);
    ASSERT_EQ(render::lastFrame().cameras.size(), 2u);
    EXPECT_FALSE(render::lastFrame().cameras[0].bloom);
    fx->setActive(true);
    frames(1);
    EXPECT_TRUE(render::lastFrame().cameras[0].bloom);
    EXPECT_FALSE(render::lastFrame().cameras[1].bloom);
}

TEST_F(BloomTest, BrightSpritesGlowIntoTheirSurroundings) {
    if (!render::useOffscreenGL())
        GTEST_SKIP() << "offscreen OpenGL ES 3.0 (EGL surfaceless) is not available here";
    mainCamera();
    auto* s = spriteAt("star", {0, 0, 0}, solidSprite(6, 6, {255, 255, 255, 255}));
    s->color = {1.91f, 1.91f, 1.91f, 1};  // HDR, as glow strokes use
    frames(1);
    // Taken before the effect exists, as the dark baseline for the glow.
    Picture plain = render::captureScreen().picture;
    EXPECT_EQ(plain.pixel(32, 16), (Color32{255, 255, 255, 255}));
    // Six pixels around x = 32 cover 29 to 34, so 37 lies outside and is black until bloom spreads
    // light there.
    EXPECT_EQ(plain.pixel(37, 16), (Color32{0, 0, 0, 255}));
    Object::create("Glow")->addComponent<BloomEffect>()->intensity = 2.f;
    frames(1);
    Picture glow = render::captureScreen().picture;
    EXPECT_EQ(glow.pixel(32, 16), (Color32{255, 255, 255, 255}));
    EXPECT_GT(glow.pixel(37, 16).r, 10);  // two pixels off the sprite's edge
    EXPECT_LT(glow.pixel(2, 2).r, 8);     // far away stays nearly dark
}
