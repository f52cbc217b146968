// The colouring screens' small components: notch test, safe-area anchors, wobble, clamp, atlas sprite and
// the looping paint sound.
#include <gtest/gtest.h>

#include "ScreenFixtures.hpp"
#include "coloring/screens/ScreenUtilities.hpp"
#include "engine/core/Screen.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/SpriteAtlas.hpp"
#include "engine/render/SpriteRenderer.hpp"

using namespace screens_test;
using namespace engine;

namespace {

// The safe area override and the sound maker outlive a single test, so both are put back before
// the base class tears down.
class ScreenUtilitiesTest : public EngineTest {
  protected:
    void TearDown() override {
        engine::Screen::clearSafeAreaOverride();
        // The looping sound test stores a lambda here that refers to one of its local variables;
        // left in place, it would be called after that variable is gone.
        SoundSources::create = nullptr;
        EngineTest::TearDown();
    }
};

TEST_F(ScreenUtilitiesTest, NotchTableAndSafeAreaAnchorsSetOnce) {
    engine::Screen::setSize(1000, 500);
    struct Case {
        Rect safe;
        bool notch;
        float width;
    };
    // The width is the safe width less the screen width: 960 - 1000 = -40, whichever side the gap
    // is on. A gap in height alone still counts as a notch but gives 0, since 1000 - 1000 = 0.
    // Even an origin moved by one pixel counts.
    const Case cases[] = {{{0, 0, 1000, 500}, false, 0}, {{40, 0, 960, 500}, true, -40},
                          {{0, 0, 960, 500}, true, -40}, {{0, 20, 1000, 480}, true, 0},
                          {{0, 0, 1000, 470}, true, 0},  {{-1, 0, 1000, 500}, true, 0}};
    for (const Case& c : cases) {
        engine::Screen::setSafeArea(c.safe);
        EXPECT_EQ(NotchDetector::IsNotchDevice(), c.notch) << c.safe.x << "," << c.safe.width;
        EXPECT_FLOAT_EQ(NotchDetector::GetSafeAreaWidth(), c.width);
    }
    // The anchors are the safe area's corners as shares of the screen: 100 / 1000 and 50 / 500
    // give 0.1, and (100 + 800) / 1000 and (50 + 400) / 500 give 0.9. They are checked before a
    // frame runs, so adding the component must set them.
    engine::Screen::setSafeArea({100, 50, 800, 400});
    Object* o = Object::create("Panel");
    RectTransform* r = rectOn(o);
    o->addComponent<ScreenSafeArea2>();
    EXPECT_EQ(r->anchorMin(), Vec2(0.1f, 0.1f));
    EXPECT_EQ(r->anchorMax(), Vec2(0.9f, 0.9f));
    // Following this change would move the anchors to 0 and 1, so unchanged values prove that they
    // are set once.
    engine::Screen::setSafeArea({0, 0, 1000, 500});
    frames(2);
    EXPECT_EQ(r->anchorMin(), Vec2(0.1f, 0.1f)) << "later changes are not followed";
}

TEST_F(ScreenUtilitiesTest, WobbleSwingsBetweenItsPointsAboutATenthOfASecondALeg) {
    auto* w = Object::create("Star")->addComponent<WobbleAnim>();
    w->scalePoints = {{1, 1, 1}, {1.2f, 1.2f, 1.2f}};
    w->isAnimating = true;
    w->setScaleAtStart = true;
    // Both start outside the possible range, so the first frame replaces them.
    float lo = 10, hi = 0;
    int turns = 0, lastDir = 0;
    for (int i = 0; i < 60; ++i) {  // one second
        frames(1);
        const float x = w->transform().localScale().x;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
        // A turn is a change of scaleDir. As lastDir starts at 0, a first direction other than 0
        // is counted as well.
        if (w->scaleDir != lastDir) ++turns, lastDir = w->scaleDir;
    }
    // At 2 a second one frame moves the scale by about 0.033, so the outer limits leave room for
    // two frames of overshoot. The star turns within 0.05 of a point, at 1.15 or later, so the
    // peak must pass 1.13.
    EXPECT_GT(lo, 0.93f);
    EXPECT_LT(hi, 1.27f);
    EXPECT_GT(hi, 1.13f);
    // 0.2 apart at 2 a second is 0.1 s; turning within 0.05 of each point shortens a leg to 0.05-0.07 s.
    EXPECT_GE(turns, 8);
    // Legs of 0.1 s give about 10 turns in the second and legs of 0.05 s give 20, so the limits
    // allow two more on either side.
    EXPECT_LE(turns, 22);
}

TEST_F(ScreenUtilitiesTest, ClampKeepsTheRendererOnScreenAndTheLowerBoundWinsWhenLarger) {
    engine::Screen::setSize(200, 100);
    Object* camObj = Object::create("Main Camera");
    camObj->setTag("MainCamera");
    camObj->transform().setPosition({0, 0, -10});
    camObj->addComponent<Camera>()->orthographicSize = 5;  // 20 x 10 units
    struct Case {
        Vec3 at;
        int size;
        Vec2 expected;
    };
    // The view spans -10 to 10 across and -5 to 5 up. At one pixel per unit a size of 2 has a half
    // size of 1, so x stops at 10 - 1 = 9 and y at -5 + 1 = -4. A thing already inside stays where
    // it is.
    const Case cases[] = {{{30, 0, 0}, 2, {9, 0}},
                          {{-30, -30, 0}, 2, {-9, -4}},
                          {{3, 2, 0}, 2, {3, 2}},
                          {{5, 0, 0}, 30, {5, -5}}};
    for (const Case& c : cases) {
        Object* o = Object::create("Thing");
        o->transform().setPosition(c.at);
        o->addComponent<SpriteRenderer>()->sprite =
            Sprite::create(Texture::create(Picture(c.size, c.size), "t"),
                           {0, 0, float(c.size), float(c.size)}, {0.5f, 0.5f}, 1.f, "t");
        o->addComponent<ClampToScreen2D>();
        frames(2);
        // A thing wider than the view cannot satisfy both bounds. With size 30 the half is 15, so
        // the lower bound is -10 + 15 = 5 and the upper 10 - 15 = -5, and the lower wins; in y it
        // is -5 + 15 = 10. For these sizes the sum here is used instead of the table's value.
        EXPECT_NEAR(o->transform().position().x, c.size > 20 ? -10 + 15 : c.expected.x, 1e-3) << c.at.x;
        EXPECT_NEAR(o->transform().position().y, c.size > 10 ? -5 + 15 : c.expected.y, 1e-3) << c.at.y;
        destroyImmediate(o);
    }
}

TEST_F(ScreenUtilitiesTest, SpriteFromAtlasPicksTheSpriteByName) {
    auto tex = Texture::create(Picture(8, 4), "atlas");
    auto atlas = SpriteAtlas::parse(R"({"sprites": [{"name": "a", "rect": [0, 0, 4, 4]},
                                                   {"name": "b", "rect": [4, 0, 4, 4]}]})",
                                    tex, "atlas");
    ASSERT_TRUE(atlas);
    Object* o = Object::create("Icon");
    auto* img = o->addComponent<Image>();
    auto* s = o->addComponent<_PudgoDino::_MainApp::Scripts::SpriteFromAtlas>();
    // Both fields are set after the component is added and before the first frame, so the lookup
    // has to happen in that frame.
    s->spriteName = "b";
    s->spriteAtlas.asset = atlas;
    frames(1);
    ASSERT_TRUE(img->sprite);
    EXPECT_EQ(img->sprite->name(), "b");
}

// Stands in for the engine's sound source: being a component as well, it can sit on the looping
// sound's own object. It keeps the clip, the flags and a count of Play calls, while volume and
// pitch stay at 1 whatever is set.
struct RecordingSource : Component, ISoundSource {
    SoundClip clip;
    bool playing = false, loop = false;
    // Counting the calls shows a restart, which the playing flag alone would hide.
    int plays = 0;
    void SetClip(SoundClip c) override { clip = std::move(c); }
    SoundClip Clip() const override { return clip; }
    void Play() override { playing = true, ++plays; }
    void Pause() override { playing = false; }
    void Stop() override { playing = false; }
    void PlayOneShot(const SoundClip&) override {}
    bool IsPlaying() const override { return playing; }
    float Volume() const override { return 1; }
    void SetVolume(float) override {}
    float Pitch() const override { return 1; }
    void SetPitch(float) override {}
    void SetLoop(bool l) override { loop = l; }
    void SetPlayOnAwake(bool) override {}
};

TEST_F(ScreenUtilitiesTest, LoopingSoundKeepsTheSameClipPlayingAndSwitchesToAnother) {
    RecordingSource* source = nullptr;
    // The maker also hands the new source to the test through the captured pointer, which stays
    // null until the looping sound asks for one.
    SoundSources::create = [&](Object& o) -> ISoundSource* {
        return source = o.addComponent<RecordingSource>();
    };
    // Bare handles are enough as clips, because the checks only compare which handle is set.
    auto brush = std::make_shared<HandleBase>(), spray = std::make_shared<HandleBase>();
    auto* loop = Object::create("Loop")->addComponent<LoopingSound>();
    // Before its first frame: the source is made on first use.
    loop->StartLoopingSound(brush);
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->playing && source->loop);
    loop->StartLoopingSound(brush);
    EXPECT_EQ(source->plays, 1) << "a running loop is not restarted";
    loop->StartLoopingSound(spray);
    EXPECT_EQ(source->clip, spray);
    EXPECT_TRUE(source->playing);
    loop->StopLoopingSound();
    EXPECT_FALSE(source->playing || source->loop);
    // This is the component's first frame, and it must keep the source already made by the early
    // call and not add a second.
    frames(1);
    EXPECT_EQ(loop->object().getComponents<RecordingSource>().size(), 1u) << "one source";
}

}  // namespace
