// Gestures, the joystick and plain polling, driven by injected input.
#include <gtest/gtest.h>

#include "engine/input/Gestures.hpp"
#include "engine/input/Joystick.hpp"
#include "tests/engine/input/InputFixture.hpp"

using namespace engine;
using namespace testinput;

namespace {

// Queues touches and keys, steps the engine frame by frame, and checks what the gesture
// components, the joystick and the polling calls report. The fixture's screen shows 100 px per
// unit, so px() turns world points into touch positions. Injected input is seen only once frames()
// runs, which is why expectations follow a frame step. A drag of n moves takes n + 2 frames, one
// for the press and one for the release, and the counts after drag() leave one spare.
class GesturesTest : public InputTest {};

TEST_F(GesturesTest, TapSelectsDragDoesNotAndEmptyTapDeselects) {
    Object* a = box("A", {-2, 0});
    auto* sa = a->addComponent<gestures::Selectable>();
    Object* b = box("B", {2, 0});
    auto* sb = b->addComponent<gestures::Selectable>();
    int selA = 0, deselA = 0;
    sa->selected.add([&] { ++selA; });
    sa->deselected.add([&] { ++deselA; });
    input::tap(px({-2, 0}));
    frames(3);
    EXPECT_TRUE(sa->isSelected());
    // Single selection: selecting B drops A.
    input::tap(px({2, 0}));
    frames(3);
    EXPECT_FALSE(sa->isSelected());
    EXPECT_TRUE(sb->isSelected());
    // A press moved past the threshold and back over B is not a tap.
    sb->deselect();
    // The release at x 730 is still inside B's box, which spans 650 to 750, so only the distance
    // moved can keep B unselected.
    input::drag(px({2, 0}), px({2, 0}) + Vec2(30, 0), 2);
    frames(5);
    EXPECT_FALSE(sb->isSelected());
    // Selected again by hand, so that the tap on empty space has something to drop.
    sb->select();
    input::tap(px({0, 4}));  // empty space
    frames(3);
    EXPECT_FALSE(sb->isSelected());
    // A was selected by the first tap and dropped when B took over. Checked here because the
    // select() below would raise the count again.
    EXPECT_EQ(selA, 1);
    EXPECT_EQ(deselA, 1);
    gestures::Selectable::setMaxSelected(2);
    sa->select();
    sb->select();
    EXPECT_EQ(gestures::Selectable::current().size(), 2u);
    // The tear-down's destroy deselects A after the counters are gone.
    sa->deselected.clear();
}

TEST_F(GesturesTest, DragTransformerFollowsTheFingerInWorldUnitsKeepingZ) {
    Object* a = box("A", {0, 0});
    a->transform().setPosition({0, 0, 3});
    a->addComponent<gestures::DragTransformer>();
    auto* c = a->addComponent<gestures::BoxConstraint>();
    c->size = {4, 4};
    // A finger path of 100 px by 50 px must move A by the full 1 by 0.5 units, including the first
    // step that starts the drag. The target lies inside the constraint's range of -2 to 2.
    input::drag(px({0, 0}), px({1, 0.5f}), 4);
    frames(7);
    EXPECT_NEAR(a->transform().position().x, 1.f, 1e-3f);
    EXPECT_NEAR(a->transform().position().y, 0.5f, 1e-3f);
    EXPECT_NEAR(a->transform().position().z, 3.f, 1e-5f);
    // The box constraint clamps after the move.
    input::drag(px({1, 0.5f}), px({4, 0.5f}), 3);
    frames(6);
    EXPECT_NEAR(a->transform().position().x, 2.f, 1e-3f);
}

TEST_F(GesturesTest, PinchScalesByFingerDistanceWithinLimits) {
    Object* a = box("A", {0, 0});
    auto* p = a->addComponent<gestures::PinchScaleTransformer>();
    p->maxScale = 1.5f;
    // Both fingers land outside A's box, 450 to 550 px, so the pinch must work without touching
    // the collider.
    input::touchDown({400, 500}, 0);
    input::touchDown({600, 500}, 1);
    frames(1);
    input::touchMove({350, 500}, 0);
    input::touchMove({650, 500}, 1);  // distance 200 -> 300
    frames(1);
    EXPECT_NEAR(a->transform().localScale().x, 1.5f, 1e-4f);
    input::touchMove({300, 500}, 0);
    // The distance is now 400, twice the starting 200, but maxScale holds the result at 1.5.
    input::touchMove({700, 500}, 1);
    frames(1);
    EXPECT_NEAR(a->transform().localScale().x, 1.5f, 1e-4f);  // clamped
    input::touchMove({450, 500}, 0);
    // The expected 0.5 is 100 over the starting 200. Scaling the clamped 1.5 by 100/400 would give
    // 0.375, so the limit must not become the new base.
    input::touchMove({550, 500}, 1);  // 400 -> 100
    frames(1);
    EXPECT_NEAR(a->transform().localScale().x, 0.5f, 1e-4f);
}

TEST_F(GesturesTest, JoystickFollowsWithinItsRadiusAndRecentres) {
    Object* canvas = Object::create("Canvas");
    auto* ui = canvas->addComponent<FakeUICaster>();
    Object* area = Object::create("Area", &canvas->transform());
    Object* knob = Object::create("Handle", &area->transform());
    auto* j = area->addComponent<Joystick>();
    j->handle = &knob->transform();
    j->radius = 100;
    j->handleRange = 50;
    ui->targets.push_back({area, Rect{0, 0, 400, 400}});
    // The resolver is shared outside this test, so it is put back at the end. The checks use
    // EXPECT, which carries on after a failure and still reaches that restore.
    auto previous = input::uiScreenPointResolver();
    input::setUIScreenPointResolver([](const Object& o, Vec2& out) {
        if (o.name() != "Area") return false;
        out = {200, 200};
        return true;
    });
    EXPECT_EQ(Joystick::current(), j);
    input::touchDown({200, 200});
    frames(1);
    EXPECT_TRUE(j->isHeld());
    // 3 px over the radius of 100 gives 0.03.
    input::touchMove({203, 200});  // inside the drag threshold: still followed
    frames(1);
    EXPECT_NEAR(j->horizontal(), 0.03f, 1e-4f);
    // 300 px from the centre and outside the caster's rect: the stick stays held, its vector is
    // cut to length 1, and the knob stops at handleRange.
    input::touchMove({500, 200});
    frames(1);
    EXPECT_NEAR(glm::length(j->inputVector()), 1.f, 1e-4f);
    EXPECT_NEAR(knob->transform().localPosition().x, 50.f, 1e-3f);
    input::touchUp({500, 200});
    frames(1);
    EXPECT_FALSE(j->isHeld());
    EXPECT_EQ(j->inputVector(), Vec2(0, 0));
    EXPECT_EQ(knob->transform().localPosition(), Vec3(0, 0, 0));
    input::setUIScreenPointResolver(previous);
}

TEST_F(GesturesTest, KeysAndBackKeyAreSeenForOneFrameEach) {
    // Pressed as "Space" and queried as "space": key names must match whatever their case.
    input::keyDown("Space");
    frames(1);
    EXPECT_TRUE(Input::getKeyDown("space"));
    EXPECT_TRUE(Input::getKey("space"));
    frames(1);
    EXPECT_FALSE(Input::getKeyDown("space"));
    EXPECT_TRUE(Input::getKey("space"));
    input::keyUp("space");
    frames(1);
    EXPECT_TRUE(Input::getKeyUp("space"));
    EXPECT_FALSE(Input::getKey("space"));
    // One call yields a down frame and then an up frame, with no separate release to inject.
    input::backKey();
    frames(1);
    EXPECT_TRUE(Input::backDown());
    EXPECT_FALSE(Input::backUp());
    frames(1);
    EXPECT_TRUE(Input::backUp());
    frames(1);
    EXPECT_FALSE(Input::backUp());
    // The desktop window's Escape is the back key.
    input::onKey("Escape", true);
    frames(1);
    EXPECT_TRUE(Input::backDown());
}

TEST_F(GesturesTest, TouchPhasesAndDeltasAcrossFrames) {
    input::drag({100, 100}, {130, 100}, 3);
    std::vector<TouchPhase> phases;
    std::vector<float> dx;
    for (int i = 0; i < 6; ++i) {
        frames(1);
        if (Input::touchCount()) {
            phases.push_back(Input::getTouch(0).phase);
            dx.push_back(Input::getTouch(0).deltaPosition.x);
        }
    }
    // Six frames give five touches, as the last frame has none left. The 30 px are split into
    // three moves of 10, and the release adds no movement.
    EXPECT_EQ(phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Moved, TouchPhase::Moved,
                                               TouchPhase::Moved, TouchPhase::Ended}));
    EXPECT_EQ(dx, (std::vector<float>{0, 10, 10, 10, 0}));
    EXPECT_FALSE(input::injectionPending());
}

}  // namespace

namespace {
TEST_F(GesturesTest, DragPathFollowsThePolylineFrameByFrame) {
    // Four moves over 200 px of path are 50 px each, so the second lands exactly on the corner.
    // The repeated last point is the release frame.
    input::dragPath({{0, 0}, {100, 0}, {100, 100}}, 4);
    std::vector<Vec2> seen;
    for (int i = 0; i < 6; ++i) {
        frames(1);
        if (Input::touchCount()) seen.push_back(Input::getTouch(0).position);
    }
    EXPECT_EQ(seen, (std::vector<Vec2>{{0, 0}, {50, 0}, {100, 0}, {100, 50}, {100, 100}, {100, 100}}));
}
}  // namespace
