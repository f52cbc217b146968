// The shared intro animation: when each button grows, what it rests at, what stays in the asset,
// the row's run and the shake.
#include "NavigationFixture.hpp"
#include "engine/ui/Button.hpp"
#include "navigation/SelectionPageTweenData.hpp"

using namespace engine;

namespace {
// Plays the shared button animation on three plain buttons and reads back their scale and rotation
// as frames are stepped. Each test builds its own SelectionPageTweenData, because a call writes
// the rest scale and the delay back into it and later calls start from those values. growthStart()
// consumes time while it measures, so the order of its calls is part of what is checked.
class PageTween : public NavigationTest {
  protected:
    std::vector<Ref<Button>> buttons;
    void SetUp() override {
        NavigationTest::SetUp();
        bringUpAll();
        for (int i = 0; i < 3; ++i)
            buttons.push_back(Object::create("B" + std::to_string(i))->addComponent<Button>());
    }
    float scale(int i) { return buttons[static_cast<size_t>(i)]->transform().localScale().x; }
    // Seconds from now until button i first grows past its rest scale (-1 when it never does).
    float growthStart(int i, float rest, float within = 4.f) {
        const float t0 = now();
        while (now() - t0 < within) {
            frames(1);
            if (scale(i) > rest + 1e-4f) return now() - t0;
        }
        return -1;
    }
};
}  // namespace

TEST_F(PageTween, TheDelayTheRestScaleAndWhatStaysInTheAsset) {
    struct Case {
        float delay, startScale, firstScale;
        float growsAt, rest, startDelayAfter;
    } cases[] = {
        {0.f, 0.f, 1.f, 2.5f, 1.f, 2.5f},
        {0.1f, 0.f, 1.f, 0.1f, 1.f, 0.1f},
        {0.f, 1.f, 1.f, 2.5f, 1.f, 2.5f},
        {0.f, 0.8f, 1.05f, 2.5f, 0.8f, 2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.delay) + " " + std::to_string(c.startScale) + " " +
                     std::to_string(c.firstScale));
        SelectionPageTweenData data;
        data.startScale = c.startScale;
        buttons[0]->transform().setLocalScale(Vec3(c.firstScale));
        data.PlayButtonAnimation(nullptr, buttons, c.delay);
        EXPECT_FLOAT_EQ(scale(0), c.rest);
        // The test never sets this button's scale, so in the 0.8 row it shows that the rest scale
        // is applied to the whole list at the call.
        EXPECT_FLOAT_EQ(scale(2), c.rest);
        EXPECT_FLOAT_EQ(data.startDelay, c.startDelayAfter);
        EXPECT_NEAR(growthStart(0, c.rest), c.growsAt, 0.02f);
        // growthStart(0) returned after a frame in which button 0 had already grown, so one frame
        // of the 0.1 s gap is spent: 0.1 - 1/60 is about 0.083 s.
        EXPECT_NEAR(growthStart(1, c.rest), 0.1f - 1.f / 60, 0.02f);
        seconds(1.5);
        EXPECT_FLOAT_EQ(scale(0), c.rest);
        EXPECT_FLOAT_EQ(scale(2), c.rest);
    }
}

TEST_F(PageTween, ANewDelayStaysForLaterCallsAndTheSoundPlaysOncePerCall) {
    SelectionPageTweenData data;
    data.PlayButtonAnimation(nullptr, buttons, 0.3f);
    seconds(1.5);
    EXPECT_EQ(shotCount("pick"), 1);
    data.PlayButtonAnimation(nullptr, buttons, 0.f);
    // Passing 0 keeps the stored delay, here the 0.3 s of the first call.
    EXPECT_FLOAT_EQ(data.startDelay, 0.3f);
    EXPECT_NEAR(growthStart(0, 1.f), 0.3f, 0.02f);
    seconds(1.5);
    EXPECT_EQ(shotCount("pick"), 2);
}

TEST_F(PageTween, ACallWhileGrowingCompletesTheOldTweensFirst) {
    SelectionPageTweenData data;
    data.PlayButtonAnimation(nullptr, buttons, 0.1f);
    seconds(0.3);
    EXPECT_GT(scale(0), 1.f);
    data.PlayButtonAnimation(nullptr, buttons, 0.f);
    // No frame runs between the call and this check, so the reset has to happen inside the call.
    EXPECT_FLOAT_EQ(scale(0), 1.f) << "the recorded rest scale, not the grown one";
    EXPECT_FLOAT_EQ(data.startScale, 1.f);
}

TEST_F(PageTween, TheShakeTurnsTheButtonsAndEndsUpright) {
    SelectionPageTweenData data;
    data.useShake = true;
    data.PlayButtonAnimation(nullptr, buttons, 0.1f);
    seconds(0.4);
    const Quat q = buttons[0]->transform().localRotation();
    EXPECT_GT(std::abs(q.z), 1e-4f);
    seconds(1.5);
    const Quat end = buttons[0]->transform().localRotation();
    EXPECT_NEAR(end.w, 1.f, 1e-4f);
}

TEST_F(PageTween, NoButtonsDoNothing) {
    SelectionPageTweenData data;
    data.PlayButtonAnimation(nullptr, {}, 0.f);
    // Longer than the 2.5 s default delay, so a late sound would be caught.
    seconds(3);
    EXPECT_TRUE(shots().empty());
    EXPECT_FLOAT_EQ(data.startScale, 0.f);
}
