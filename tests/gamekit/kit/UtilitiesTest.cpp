// Counter, delayed and sequenced events, swipes, screen bounds, shufflers and the aspect-ratio hider.
#include <gtest/gtest.h>

#include "KitFixture.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Time.hpp"
#include "gamekit/kit/AnimationEventListHandler.hpp"
#include "gamekit/kit/Counter.hpp"
#include "gamekit/kit/SceneEvents.hpp"
#include "gamekit/kit/ScreenBoundsManager.hpp"
#include "gamekit/kit/Shufflers.hpp"
#include "gamekit/kit/SwipeDetection.hpp"

using namespace engine;
using namespace kit;
using OrvoBase::GameUtils::Scripts::Counter;

// The target is left at its default, and the notes show it reached at 3. A value event needs an
// exact match, so the step from 0 to 2 skips the one at 1. At 4 the value event comes before the
// target event.
TEST_F(KitTest, CounterRaisesExactValuesOnceAndTheTargetOnEveryLaterIncrease) {
    auto* c = Object::create("Counter")->addComponent<Counter>();
    c->onValueReachedEvents.resize(2);
    c->onValueReachedEvents[0].value = 1;
    c->onValueReachedEvents[1].value = 4;
    note(c->onValueReachedEvents[0].onValueReached, "at1");
    note(c->onValueReachedEvents[1].onValueReached, "at4");
    c->onTargetReached.addListener([](int v) { notes().push_back("target" + std::to_string(v)); });
    c->IncreaseValueBy(2);  // past 1: nothing for it
    c->IncreaseValueBy(1);  // 3: target
    c->IncreaseValueBy(1);  // 4: value event, target again
    EXPECT_EQ(joinedNotes(), "target3 at4 target4");
}

// Each increase at or past the target starts its own 0.5 s wait. The waits begin at 0 and 0.2 s
// and end at about 0.5 and 0.7 s, so the checks at 0.6 and 0.9 s see one call, then two. Both
// carry 2, since the value is read when the wait ends.
TEST_F(KitTest, ADelayedTargetCarriesTheValueAtThatMoment) {
    auto* c = Object::create("Counter")->addComponent<Counter>();
    c->targetValue = 1;
    c->targetReachedDelay = 0.5f;
    c->onTargetReached.addListener([](int v) { notes().push_back("target" + std::to_string(v)); });
    c->IncreaseValueBy(1);
    seconds(0.2);
    c->IncreaseValueBy(1);
    EXPECT_EQ(joinedNotes(), "");
    seconds(0.4);
    EXPECT_EQ(joinedNotes(), "target2");
    seconds(0.3);
    EXPECT_EQ(joinedNotes(), "target2 target2");
}

// The calls come at 0 and 1 s with a delay of 2 s. The first wait raises the event at 2 s; the
// second would end at 3 s but raises nothing, so after 4 s the count is still one.
TEST_F(KitTest, TwoOverlappingDelayedCallsRaiseOnceWhenTheFirstEnds) {
    Object* o = Object::create("Delayed");
    // Kept inactive until invokeAtStart is false, so that no event of its own mixes with the calls
    // under test.
    o->setActive(false);
    auto* d = o->addComponent<DelayedEvent>();
    d->invokeAtStart = false;
    d->delayInSeconds = 2;
    o->setActive(true);
    std::vector<float> at;
    d->event.addListener([&] { at.push_back(Time::time()); });
    frames(1);
    const float t0 = Time::time();
    d->InvokeDelayedEvent();
    seconds(1);
    d->InvokeDelayedEvent();
    seconds(3);
    ASSERT_EQ(at.size(), 1u);
    EXPECT_NEAR(at[0] - t0, 2.f, 0.05f);
    // A single call still raises (the stored wait is itself).
    d->InvokeDelayedEvent();
    seconds(2.5);
    EXPECT_EQ(at.size(), 2u);
}

// The whole sequence gives "a b" and index 1 adds "b". With two events, 2 is the first index past
// the end and -1 lies before the start; neither may add a note.
TEST_F(KitTest, EventSequenceLogsABadIndexAndRaisesNothing) {
    auto* s = Object::create("Seq")->addComponent<EventSequence>();
    s->sequenceEvents.resize(2);
    note(s->sequenceEvents[0], "a");
    note(s->sequenceEvents[1], "b");
    s->InvokeEventSequence();
    s->InvokeAtIndex(1);
    log::Capture cap;
    s->InvokeAtIndex(2);
    s->InvokeAtIndex(-1);
    EXPECT_EQ(joinedNotes(), "a b b");
    EXPECT_TRUE(cap.contains(LogLevel::Error, "Index out of bounds, index: 2, length: 2"));
    EXPECT_TRUE(cap.contains(LogLevel::Error, "InvokeAtIndex"));
}

// Detect returns whether the move is a swipe and hands the direction back through its last
// argument, so the direction is compared only in rows that expect a swipe.
TEST(SwipeRules, DirectionDistanceAndDuration) {
    struct Case {
        Vec2 up;
        float held;
        bool swipe;
        SwipeDetection::Direction dir;
    };
    using D = SwipeDetection::Direction;
    // The axis with the larger travel decides, even by one pixel: (200, 199) is Right and (199,
    // 200) is Up. Five pixels are enough at 0.3 s, while 200 pixels in 0.1 s are refused, so
    // distance does not make up for too short a press.
    const Case cases[] = {
        {{200, 199}, 0.3f, true, D::Right}, {{-200, 199}, 0.3f, true, D::Left},
        {{199, 200}, 0.3f, true, D::Up},    {{0, -5}, 0.3f, true, D::Down},
        {{200, 0}, 0.1f, false, D::Up},     {{1, 0}, 0.5f, false, D::Up},
    };
    for (const Case& c : cases) {
        D d = D::Up;
        EXPECT_EQ(SwipeDetection::Detect({0, 0}, c.up, c.held, d), c.swipe) << c.up.x << "," << c.up.y;
        if (c.swipe) EXPECT_EQ(d, c.dir) << c.up.x << "," << c.up.y;
    }
}

// The finger travels (200, 199), so right wins by one pixel. The up listener is there to show a
// wrong choice of axis.
TEST_F(KitTest, SwipeFromInjectedPointer) {
    auto* s = Object::create("Swipe")->addComponent<SwipeDetection>();
    note(s->rightSwipeEvent, "right");
    note(s->upSwipeEvent, "up");
    frames(1);
    input::touchDown({300, 300});
    frames(1);
    seconds(0.2);
    // The 0.2 s before this release matter: a press of 0.1 s is no swipe, however far it goes.
    input::touchUp({500, 499});
    frames(2);
    EXPECT_EQ(joinedNotes(), "right");
}

// The half width is the half height times the aspect ratio: 5 * 2000 / 1000 = 10. Both are kept
// statically, so the first Reset drops what an earlier test may have left.
TEST_F(KitTest, ScreenBoundsTakeTheCameraSizeOnceAtFirstUse) {
    ScreenBoundsManager::Reset();
    Screen::setSize(2000, 1000);
    EXPECT_FLOAT_EQ(ScreenBoundsManager::GetScreenHalfHeight(), 5.f);
    EXPECT_FLOAT_EQ(ScreenBoundsManager::GetScreenHalfWidth(), 10.f);
    cam->orthographicSize = 8;
    EXPECT_FLOAT_EQ(ScreenBoundsManager::GetScreenHalfHeight(), 5.f);  // not refreshed
    ScreenBoundsManager::Reset();
    // With the kept size dropped and the main camera gone, the next query falls back to a half
    // height of 5.76. The fixture's cam pointer must not be used after this.
    destroyImmediate(&cam->object());
    EXPECT_FLOAT_EQ(ScreenBoundsManager::GetScreenHalfHeight(), 5.76f);
}

// Each object starts with its own x and its own rotation, so a swap of positions can be told from
// a swap of whole transforms. The two empty entries must be passed over.
TEST_F(KitTest, PositionShufflerExchangesOnlyTheSetEntriesPositions) {
    Random::setSeed(3);
    std::vector<Object*> objs;
    for (int i = 0; i < 4; ++i) {
        Object* o = Object::create("T" + std::to_string(i));
        o->transform().setPosition({static_cast<float>(i), 0, 0});
        o->transform().setEulerAngles({0, 0, 10.f * i});
        objs.push_back(o);
    }
    Object* host = Object::create("Shuffler");
    host->setActive(false);
    auto* s = host->addComponent<PositionShuffler>();
    s->transforms = {&objs[0]->transform(), {}, &objs[1]->transform(), &objs[2]->transform(), {}};
    s->shuffleOnCreate = false;
    host->setActive(true);
    for (int round = 0; round < 5; ++round) {
        s->Shuffle();
        std::vector<float> xs;
        for (int i = 0; i < 3; ++i) xs.push_back(objs[i]->transform().position().x);
        // Sorting makes the check hold for whichever order the seed gives: no position may be lost
        // or doubled. Each round starts from the order the last one left.
        std::sort(xs.begin(), xs.end());
        EXPECT_EQ(xs, (std::vector<float>{0, 1, 2}));
        EXPECT_EQ(objs[3]->transform().position().x, 3.f);  // not in the list
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(objs[i]->transform().eulerAngles().z, 10.f * i, 1e-3f);
    }
}

TEST_F(KitTest, AspectRatioHiderHidesAtTheThresholdItself) {
    struct Case {
        int w, h;
        bool shown;
    };
    // The ratios are 1.5, 1.333 and 1.778, and only the widest screen keeps the object shown.
    for (Case c : {Case{1500, 1000, false}, Case{1333, 1000, false}, Case{1778, 1000, true}}) {
        Screen::setSize(c.w, c.h);
        Object* o = Object::create("Wide only");
        o->setActive(false);
        o->addComponent<DisableByScreenAspectRatio>();
        // The component decides during activation: the state is read right after this call with no
        // frame between, so the screen size has to be set first.
        o->setActive(true);
        EXPECT_EQ(o->activeSelf(), c.shown) << c.w << "x" << c.h;
    }
}

// The repeated name is reported in the first frame, so the entries are filled in and the log
// capture opened before it. Afterwards "pop" raises only the first entry, while an unknown or
// removed name raises nothing.
TEST_F(KitTest, AnimationEventNamesKeepTheFirstOfARepeatedName) {
    Object* o = Object::create("Clips");
    auto* h = o->addComponent<AnimationEventListHandler>();
    h->mAnimationEventList.resize(3);
    h->mAnimationEventList[0].eventName = "pop";
    h->mAnimationEventList[1].eventName = "pop";
    h->mAnimationEventList[2].eventName = "end";
    note(h->mAnimationEventList[0].callBackEvent, "first");
    note(h->mAnimationEventList[1].callBackEvent, "second");
    note(h->mAnimationEventList[2].callBackEvent, "end");
    log::Capture cap;
    frames(1);
    EXPECT_TRUE(cap.contains(LogLevel::Error, "entry 1 repeats the name \"pop\""));
    h->CallAnimationEventByName("pop");
    h->CallAnimationEventByName("missing");
    h->RemoveAnimationEventByName("end");
    h->CallAnimationEventByName("end");
    EXPECT_EQ(joinedNotes(), "first");
}
