/*
 * Checks how the safe-area components reshape a UI panel when parts of an 800 x 600 screen are cut
 * off. The usual path is to build a panel under a staging root, set the screen's safe rectangle,
 * add the component under test, and only then activate the root and run frames before reading the
 * result. One group of components turns the safe rectangle into anchors, which are fractions of
 * the screen. The directional group turns pixel insets into canvas units, so its results depend on
 * the canvas scaler. The remaining tests pin down timing, change detection, logging and degenerate
 * input.
 */
#include <functional>

#include "KitFixture.hpp"
#include "engine/ui/CanvasScaler.hpp"
#include "foundation/safearea/SafeAreas.hpp"

using namespace engine;

namespace {

class SafeAreaTest : public KitTest {
  protected:
    // A 200 x 100 panel at the centre of a canvas with a 400 x 300 reference, matching width.
    RectTransform* panel = nullptr;
    Object* root = nullptr;
    // Does not activate the root, so a test can still add components and set the screen before
    // anything runs. With a match value of 0 only the width sets the scale: 800 px over a
    // reference of 400 gives 2 px per unit. When scaler is false the reference is ignored.
    void build(bool scaler = true, Vec2 reference = {400, 300}) {
        root = staging();
        Canvas* canvas = makeCanvas();
        canvas->object().transform().setParent(&root->transform());
        if (scaler) {
            auto* s = canvas->object().addComponent<CanvasScaler>();
            s->referenceResolution = reference;
            s->matchWidthOrHeight = 0;
        }
        panel = makeRect("Panel", &canvas->transform(), {200, 100});
    }
};

// Pixels cut off at each screen edge. Cases fill it by position, so the order left, lower, right,
// upper matters. Negative values push the rectangle beyond the screen.
struct Insets {
    float left, lower, right, upper;
};
// Converts edge distances to x, y, width and height with y counted from the bottom. For example
// {80, 30, 40, 60} becomes x=80, y=30, w=680, h=510. The 800 and 600 must match the screen size
// the fixture sets up.
Rect SafeRect(Insets i) { return {i.left, i.lower, 800 - i.left - i.right, 600 - i.lower - i.upper}; }

// Expected anchors are safe-rect edges divided by the screen size: left 80 / 800 = 0.1, right (800
// - 40) / 800 = 0.95, lower 30 / 600 = 0.05, upper (600 - 60) / 600 = 0.9. A component that
// handles one axis must leave the other at the panel's centred 0.5.
TEST_F(SafeAreaTest, AnchorMembersFollowTheSafeRectOnTheirAxes) {
    using Yondl::GameUtils::ExtendedSafeArea;
    using Yondl::GameUtils::SafeAreaType;
    struct Case {
        const char* name;
        // A callable rather than a type, because each case adds a different component and some
        // also set its mode before the root is activated.
        std::function<void(Object&)> add;
        Insets insets;
        Vec2 min, max;
    } cases[] = {
        {"SafeArea, no cut-outs",
         [](Object& o) { o.addComponent<SafeArea>(); },
         {0, 0, 0, 0},
         {0, 0},
         {1, 1}},
        {"SafeArea, top notch",
         [](Object& o) { o.addComponent<SafeArea>(); },
         {0, 0, 0, 60},
         {0, 0},
         {1, 0.9f}},
        {"Extended full, left 80",
         [](Object& o) { o.addComponent<ExtendedSafeArea>(); },
         {80, 0, 0, 60},
         {0.1f, 0},
         {1, 0.9f}},
        {"Extended width keeps y",
         [](Object& o) { o.addComponent<ExtendedSafeArea>()->safeAreaType = SafeAreaType::Width; },
         {80, 30, 40, 60},
         {0.1f, 0.5f},
         {0.95f, 0.5f}},
        {"Extended height keeps x",
         [](Object& o) { o.addComponent<ExtendedSafeArea>()->safeAreaType = SafeAreaType::Height; },
         {80, 30, 40, 60},
         {0.5f, 0.05f},
         {0.5f, 0.9f}},
        {"SafeHeightArea",
         [](Object& o) { o.addComponent<SafeHeightArea>(); },
         {80, 30, 40, 60},
         {0.5f, 0.05f},
         {0.5f, 0.9f}},
        {"SafeWidthArea",
         [](Object& o) { o.addComponent<SafeWidthArea>(); },
         {80, 30, 40, 60},
         {0.1f, 0.5f},
         {0.95f, 0.5f}},
        {"rect outside the screen is clamped",
         [](Object& o) { o.addComponent<SafeArea>(); },
         {-100, -50, -100, -50},
         {0, 0},
         {1, 1}},
    };
    for (const auto& c : cases) {
        // All cases share one test body, so the fixture is reset and set up again by hand.
        // Otherwise the previous case's panel and safe area would carry over into the next one.
        resetAll();
        SetUp();
        build();
        Screen::setSafeArea(SafeRect(c.insets));
        c.add(panel->object());
        // Activated after the safe area and the component are in place, so the first frame already
        // sees the final input.
        root->setActive(true);
        frames(1);
        EXPECT_NEAR(panel->anchorMin().x, c.min.x, 1e-4f) << c.name;
        EXPECT_NEAR(panel->anchorMin().y, c.min.y, 1e-4f) << c.name;
        EXPECT_NEAR(panel->anchorMax().x, c.max.x, 1e-4f) << c.name;
        EXPECT_NEAR(panel->anchorMax().y, c.max.y, 1e-4f) << c.name;
    }
}

// Insets are halved by the 2 px per unit scale. In the growing cases a lower inset of 60 px adds
// 30 units, so 100 becomes 130, and a left inset of 50 px adds 25, so 200 becomes 225. Top and
// Bottom grow by the inset of the opposite edge, while Left and Right grow by their own.
TEST_F(SafeAreaTest, DirectionalMembersGrowOrMoveByTheInsetInCanvasUnits) {
    struct Case {
        const char* name;
        bool grow;  // DirectionalSafeArea, else MyDirectionalSafeArea
        SafeSide side;
        Insets insets;
        Vec2 size;   // expected size (grow)
        // An absolute offset from the parent's edge, not a difference. Moving inwards is negative
        // for the upper and right edges and positive for the lower and left ones.
        float edge;  // expected edge offset (move)
    } cases[] = {
        // 800 px over a 400 reference: 2 px per unit.
        {"Top with only an upper notch keeps its height", true, SafeSide::Top, {0, 0, 0, 60}, {200, 100}, 0},
        {"Top grows by the lower inset", true, SafeSide::Top, {0, 60, 0, 0}, {200, 130}, 0},
        {"Bottom grows by the upper inset", true, SafeSide::Bottom, {0, 0, 0, 40}, {200, 120}, 0},
        {"Left", true, SafeSide::Left, {50, 0, 0, 0}, {225, 100}, 0},
        {"Right", true, SafeSide::Right, {0, 0, 30, 0}, {215, 100}, 0},
        {"My Top moves the upper edge by the upper inset", false, SafeSide::Top, {0, 0, 0, 60}, {}, -30},
        {"My Bottom moves the lower edge", false, SafeSide::Bottom, {0, 60, 0, 0}, {}, 30},
        {"My Left", false, SafeSide::Left, {50, 0, 0, 0}, {}, 25},
        {"My Right", false, SafeSide::Right, {0, 0, 30, 0}, {}, -15},
        {"My Top with no cut-outs", false, SafeSide::Top, {0, 0, 0, 0}, {}, 0},
    };
    for (const auto& c : cases) {
        resetAll();
        SetUp();
        build();
        // Stretch the panel so edge offsets are the panel's own.
        panel->setAnchorMin({0, 0});
        panel->setAnchorMax({1, 1});
        // Set after the anchors, since a size delta is measured relative to the anchor rectangle.
        // The growing cases therefore start from the same 200 x 100 as an unstretched panel.
        panel->setSizeDelta({200, 100});
        Screen::setSafeArea(SafeRect(c.insets));
        if (c.grow)
            panel->object().addComponent<DirectionalSafeArea>()->type = c.side;
        else
            panel->object().addComponent<MyDirectionalSafeArea>()->type = c.side;
        root->setActive(true);
        frames(1);
        if (c.grow) {
            EXPECT_NEAR(panel->sizeDelta().x, c.size.x, 1e-3f) << c.name;
            EXPECT_NEAR(panel->sizeDelta().y, c.size.y, 1e-3f) << c.name;
        } else {
            float got = 0;
            // offsetMax holds the right and upper edges, offsetMin the left and lower ones, so the
            // side decides both the corner and the axis to read.
            switch (c.side) {
                case SafeSide::Top:
                    got = panel->offsetMax().y;
                    break;
                case SafeSide::Bottom:
                    got = panel->offsetMin().y;
                    break;
                case SafeSide::Left:
                    got = panel->offsetMin().x;
                    break;
                case SafeSide::Right:
                    got = panel->offsetMax().x;
                    break;
            }
            EXPECT_NEAR(got, c.edge, 1e-3f) << c.name;
        }
    }
}

// The second inset of 20 px must give 100 + 10 = 110. Adding it to the already grown 130 would
// give 140, so the component has to work from its original size.
TEST_F(SafeAreaTest, RepeatedChangesDoNotAccumulateAndApplyTheNextFrame) {
    build();
    Screen::setSafeArea(SafeRect({0, 60, 0, 0}));
    auto* d = panel->object().addComponent<DirectionalSafeArea>();
    d->type = SafeSide::Top;
    root->setActive(true);
    frames(1);
    EXPECT_NEAR(panel->sizeDelta().y, 130, 1e-3f);
    Screen::setSafeArea(SafeRect({0, 20, 0, 0}));
    frames(1);
    EXPECT_NEAR(panel->sizeDelta().y, 110, 1e-3f) << "from the size on creation, not the last one";
}

TEST_F(SafeAreaTest, WithoutAScalerTheDirectionalMembersUseUnitsAsPixelsAndWarn) {
    // The two references stand for two situations. (0, 0) builds a scaler whose reference is zero,
    // while (-1, -1) fails the x == 0 test below and builds no scaler at all. Both must fall back
    // to one unit per pixel, giving 100 + 60 = 160.
    for (Vec2 reference : {Vec2(0, 0), Vec2(-1, -1)}) {
        resetAll();
        SetUp();
        log::Capture logs;
        build(reference.x == 0, reference);
        Screen::setSafeArea(SafeRect({0, 60, 0, 0}));
        panel->object().addComponent<DirectionalSafeArea>()->type = SafeSide::Top;
        root->setActive(true);
        frames(1);
        EXPECT_NEAR(panel->sizeDelta().y, 160, 1e-3f);
        EXPECT_TRUE(logs.contains(LogLevel::Warning, "Panel"));
    }
}

TEST_F(SafeAreaTest, AZeroSafeAreaOnTheFirstFrameIsNotApplied) {
    build();
    Screen::setSafeArea({0, 0, 0, 0});
    // Anchors that differ from both the default centre and the full screen, so any write by the
    // component would show up.
    panel->setAnchorMin({0.25f, 0.25f});
    panel->setAnchorMax({0.75f, 0.75f});
    log::Capture logs;
    panel->object().addComponent<SafeArea>();
    root->setActive(true);
    frames(1);
    EXPECT_EQ(panel->anchorMin(), Vec2(0.25f, 0.25f));
    EXPECT_FALSE(logs.contains("New safe area applied"));
}

TEST_F(SafeAreaTest, ChangesApplyOnceWithALogLineAndUnchangedFramesWriteNothing) {
    build();
    Screen::setSafeArea(SafeRect({0, 0, 0, 60}));
    log::Capture logs;
    auto* s = panel->object().addComponent<SafeArea>();
    std::vector<Rect> raised;
    // Subscribed before activation so that the event raised for the initial safe area is recorded
    // too.
    s->OnSafeAreaChanged.addListener([&](Rect r) { raised.push_back(r); });
    root->setActive(true);
    frames(1);
    EXPECT_TRUE(
        logs.contains(LogLevel::Info,
                      "New safe area applied to Panel: x=0, y=0, w=800, h=540 on full extents w=800, h=600"));
    panel->setAnchorMin({0.3f, 0.3f});  // moved by hand: an unchanged safe area leaves it
    frames(2);
    EXPECT_EQ(panel->anchorMin(), Vec2(0.3f, 0.3f));
    // A real change overwrites both anchors, including the minimum that was moved by hand above.
    Screen::setSafeArea(SafeRect({0, 0, 0, 0}));
    frames(1);
    EXPECT_EQ(panel->anchorMin(), Vec2(0, 0));
    EXPECT_EQ(panel->anchorMax(), Vec2(1, 1));
    // Stops the test on a wrong count, because the next lines index into the list.
    ASSERT_EQ(raised.size(), 2u) << "once on creation, once on the change";
    EXPECT_EQ(raised[0], SafeRect({0, 0, 0, 60}));
    EXPECT_EQ(raised[1], SafeRect({0, 0, 0, 0}));
}

TEST_F(SafeAreaTest, ScreenSafeAreaKeepsItsFirstAnchors) {
    build();
    Screen::setSafeArea(SafeRect({0, 0, 0, 60}));
    panel->object().addComponent<ScreenSafeArea>();
    root->setActive(true);
    frames(1);
    // Following this rectangle would give a left anchor of 0.1 and an upper anchor of 1. The
    // checks expect the values from the first one, 0 and 0.9.
    Screen::setSafeArea(SafeRect({80, 0, 0, 0}));
    frames(2);
    EXPECT_NEAR(panel->anchorMax().y, 0.9f, 1e-4f);
    EXPECT_NEAR(panel->anchorMin().x, 0.f, 1e-4f);
}

// The rectangle never changes here, yet each frame must report. The margin is the raw 45 px, not
// the 22.5 canvas units the scaler would make of it.
TEST_F(SafeAreaTest, SafeWidthAreaReportsTheLowerInsetEveryFrame) {
    build();
    Screen::setSafeArea(SafeRect({80, 45, 0, 0}));
    auto* w = panel->object().addComponent<SafeWidthArea>();
    std::vector<float> reported;
    w->OnBottomMarginChanged.addListener([&](float m) { reported.push_back(m); });
    root->setActive(true);
    frames(3);
    ASSERT_GE(reported.size(), 3u);
    for (float m : reported) EXPECT_FLOAT_EQ(m, 45.f);
}

TEST_F(SafeAreaTest, ExtendedSafeAreaWithoutARectLogsOnceAndDoesNothing) {
    log::Capture logs;
    // Used without makeRect, so the component finds no RectTransform. Three frames run to show
    // that the error is not repeated.
    Object* o = staging();
    o->addComponent<Yondl::GameUtils::ExtendedSafeArea>();
    o->setActive(true);
    Screen::setSafeArea(SafeRect({0, 0, 0, 60}));
    frames(3);
    EXPECT_EQ(logs.count(LogLevel::Error), 1);
    EXPECT_TRUE(logs.contains(LogLevel::Error, "RectTransform component is missing."));
}

TEST_F(SafeAreaTest, ATinyScreenKeepsTheAnchorsInsideIt) {
    build();
    // On a one-pixel screen this rectangle lies wholly outside, and a plain division would give
    // anchors of 10 and more. They have to be clamped to the range 0 to 1.
    Screen::setSafeArea({10, 10, 100, 100});
    Screen::setSize(0, 0);  // the screen keeps at least one pixel
    panel->object().addComponent<SafeArea>();
    root->setActive(true);
    frames(1);
    for (Vec2 a : {panel->anchorMin(), panel->anchorMax()}) {
        EXPECT_GE(a.x, 0.f);
        EXPECT_LE(a.x, 1.f);
        EXPECT_GE(a.y, 0.f);
        EXPECT_LE(a.y, 1.f);
    }
}

}  // namespace
