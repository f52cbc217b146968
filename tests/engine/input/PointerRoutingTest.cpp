// Pointer routing driven by injected touches through the 2D ray caster and a stand-in UI caster.
#include <gtest/gtest.h>

#include "engine/input/EventTrigger.hpp"
#include "engine/physics2d/Physics2D.hpp"
#include "tests/engine/input/InputFixture.hpp"

using namespace engine;
using namespace testinput;

namespace {

// Plays scripted touches and mouse input against small scenes and compares what the handlers
// logged with an expected string. When a frame runs, queued input reaches both polling and the
// event system, which takes the topmost hit from the casters and climbs from it to the nearest
// ancestor with a matching handler. The recorders append to one shared log that the fixture
// empties before each test, so the strings check the order of events as well as their targets.
// Table-driven tests cover routing and hit order; the others build their own scene.
struct Step {
    char op;  // 'D' down, 'M' move, 'U' up
    Vec2 at;  // screen pixels
};

struct RoutingCase {
    // Used as the suffix of the generated test's name, so it must be unique in its table and free
    // of spaces and punctuation.
    const char* name;
    std::vector<Step> steps;
    // The whole log in call order, as "kind:object" entries with single spaces, the form joined()
    // returns.
    const char* expected;
};

// Screen points of the scene below.
const Vec2 kA{300, 500}, kB{700, 500}, kD{500, 800}, kItem{500, 200}, kPChild{300, 200};

class PointerRouting : public InputTest, public ::testing::WithParamInterface<RoutingCase> {
  protected:
    // An object logs only the kinds it has a recorder for, so a missing entry in an expected
    // string may just mean no recorder. D has no HoverLog, for instance, and its cases show no
    // enter or exit.
    void buildScene() {
        for (auto [name, at] : {std::pair{"A", Vec2(-2, 0)}, std::pair{"B", Vec2(2, 0)}}) {
            Object* o = box(name, at);
            o->addComponent<PressLog>();
            o->addComponent<ClickLog>();
            o->addComponent<HoverLog>();
        }
        // D handles both presses and drags, so the pressed object and the drag target are the
        // same. The Item inside Scroll is the opposite case.
        Object* d = box("D", {0, 3});
        d->addComponent<PressLog>();
        d->addComponent<ClickLog>();
        d->addComponent<DragLog>();
        // A scroll view: drags go to it, presses and clicks to the item inside.
        Object* scroll = Object::create("Scroll");
        scroll->addComponent<DragLog>();
        scroll->addComponent<HoverLog>();
        // Scroll has no collider of its own; it is reached only by climbing from Item.
        Object* item = box("Item", {0, -3}, {1, 1}, &scroll->transform());
        item->addComponent<PressLog>();
        item->addComponent<ClickLog>();
        item->addComponent<HoverLog>();
        // A click handler on the parent of a plain collider.
        Object* p = Object::create("P");
        p->addComponent<ClickLog>();
        // PChild has no handlers, so its click has to be found on P.
        box("PChild", {-2, -3}, {1, 1}, &p->transform());
    }
};

TEST_P(PointerRouting, SendsEventsToTheRightObjects) {
    buildScene();
    frames(1);
    for (const Step& s : GetParam().steps) {
        if (s.op == 'D')
            input::touchDown(s.at);
        else if (s.op == 'M')
            input::touchMove(s.at);
        else
            input::touchUp(s.at);
        // One frame per step keeps the moves apart; a drag event is expected for each move past
        // the threshold.
        frames(1);
    }
    // Leaves time for whatever follows the release, such as the exit, before the log is compared.
    frames(2);
    EXPECT_EQ(joined(), GetParam().expected);
}

// The drag threshold is 10 px and must be exceeded: a move of 10 gives only init, while 11 gives
// begin and the first drag in the same step. If the drag target is the pressed object, as with D,
// the release still clicks, in the order up, click, end. If an ancestor takes the drag, as Scroll
// does from Item, the pressed object gets its up at once, between begin and the first drag, and no
// click follows. Enter runs from parent to child and exit from child to parent.
INSTANTIATE_TEST_SUITE_P(
    Table, PointerRouting,
    ::testing::Values(
        RoutingCase{"TapClicks", {{'D', kA}, {'U', kA}}, "enter:A down:A up:A click:A exit:A"},
        RoutingCase{"ReleaseElsewhereUpsThePressedObjectWithoutClick",
                    {{'D', kA}, {'M', kB}, {'U', kB}},
                    "enter:A down:A exit:A enter:B up:A exit:B"},
        RoutingCase{"LeaveAndComeBackStillClicks",
                    {{'D', kA}, {'M', kB}, {'M', kA}, {'U', kA}},
                    "enter:A down:A exit:A enter:B exit:B enter:A up:A click:A exit:A"},
        RoutingCase{"MoveOfExactlyTheThresholdIsNoDrag",
                    {{'D', kD}, {'M', kD + Vec2(10, 0)}, {'U', kD + Vec2(10, 0)}},
                    "down:D init:D up:D click:D"},
        RoutingCase{"DragOnThePressedObjectKeepsItsClick",
                    {{'D', kD}, {'M', kD + Vec2(11, 0)}, {'M', kD + Vec2(30, 0)}, {'U', kD + Vec2(30, 0)}},
                    "down:D init:D begin:D drag:D drag:D up:D click:D end:D"},
        RoutingCase{
            "DragTakenByAnAncestorCancelsTheClick",
            {{'D', kItem}, {'M', kItem + Vec2(0, 20)}, {'U', kItem + Vec2(0, 20)}},
            "enter:Scroll enter:Item down:Item init:Scroll begin:Scroll up:Item drag:Scroll end:Scroll "
            "exit:Item exit:Scroll"},
        RoutingCase{"NearestClickHandlerUpTheHierarchy", {{'D', kPChild}, {'U', kPChild}}, "click:P"},
        RoutingCase{"NothingUnderThePointer", {{'D', {900, 900}}, {'U', {900, 900}}}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, UIHitsComeFirstAndBlockTheWorld) {
    Object* world = box("World", {0, 0}, {4, 4});
    world->addComponent<ClickLog>();
    Object* canvas = Object::create("Canvas");
    auto* ui = canvas->addComponent<FakeUICaster>();
    Object* button = Object::create("Button", &canvas->transform());
    button->addComponent<ClickLog>();
    // The button covers 450 to 550 px and the world box 300 to 700, so a tap at 500 is over both
    // and one at 360 only over the world.
    ui->targets.push_back({button, Rect{450, 450, 100, 100}});
    input::tap({500, 500});
    frames(3);
    input::tap({360, 360});  // outside the button, still on the world collider
    frames(3);
    EXPECT_EQ(joined(), "click:Button click:World");
    // The last touch was over the world and has ended, so finger 0 no longer counts as over the
    // UI.
    EXPECT_FALSE(EventSystem::get().isPointerOverUI(0));
}

TEST_F(InputTest, FullScreenBlockerStopsUIAndWorldButNotPolling) {
    Object* world = box("World", {0, 0}, {4, 4});
    world->addComponent<ClickLog>();
    Object* canvas = Object::create("Canvas");
    auto* ui = canvas->addComponent<FakeUICaster>();
    Object* button = Object::create("Button", &canvas->transform());
    button->addComponent<ClickLog>();
    // The blocker has no handler and neither does Canvas above it. An event landing on it finds no
    // taker and must not fall through to the button or the world box.
    Object* blocker = Object::create("Blocker", &canvas->transform());
    ui->targets.push_back({button, Rect{450, 450, 100, 100}});
    ui->targets.push_back({blocker, Rect{0, 0, 1000, 1000}});  // drawn last: on top
    input::touchDown({500, 500});
    frames(1);
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_TRUE(Input::pointerDown());
    EXPECT_TRUE(EventSystem::get().isPointerOverUI(0));
    // The hit is recorded as the blocker itself even though nothing on it answers.
    EXPECT_EQ(EventSystem::get().pointerData(0)->pointerCurrentRaycast.gameObject(), blocker);
    input::touchUp({500, 500});
    frames(2);
    EXPECT_EQ(joined(), "");
    // Without the blocker the button answers again.
    blocker->setActive(false);
    input::tap({500, 500});
    frames(3);
    EXPECT_EQ(joined(), "click:Button");
}

TEST_F(InputTest, GlobalBlockSwitchStopsEventsButNotPolling) {
    box("A", {0, 0})->addComponent<ClickLog>();
    EventSystem::get().setInputBlocked(true);
    input::touchDown(px({0, 0}));
    frames(1);
    // A touch also reads as mouse button 0 when polled, and the block does not hide it.
    EXPECT_TRUE(Input::getMouseButtonDown(0));
    // Released while still blocked, so that no half-finished press is left when the switch goes
    // off.
    input::touchUp(px({0, 0}));
    frames(2);
    EXPECT_EQ(joined(), "");
    EventSystem::get().setInputBlocked(false);
    input::tap(px({0, 0}));
    frames(3);
    EXPECT_EQ(joined(), "click:A");
}

struct SortCase {
    const char* name;
    // The names follow creation order, not the expected winner: most rows have "Lower" winning.
    SortingKey lower, upper;  // "Lower" is created first
    // The camera sits at z -10 looking towards the origin, so the smaller z is nearer.
    float lowerZ, upperZ;
    const char* winner;
};

class HitOrder : public InputTest, public ::testing::WithParamInterface<SortCase> {};

TEST_P(HitOrder, TopmostSpriteTakesTheTap) {
    const SortCase& c = GetParam();
    Object* lower = box("Lower", {0, 0}, {2, 2});
    // box() places objects at z 0, so the position is set again to bring in the row's depth.
    lower->transform().setPosition({0, 0, c.lowerZ});
    lower->addComponent<Sorting>()->key = c.lower;
    lower->addComponent<ClickLog>();
    Object* upper = box("Upper", {0.5f, 0}, {2, 2});
    upper->transform().setPosition({0.5f, 0, c.upperZ});
    upper->addComponent<Sorting>()->key = c.upper;
    upper->addComponent<ClickLog>();
    // Lower spans x -1 to 1 and Upper -0.5 to 1.5, so 0.2 lies inside both and only the ordering
    // decides.
    input::tap(px({0.2f, 0}));
    frames(3);
    EXPECT_EQ(joined(), std::string("click:") + c.winner);
}

// The rows go down the comparison in order: layer, order in layer, depth, then creation. Layer 3
// with order 0 beats layer 1 with order 50, so order counts only within a layer. The first three
// rows expect the older object, so the newest-wins rule cannot make them pass by accident.
INSTANTIATE_TEST_SUITE_P(Table, HitOrder,
                         ::testing::Values(SortCase{"HigherSortingLayerWins", {3, 0}, {1, 50}, 0, 0, "Lower"},
                                           SortCase{"HigherOrderInLayerWins", {1, 5}, {1, 2}, 0, 0, "Lower"},
                                           SortCase{"NearerToTheCameraWins", {1, 1}, {1, 1}, -1, 0, "Lower"},
                                           SortCase{
                                               "NewerColliderBreaksTies", {1, 1}, {1, 1}, 0, 0, "Upper"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, DisabledCollidersInactiveObjectsAndDisabledHandlersGetNothing) {
    Object* under = box("Under", {0, 0}, {2, 2});
    under->addComponent<ClickLog>();
    Object* top = box("Top", {0, 0}, {2, 2});
    top->addComponent<Sorting>()->key = {5, 0};
    top->addComponent<ClickLog>();
    // With its collider off, Top is not hit at all, so the tap reaches Under despite Top's higher
    // layer.
    top->getComponent<BoxCollider2D>()->setEnabled(false);
    input::tap(px({0, 0}));
    frames(3);
    EXPECT_EQ(joined(), "click:Under");
    events().clear();
    // A disabled handler makes the hit object handler-less; the event climbs to nothing.
    top->getComponent<BoxCollider2D>()->setEnabled(true);
    // Unlike a disabled collider, a disabled handler leaves Top as the hit, and it still covers
    // Under.
    top->getComponent<ClickLog>()->setEnabled(false);
    input::tap(px({0, 0}));
    frames(3);
    EXPECT_EQ(joined(), "");
    top->setActive(false);
    input::tap(px({0, 0}));
    frames(3);
    EXPECT_EQ(joined(), "click:Under");
}

TEST_F(InputTest, RingShapedColliderLetsTapsThroughToTheRegionInside) {
    // A square ring (outer and inner path, even-odd) drawn above a small inner region.
    Object* ring = Object::create("Ring");
    auto* poly = ring->addComponent<PolygonCollider2D>();
    // The origin lies inside both paths, an even count, and so counts as outside the ring. The
    // point at x 1.5 lies inside the outer path only and hits.
    poly->setPaths({{{-2, -2}, {2, -2}, {2, 2}, {-2, 2}}, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}});
    ring->addComponent<Sorting>()->key = {2, 0};
    ring->addComponent<ClickLog>();
    // Inner fills the hole exactly, from -1 to 1, and has no sorting key, so it gets the tap only
    // if the ring lets it through.
    Object* inner = box("Inner", {0, 0}, {2, 2});
    inner->addComponent<ClickLog>();
    input::tap(px({0, 0}));
    frames(3);
    input::tap(px({1.5f, 0}));
    frames(3);
    EXPECT_EQ(joined(), "click:Inner click:Ring");
}

TEST_F(InputTest, SpriteOutlineWithAHoleTestsEvenOdd) {
    // 8x8 alpha: an opaque frame two texels wide around a transparent 4x4 centre.
    std::vector<uint8_t> a(64, 255);
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x) a[static_cast<size_t>(y * 8 + x)] = 0;
    Object* ring = Object::create("Ring");
    auto* poly = ring->addComponent<PolygonCollider2D>();
    // At 2 texels per unit with the origin at texel (4, 4), the sprite spans -2 to 2 and the hole
    // -1 to 1. So -1.5 is in the frame, 0 in the hole and 2.5 outside.
    poly->setPathsFromAlpha(a.data(), 8, 8, 8, 2.f, {4, 4});
    // One path for the outer edge and one for the hole.
    EXPECT_EQ(poly->pathCount(), 2);
    EXPECT_TRUE(poly->overlapPoint({-1.5f, 0}));
    EXPECT_FALSE(poly->overlapPoint({0, 0}));
    EXPECT_FALSE(poly->overlapPoint({2.5f, 0}));
}

TEST_F(InputTest, DownAndUpInOneFrameStillClickOnce) {
    box("A", {0, 0})->addComponent<ClickLog>();
    // Both are queued before a frame runs, yet press and release must show up in separate frames,
    // so that code polling once per frame does not miss a quick tap.
    input::touchDown(px({0, 0}));
    input::touchUp(px({0, 0}));
    frames(1);
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
    frames(1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    frames(1);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(joined(), "click:A");
}

TEST_F(InputTest, EventTriggerAddedAtRunTimeRaisesItsEntries) {
    Object* a = box("A", {0, 0});
    auto* trig = a->addComponent<EventTrigger>();
    std::vector<std::string> seen;
    trig->addListener(EventTriggerType::PointerDown,
                      [&](PointerEventData& e) { seen.push_back("down " + std::to_string(e.pointerId)); });
    // The handle is kept because removeListener needs it to take off this one entry.
    auto h = trig->addListener(EventTriggerType::PointerClick, [&](PointerEventData& e) {
        seen.push_back("click " + (e.pressObject() ? e.pressObject()->name() : std::string("?")));
    });
    input::tap(px({0, 0}));
    frames(3);
    // Only the click entry goes, so the second tap adds just another "down 0".
    trig->removeListener(EventTriggerType::PointerClick, h);
    input::tap(px({0, 0}));
    frames(3);
    EXPECT_EQ(seen, (std::vector<std::string>{"down 0", "click A", "down 0"}));
}

TEST_F(InputTest, DropGoesToTheHandlerUnderThePointer) {
    Object* d = box("D", {-2, 0});
    d->addComponent<DragLog>();
    Object* target = box("Target", {2, 0});
    target->addComponent<DropLog>();
    // Four moves of 100 px each. The first passes the threshold and gives both begin and a drag,
    // hence four drags in the log. D stays where it is, as its recorder only logs, and the drop
    // reaches Target before D gets its end.
    input::drag(px({-2, 0}), px({2, 0}), 4);
    frames(8);
    EXPECT_EQ(joined(), "init:D begin:D drag:D drag:D drag:D drag:D drop:Target end:D");
}

TEST_F(InputTest, MultitouchOffReportsOnlyTheFirstFinger) {
    box("A", {-2, 0})->addComponent<ClickLog>();
    box("B", {2, 0})->addComponent<ClickLog>();
    Input::setMultiTouchEnabled(false);
    input::touchDown(px({-2, 0}), 0);
    frames(1);
    input::touchDown(px({2, 0}), 1);
    frames(1);
    EXPECT_EQ(Input::touchCount(), 1);
    // Finger 1 went down while multitouch was off, so its release must not click B either.
    input::touchUp(px({2, 0}), 1);
    input::touchUp(px({-2, 0}), 0);
    frames(3);
    EXPECT_EQ(joined(), "click:A");
    // The switch is global: turning it back on restores the usual state and lets the last check
    // see two fingers.
    Input::setMultiTouchEnabled(true);
    input::touchDown(px({-2, 0}), 0);
    input::touchDown(px({2, 0}), 1);
    frames(1);
    EXPECT_EQ(Input::touchCount(), 2);
}

TEST_F(InputTest, DesktopMouseIsAlsoTouchZeroAndClicksOnce) {
    Input::setProfile(InputProfile::Desktop);
    box("A", {0, 0})->addComponent<ClickLog>();
    input::onMouseButton(500, 500, 0, true);
    frames(1);
    EXPECT_FALSE(Input::isMobile());
    // ASSERT stops the test here if there is no touch, since the lines below read touch 0.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).fingerId, 0);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::getMouseButtonDown(0));
    // 20 px is past the drag threshold, but A has no drag handler, so the release still clicks.
    input::onMouseMove(520, 500);
    frames(1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::getTouch(0).deltaPosition, Vec2(20, 0));
    input::onMouseButton(520, 500, 0, false);
    frames(1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::getMouseButtonUp(0));
    frames(1);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(joined(), "click:A");
    // Polling reports the mouse as finger 0, while the event system keeps its data under pointer
    // id -1.
    EXPECT_NE(EventSystem::get().pointerData(-1), nullptr);
}

TEST_F(InputTest, TapAtANamedObjectUsesItsScreenPoint) {
    Object* a = box("Target", {1.5f, -2});
    a->addComponent<ClickLog>();
    // The target sits at world (1.5, -2), which is pixel (650, 300); the click shows that the tap
    // landed there.
    EXPECT_TRUE(input::tapObject("Target"));
    frames(3);
    EXPECT_EQ(joined(), "click:Target");
    log::Capture cap;
    EXPECT_FALSE(input::tapObject("Missing"));
    // Guards the back() call below, which must not run on an empty list.
    ASSERT_FALSE(cap.lines().empty());
    EXPECT_NE(cap.lines().back().text.find("Missing"), std::string::npos);
}

}  // namespace

#include "engine/render/SortingGroup.hpp"
#include "engine/render/SpriteRenderer.hpp"

namespace {
TEST_F(InputTest, SpriteRenderersAndSortingGroupsOrderHits) {
    Object* a = box("A", {0, 0}, {2, 2});
    // Foreground sorts above Midground. B is the newer collider, so A can win the first tap only
    // through its layer.
    a->addComponent<SpriteRenderer>()->sortingLayerName = "Foreground";
    a->addComponent<ClickLog>();
    Object* b = box("B", {0, 0}, {2, 2});
    b->addComponent<SpriteRenderer>()->sortingLayerName = "Midground";
    b->addComponent<ClickLog>();
    input::tap(px({0, 0}));
    frames(3);
    // A group above B lifts it over A.
    Object* group = Object::create("Group");
    group->addComponent<SortingGroup>()->sortingLayerName = "Selection";
    // B keeps its own Midground layer, but as a child of the group it is now sorted by the group's
    // Selection layer, which is above Foreground.
    b->transform().setParent(&group->transform());
    input::tap(px({0, 0}));
    frames(3);
    EXPECT_EQ(joined(), "click:A click:B");
}
}  // namespace

namespace {
// Logs only the sign of the vertical scroll, so the tests do not depend on its size.
class ScrollLog : public Log, public IScrollHandler {
  public:
    void onScroll(PointerEventData& e) override { add(e.scrollDelta.y > 0 ? "scroll+" : "scroll-"); }
};

TEST_F(InputTest, DesktopMouseHoversAndScrollsWithoutPressing) {
    Input::setProfile(InputProfile::Desktop);
    Object* list = Object::create("List");
    list->addComponent<ScrollLog>();
    Object* a = box("A", {0, 0}, {1, 1}, &list->transform());
    a->addComponent<HoverLog>();
    input::onMouseMove(500, 500);
    frames(1);
    // The wheel needs no press: it goes to whatever the mouse hovers over. A has no scroll
    // handler, so the event climbs to List.
    input::onMouseWheel(0, 1);
    frames(1);
    input::onMouseMove(900, 900);
    frames(1);
    EXPECT_EQ(joined(), "enter:A scroll+:List exit:A");
}

TEST_F(InputTest, DestroyingThePressedObjectMidPressIsHarmless) {
    Object* a = box("A", {0, 0});
    a->addComponent<PressLog>();
    a->addComponent<ClickLog>();
    a->addComponent<HoverLog>();
    input::touchDown(px({0, 0}));
    frames(1);
    // The event system has already recorded A as pressed. After this the release must find no
    // target, so neither up, click nor exit is logged.
    destroy(a);
    input::touchUp(px({0, 0}));
    frames(2);
    EXPECT_EQ(joined(), "enter:A down:A");
}
}  // namespace

#include "engine/image/Picture.hpp"
#include "engine/render/Sprite.hpp"

namespace {
TEST_F(InputTest, RegionShapedFromARingSpriteLetsTheInnerRegionTakeTheTap) {
    // 100x100 sprite at 100 px per unit: an opaque ring 20 px wide around a transparent 60x60 centre.
    Picture pic(100, 100, PixelFormat::RGBA8, {255, 255, 255, 255});
    // The cleared square runs from 20 to 79, which in world units leaves a hole from -0.3 to 0.3
    // in a sprite spanning -0.5 to 0.5.
    for (int y = 20; y < 80; ++y)
        for (int x = 20; x < 80; ++x) pic.setPixel(x, y, {0, 0, 0, 0});
    auto sprite = Sprite::create(Texture::create(pic, "ring"), Rect{0, 0, 100, 100});
    ASSERT_TRUE(sprite);
    Object* ring = Object::create("Ring");
    auto* sr = ring->addComponent<SpriteRenderer>();
    sr->sprite = AssetRef<Sprite>(sprite);
    sr->sortingOrder = 10;
    auto* poly = ring->addComponent<PolygonCollider2D>();
    // Takes the outline from the renderer on the same object, so the sprite has to be assigned
    // first.
    ASSERT_TRUE(poly->shapeFromSpriteRenderer());
    EXPECT_EQ(poly->pathCount(), 2);
    ring->addComponent<ClickLog>();
    // The same size as the hole, and below the ring, which has sorting order 10.
    Object* inner = box("Inner", {0, 0}, {0.6f, 0.6f});
    inner->addComponent<ClickLog>();
    input::tap(px({0, 0}));
    frames(3);
    // 0.4 lies between the hole's edge at 0.3 and the sprite's edge at 0.5, so it hits the ring.
    input::tap(px({0.4f, 0}));
    frames(3);
    input::tap(px({0.6f, 0}));  // outside the sprite
    frames(3);
    EXPECT_EQ(joined(), "click:Inner click:Ring");
}
}  // namespace
