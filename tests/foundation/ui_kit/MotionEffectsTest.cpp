/*
 * Checks time-driven effects by stepping the world clock and comparing positions, scales, angles
 * or material values at chosen moments. Effects that read their fields at start-up are built under
 * an inactive holder, configured, then activated. Pointer handlers are mostly called directly,
 * while the eye test sends a touch through the input system. The snow tests also use stored
 * preferences, and the background test records each stamp it is told about.
 */
#include <cmath>

#include "KitFixture.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"
#include "engine/input/Input.hpp"
#include "engine/paint/PaintController.hpp"
#include "engine/paint/Painter.hpp"
#include "engine/platform/Preferences.hpp"
#include "engine/render/Material.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/SoftShadow.hpp"
#include "foundation/effects/BGAnimation.hpp"
#include "foundation/effects/ButtonScaleAnimation.hpp"
#include "foundation/effects/ChristmasSnow.hpp"
#include "foundation/effects/EyeMovementJelly.hpp"
#include "foundation/effects/FloatingEffects.hpp"
#include "foundation/effects/LayoutOnStart.hpp"
#include "foundation/effects/UIButtonShineEffect.hpp"
#include "foundation/effects/UIShadowEffect.hpp"
#include "support/TempFolders.hpp"

using namespace engine;

namespace {

class MotionTest : public KitTest {};

// Each effect adds a sine to its starting position and leaves the other axes alone. For the sprite
// at time 0 the phase is 0.25 + 0.5 = 0.75, so y is 2 + 0.5 * sin(0.75), about 2.34.
TEST_F(MotionTest, FloatingEffectsFollowTheirSines) {
    Canvas* canvas = makeCanvas();
    RectTransform* label = makeRect("Label", &canvas->transform());
    label->setAnchoredPosition({10, 100});
    label->object().addComponent<Yondl::GameUtils::FloatingEffectUI>();
    Object* sprite = Object::create("Sprite");
    sprite->transform().setLocalPosition({1, 2, 0});
    auto* f2 = sprite->addComponent<Yondl::GameUtils::FloatingEffect2D>();
    f2->amplitude = 0.5f;
    f2->speed = 2.f;
    f2->startTime = 0.25f;
    Object* temp = Object::create("Temp");
    temp->transform().setPosition({3, 4, 5});
    temp->addComponent<ColoringTemp>();
    for (double t : {0.0, 0.25, 1.0}) {
        if (t > 0)
            seconds(t - Time::timeAsDouble());
        else
            frames(1);
        // The clock is read back because whole frames need not land exactly on t.
        const float now = Time::time();
        EXPECT_NEAR(label->anchoredPosition().y, 100 + 30 * std::sin(30 + now), 1e-3f) << "UI at " << now;
        EXPECT_FLOAT_EQ(label->anchoredPosition().x, 10);
        EXPECT_NEAR(sprite->transform().localPosition().y, 2 + 0.5f * std::sin(0.25f + 0.5f + 2 * now),
                    1e-4f);
        EXPECT_NEAR(temp->transform().position().y, 4 + std::sin(now * 2), 1e-4f);
        EXPECT_FLOAT_EQ(temp->transform().position().z, 5);
    }
}

TEST_F(MotionTest, FloatingEffectUIStartsAtThirtySineThirty) {
    Canvas* canvas = makeCanvas();
    RectTransform* label = makeRect("Label", &canvas->transform());
    label->setAnchoredPosition({0, 50});
    label->object().addComponent<Yondl::GameUtils::FloatingEffectUI>();
    // A frame of zero length runs the effect without moving the clock. The sine of 30 radians is
    // about -0.988, so the label drops from 50 to about 20.36 at once.
    world().stepFrames(1, 0.0);
    EXPECT_NEAR(label->anchoredPosition().y, 50 + 30 * std::sin(30.f), 1e-3f);
}

// Each effect takes its own offset between 0 and 1, which keeps two labels from moving in step.
// The base position is noted only at the end of the first frame, so until then nothing may move.
TEST_F(MotionTest, TwoUIFloatingEffectsFloatOutOfStepAndWaitForTheirFirstFrameEnd) {
    Canvas* canvas = makeCanvas();
    RectTransform* a = makeRect("A", &canvas->transform());
    RectTransform* b = makeRect("B", &canvas->transform());
    auto* fa = a->object().addComponent<UIFloatingEffect>();
    auto* fb = b->object().addComponent<UIFloatingEffect>();
    frames(1);
    EXPECT_FLOAT_EQ(a->anchoredPosition().y, 0) << "left where it is until the position is noted";
    seconds(0.5);
    EXPECT_NE(fa->_timeOffset, fb->_timeOffset);
    EXPECT_GE(fa->_timeOffset, 0.f);
    EXPECT_LE(fa->_timeOffset, 1.f);
    EXPECT_NEAR(a->anchoredPosition().y, 20 * std::sin(2 * (Time::time() + fa->_timeOffset)), 1e-3f);
    EXPECT_NE(a->anchoredPosition().y, b->anchoredPosition().y);
}

// The idle breath goes from 1 down to 0.8 over one second, and a press interrupts it. The press
// takes 0.1 s to reach 0.9, the release 0.1 s to return to 1, and a new breath then starts from
// there.
TEST_F(MotionTest, ThePressShrinksToNinetyPercentThenBreathes) {
    Object* root = staging();
    Object* button = Object::create("Button", &root->transform());
    Object* art = Object::create("Art", &button->transform());
    auto* anim = button->addComponent<ButtonScaleAnimation>();
    anim->_playIdle = true;
    int downs = 0, ups = 0;
    anim->OnPointerDownEvent.addListener([&] { ++downs; });
    anim->OnPointerUpEvent.addListener([&] { ++ups; });
    root->setActive(true);
    frames(1);
    seconds(0.5);
    EXPECT_LT(art->transform().localScale().x, 1.f) << "breathing toward 80 %";
    PointerEventData e;
    anim->onPointerDown(e);
    seconds(0.1);
    // The extra frame carries the tween past its end, so the check doesn't depend on rounding of
    // the 0.1 s.
    frames(1);
    EXPECT_NEAR(art->transform().localScale().x, 0.9f, 1e-3f);
    anim->onPointerUp(e);
    seconds(0.1);
    frames(1);
    EXPECT_NEAR(art->transform().localScale().x, 1.f, 0.01f) << "back in 0.1 s";
    seconds(1.0);
    EXPECT_NEAR(art->transform().localScale().x, 0.8f, 0.01f) << "80 % at the end of a 1 s breath";
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
    EXPECT_FLOAT_EQ(button->transform().localScale().x, 1.f) << "the child is animated, not the button";
}

// One cycle is a 1 s sweep and a 2 s rest. The samples fall at about 0.5 s in mid sweep, 1.5 s at
// rest, and 3.1 s, just inside the second sweep.
TEST_F(MotionTest, TheShineSweepsForASecondRestsTwoAndRestarts) {
    Canvas* canvas = makeCanvas();
    RectTransform* button = makeRect("Shiny", &canvas->transform());
    auto* img = button->object().addComponent<Image>();
    auto* shine = button->object().addComponent<UIButtonShineEffect>();
    frames(1);
    ASSERT_NE(shine->_newMaterial, nullptr);
    seconds(0.5);
    const float mid = shine->_newMaterial->getFloat("_ShineLocation");
    EXPECT_GT(mid, 0.3f);
    EXPECT_LT(mid, 0.9f);
    seconds(1.0);
    EXPECT_NEAR(shine->_newMaterial->getFloat("_ShineLocation"), 1.f, 1e-3f) << "holds during the rest";
    EXPECT_NEAR(button->localScale().x, 1.f, 1e-3f) << "the punch ends on the start scale";
    seconds(1.6);
    EXPECT_LT(shine->_newMaterial->getFloat("_ShineLocation"), 0.3f) << "the loop started again";
    shine->Animate();
    frames(1);
    EXPECT_LT(shine->_newMaterial->getFloat("_ShineLocation"), 0.1f) << "Animate restarts the sequence";
    // The effect writes to its own material, so other images sharing the original don't shine
    // along with this one.
    EXPECT_EQ(img->material(), shine->_newMaterial) << "the image draws its own copy";
}

// A touch held one unit to the right pulls the pupil to 0.3 and stretches it to 1 + 0.3 along the
// pull and 1 - 0.3 across it. The angle stays 0 because the pull is along x.
TEST_F(MotionTest, TheJellyPupilFollowsStretchesAndSnapsBack) {
    Camera* cam = makeCamera();
    Object* root = staging();
    Object* eye = Object::create("Eye", &root->transform());
    Object* pupil = Object::create("Pupil", &eye->transform());
    auto* jelly = eye->addComponent<EyeMovementJelly>();
    jelly->pupil = &pupil->transform();
    root->setActive(true);
    frames(1);
    // The target is given in world units and converted, since touches are in screen pixels.
    Vec3 s = cam->worldToScreenPoint({1, 0, 0});
    input::touchDown({s.x, s.y});
    seconds(3);
    EXPECT_NEAR(pupil->transform().localPosition().x, 0.3f, 1e-3f);
    EXPECT_NEAR(pupil->transform().localPosition().y, 0.f, 1e-3f);
    EXPECT_NEAR(pupil->transform().localScale().x, 1.3f, 1e-3f);
    EXPECT_NEAR(pupil->transform().localScale().y, 0.7f, 1e-3f);
    EXPECT_NEAR(pupil->transform().localEulerAngles().z, 0.f, 1e-2f);
    input::touchUp();
    frames(1);
    EXPECT_TRUE(jelly->returningToCenter);
    seconds(5);
    EXPECT_FALSE(jelly->returningToCenter);
    // Exact equality is intended: easing alone would only come close, so the last step has to set
    // the rest values.
    EXPECT_EQ(pupil->transform().localPosition(), Vec3(0, 0, 0)) << "snapped exactly";
    EXPECT_EQ(pupil->transform().localScale(), Vec3(1, 1, 1));
}

// The folders are made before the preferences are reloaded, so each test starts from a fresh read
// and not from values held by the one before.
class SnowTest : public KitTest {
  protected:
    std::unique_ptr<TempFolders> folders;
    void SetUp() override {
        KitTest::SetUp();
        folders = std::make_unique<TempFolders>("snow");
        Preferences::reload();
    }
    void TearDown() override {
        folders.reset();
        KitTest::TearDown();
    }
};

// Any non-zero integer counts as on. A missing value is off, and so is a string, even "1", which
// also leaves a log line naming the key.
TEST_F(SnowTest, StoredSwitchReadsAsSpecifiedAndDrivesTheSnowObjects) {
    using Plovik::Modules::ChristmasSnowHandler::ChristmasSnowHandler;
    struct Case {
        const char* name;
        std::function<void()> store;
        bool on;
    } cases[] = {
        {"missing", [] {}, false},
        {"zero", [] { Preferences::setInt("SnowEnabled", 0); }, false},
        {"one", [] { Preferences::setInt("SnowEnabled", 1); }, true},
        {"seven", [] { Preferences::setInt("SnowEnabled", 7); }, true},
        {"text", [] { Preferences::setString("SnowEnabled", "1"); }, false},
    };
    for (const auto& c : cases) {
        // Clears what the previous case stored; otherwise the case "missing" would hold only by
        // being first.
        Preferences::deleteAll();
        c.store();
        log::Capture logs;
        EXPECT_EQ(ChristmasSnowHandler::IsSnowOn(), c.on) << c.name;
        if (std::string(c.name) == "text") EXPECT_TRUE(logs.contains("SnowEnabled"));
    }
}

// The second toggle comes while the first flip is still turning. Storage and snow must follow the
// toggles at once instead of waiting for the animation.
TEST_F(SnowTest, TwoTogglesWithinTheFlipLeaveTheSecondStored) {
    using namespace Plovik::Modules::ChristmasSnowHandler;
    Canvas* canvas = makeCanvas();
    canvas->object().setActive(false);
    RectTransform* b = makeRect("SnowButton", &canvas->transform());
    b->object().addComponent<Image>();
    b->object().addComponent<Button>();
    auto* h = b->object().addComponent<ChristmasSnowHandler>();
    Object* flakes = Object::create("Snow");
    flakes->addComponent<ChristmasSnowObject>();
    canvas->object().setActive(true);
    frames(1);
    // The snow object switches itself off when the stored setting is off, and the toggle below
    // still has to reach it while it is inactive.
    EXPECT_FALSE(flakes->activeSelf()) << "stored off";
    h->ToggleSnow();
    frames(3);
    EXPECT_TRUE(flakes->activeSelf());
    h->ToggleSnow();
    frames(1);
    // The default of -1 tells a stored 0 from a missing value.
    EXPECT_EQ(Preferences::getInt("SnowEnabled", -1), 0);
    EXPECT_FALSE(flakes->activeSelf());
    seconds(0.1);
    EXPECT_GT(std::fabs(b->localEulerAngles().y), 1.f) << "the flips overlap, still turning";
    seconds(1);
    // Overlapping flips must still finish facing forward and not stop at an angle in between.
    EXPECT_NEAR(b->localEulerAngles().y, 0.f, 1e-2f);
}

// Renaming happens once, 0.2 s after the start, and numbers from 1: nothing has changed at 0.1 s,
// all three are renamed by 0.25 s, and a child added later keeps its name.
TEST_F(MotionTest, SetChildNameNumbersTheChildrenAfterAFifthOfASecond) {
    Object* parent = Object::create("List");
    for (const char* n : {"a", "b", "c"}) Object::create(n, &parent->transform());
    parent->addComponent<SetChildName>();
    seconds(0.1);
    EXPECT_EQ(parent->transform().child(0)->object().name(), "a");
    seconds(0.15);
    EXPECT_EQ(parent->transform().child(0)->object().name(), "Child_1");
    EXPECT_EQ(parent->transform().child(2)->object().name(), "Child_3");
    Object::create("late", &parent->transform());
    seconds(0.5);
    EXPECT_EQ(parent->transform().child(3)->object().name(), "late");
}

// With ads on, the content takes the given position and scale and the group's top offset becomes
// -110. With ads off, neither is touched.
TEST_F(MotionTest, SetTransformOnStartMovesOnlyWithAds) {
    for (bool adsOff : {true, false}) {
        resetAll();
        SetUp();
        makeAds(adsOff);
        Canvas* canvas = makeCanvas();
        RectTransform* group = makeRect("Group", &canvas->transform());
        Object* content = Object::create("Content");
        Object* holder = staging();
        auto* s = holder->addComponent<SetTransformOnStart>();
        s->content = &content->transform();
        s->contentPosition = {5, 6, 0};
        s->contentScale = {0.5f, 0.5f, 1};
        s->PanelLayoutGroup = &group->object();
        holder->setActive(true);
        frames(1);
        if (adsOff) {
            EXPECT_EQ(content->transform().localPosition(), Vec3(0, 0, 0));
            EXPECT_NE(group->offsetMax().y, -110.f);
        } else {
            EXPECT_EQ(content->transform().localPosition(), Vec3(5, 6, 0));
            EXPECT_EQ(content->transform().localScale(), Vec3(0.5f, 0.5f, 1));
            EXPECT_FLOAT_EQ(group->offsetMax().y, -110.f);
        }
    }
}

}  // namespace

namespace {
// The effect adds two components to its object: the shadow itself, with size 10 and distance 5,
// and a pointer listener that hides it from press to release.
TEST_F(MotionTest, ShadowEffectAddsASoftShadowThatGoesWhilePressed) {
    Object* o = staging();
    o->addComponent<UIShadowEffect>();
    o->setActive(true);
    frames(1);
    auto* s = o->getComponent<SoftShadow>();
    auto* i = o->getComponent<SoftShadowInteractive>();
    ASSERT_TRUE(s && i);
    EXPECT_FLOAT_EQ(s->shadowSize, 10);
    EXPECT_FLOAT_EQ(s->offsetDistance, 5);
    PointerEventData e;
    i->onPointerDown(e);
    EXPECT_TRUE(s->hidden());
    i->onPointerUp(e);
    EXPECT_FALSE(s->hidden());
}
}  // namespace

namespace {
// Points are local to the holder, so its offset of 1 shifts them to x -1, 1 and 1 before
// conversion to pixels. With 600 pixels for 10 units, that is 60 per unit around 400, giving x
// 340, 460 and 460.
TEST_F(MotionTest, TheBackgroundDrawsItsSegmentsInTurnAndCompletesOnce) {
    Camera* cam = makeCamera();
    Object* holder = staging();
    holder->transform().setPosition({1, 0, 0});
    auto* bg = holder->addComponent<BGAnimation>();
    bg->_drawPositions = {{-2, 0, 0}, {0, 0, 0}, {0, 2, 0}};
    bg->_timeTaken = 0.6f;
    Object* paintObj = Object::create("Paint");
    auto* painter = paintObj->addComponent<Painter>();
    painter->initialise(Picture(8, 8, PixelFormat::RGBA8, {255, 255, 255, 255}));
    bg->_paintManagers = {Ref<Painter>(painter)};
    bg->_brushSize = 7;
    int completed = 0;
    bg->OnAnimationComplete.addListener([&] { ++completed; });
    std::vector<Vec2> stamps;
    // The listener is attached before activation so that no stamp can be missed.
    bg->stamped.add([&](Vec2 p) { stamps.push_back(p); });
    holder->setActive(true);
    frames(1);
    const Vec3 s0 = cam->worldToScreenPoint({-1, 0, 0}), s1 = cam->worldToScreenPoint({1, 0, 0}),
               s2 = cam->worldToScreenPoint({1, 2, 0});
    EXPECT_NEAR(bg->_drawPositions[0].x, s0.x, 1e-3f) << "converted with the object's offset";
    // The time is divided by the number of points, not of segments: 0.6 / 3 = 0.2. Two segments
    // therefore finish after 0.4 s, not 0.6 s.
    EXPECT_FLOAT_EQ(bg->_timeTakenPerLine, 0.2f);
    bg->PlayAnimation();
    EXPECT_FALSE(PaintController::instance().inputEnabled()) << "the library's own input stays off";
    EXPECT_FLOAT_EQ(painter->layer().brush().size, 7.f);
    EXPECT_EQ(painter->layer().mode(), PaintMode::Additive);
    frames(1);
    ASSERT_FALSE(stamps.empty()) << "a stamp at the end of the frame";
    EXPECT_NEAR(stamps[0].y, s0.y, 1e-3f);
    seconds(0.2);
    EXPECT_EQ(completed, 0);
    // The second segment runs straight up at the same x, so overrunning the corner by a frame
    // changes only y.
    EXPECT_NEAR(stamps.back().x, s1.x, 2.f) << "the first segment ends at the second point";
    seconds(0.25);
    // About 0.45 s have passed by now, beyond the 0.4 s that both segments take.
    EXPECT_EQ(completed, 1);
    EXPECT_NEAR(bg->_drawPos.y, s2.y, 1e-3f);
    // Waiting on shows that the path neither loops nor reports its end again.
    seconds(0.5);
    EXPECT_EQ(completed, 1) << "once";
    EXPECT_FALSE(painter->inputEnabled()) << "the painter takes input only while stamping";
}
}  // namespace
