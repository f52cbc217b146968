// What a refused drop does over time, the follow and release moves, and presses during a reset.
#include <gtest/gtest.h>

#include <cmath>

#include "KitFixture.hpp"
#include "engine/anim/Tweens.hpp"

using namespace engine;
using namespace kit;

namespace {
struct ResetCase {
    const char* name;
    Draggable::ObjectResetType type;
    float resetDuration;
    bool shouldScale;
    float scalingDuration;
    float draggableAgainAt;  // seconds after the release
    bool backHome;
};
}  // namespace

using RT = Draggable::ObjectResetType;

class ResetTable : public KitTest, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(ResetTable, ARefusedDropIsSentBackAndDraggableWhenTheLastTweenEnds) {
    const ResetCase& c = GetParam();
    Draggable* d = piece("Piece", {-3, 0}, "t");
    d->onIncorrectHandle = c.type;
    d->resetDuration = c.resetDuration;
    d->shouldScale = c.shouldScale;
    d->draggingScale = 1.5f;
    d->scalingDuration = c.scalingDuration;
    d->object().getComponent<SpriteRenderer>()->sortingLayerName = "Midground";
    frames(1);
    down({-3, 0});
    move({-1, 0});
    move({1, 0});
    up({1, 0});
    const float releasedAt = Time::time();
    if (c.draggableAgainAt > 0) EXPECT_FALSE(d->isDraggable) << c.name;
    // None puts the layer back at once; the others when their last tween ends.
    EXPECT_EQ(d->SpriteRendererGroup()->SortingLayer(), c.type == RT::None ? "Midground" : "Selection")
        << c.name;
    // Step until dragging is back; note when.
    float againAt = -1;
    for (int i = 0; i < 240 && againAt < 0; ++i) {
        frames(1);
        if (d->isDraggable) againAt = Time::time() - releasedAt;
    }
    EXPECT_NEAR(againAt, c.draggableAgainAt, 0.035f) << c.name;
    EXPECT_EQ(d->SpriteRendererGroup()->SortingLayer(), "Midground") << c.name;
    seconds(1);
    Vec3 p = d->transform().position();
    if (c.backHome)
        EXPECT_NEAR(p.x, -3.f, 1e-3f) << c.name;
    else
        EXPECT_GT(p.x, 0.f) << c.name;  // left where it was dropped
    EXPECT_NEAR(d->transform().localScale().x, 1.f, 1e-3f) << c.name;
    EXPECT_NEAR(std::fmod(d->transform().eulerAngles().z + 360.f, 360.f), 0.f, 1e-2f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Kit, ResetTable,
    ::testing::Values(
        // The punch lasts 0.5 s, then the move back; with scaling the later of move and scale-back wins.
        ResetCase{"shake", RT::ShakeAndResetPosition, 0.5f, false, 0.5f, 1.0f, true},
        ResetCase{"shake_scale_equal", RT::ShakeAndResetPosition, 0.5f, true, 0.5f, 1.0f, true},
        ResetCase{"shake_move_longer", RT::ShakeAndResetPosition, 0.6f, true, 0.5f, 1.1f, true},
        ResetCase{"shake_scale_longer", RT::ShakeAndResetPosition, 0.3f, true, 0.5f, 1.0f, true},
        ResetCase{"move_back", RT::ResetPosition, 0.5f, false, 0.5f, 0.5f, true},
        ResetCase{"none", RT::None, 0.5f, false, 0.5f, 0.0f, false},
        ResetCase{"none_scaled", RT::None, 0.5f, true, 0.4f, 0.4f, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KitTest, APressDuringAResetIsIgnoredWithItsDragsAndRelease) {
    Draggable* d = piece("Piece", {-3, 0}, "t");
    int downs = 0, ups = 0;
    d->onPointerDownCallbacks.addListener([&] { ++downs; });
    d->onPointerUpCallbacks.addListener([&] { ++ups; });
    frames(1);
    dragTo({-3, 0}, {0, 0});
    frames(2);
    // The piece is shaking near x = 0; press it again and drag while the reset runs.
    Vec3 p = d->transform().position();
    down({p.x, p.y});
    move({p.x + 2, p.y + 2});
    seconds(1.2);  // the reset ends while the finger is still down
    move({p.x + 3, p.y + 3});
    up({p.x + 3, p.y + 3});
    seconds(0.5);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
    EXPECT_NEAR(d->transform().position().x, -3.f, 1e-3f);
}

TEST_F(KitTest, DragStepsWaitForTheThresholdButTheReleaseAlwaysActs) {
    Draggable* d = piece("Piece", {0, 0}, "t");
    place("Home", {0, 0}, "t");
    int drags = 0;
    d->onDragCallbacks.addListener([&] { ++drags; });
    note(d->onCorrectHandledEvent, "correct");
    frames(1);
    down({0, 0});
    EXPECT_TRUE(d->IsPointerDown());
    EXPECT_EQ(d->SpriteRendererGroup()->SortingLayer(), "Selection");
    move({0.05f, 0});  // 5 px: below the 10 px threshold
    move({0.09f, 0});
    EXPECT_EQ(drags, 0);
    up({0.09f, 0});
    EXPECT_EQ(joinedNotes(), "correct");  // a tap offers the piece to the place under it
}

TEST_F(KitTest, BothAxesRestrictedLeaveThePieceInPlace) {
    Draggable* d = piece("Piece", {1, 1}, "t");
    d->restrictXAxis = d->restrictYAxis = true;
    d->onIncorrectHandle = RT::None;
    frames(1);
    dragTo({1, 1}, {-3, 4});
    seconds(1);
    EXPECT_NEAR(d->transform().position().x, 1.f, 1e-4f);
    EXPECT_NEAR(d->transform().position().y, 1.f, 1e-4f);
}

TEST_F(KitTest, ReleaseKillsThePressTweensAndEachDragStepReplacesTheFollowMove) {
    Draggable* d = piece("Piece", {0, 0}, "t");
    d->shouldScale = true;
    d->draggingScale = 2;
    d->scalingDuration = 1;
    d->onIncorrectHandle = RT::None;
    frames(1);
    down({0, 0});
    move({1, 0});
    move({2, 0});
    // One scale tween and one follow move run.
    EXPECT_EQ(tween::tweensOf(AnyRef(&d->transform())).size(), 2u);
    up({2, 0});
    // The release killed the scale-up; None scales back.
    float s = d->transform().localScale().x;
    EXPECT_LT(s, 2.f);
    seconds(1.2);
    EXPECT_NEAR(d->transform().localScale().x, 1.f, 1e-3f);
    EXPECT_NEAR(d->transform().position().x, 2.f, 1e-3f);
}
