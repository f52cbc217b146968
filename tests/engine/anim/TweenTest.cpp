/*
 * Checks the tween engine from the easing functions up to sequences and routines that wait for a
 * tween. Most tests tween a plain float through a getter and a setter, step the world by frames of
 * 1/60 s and compare the value with one worked out by hand. Creating a tween is enough to start
 * it, and a finished tween is killed unless auto-kill is off, so tests that look at it afterwards
 * hold a TweenHandle. Waits run somewhat past the nominal end, and end values are mostly compared
 * exactly.
 */
#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/Tweens.hpp"
#include "engine/core/MathUtil.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Time.hpp"
#include "support/EngineTest.hpp"

using namespace engine;

namespace {
constexpr double kDt = 1.0 / 60.0;

struct Box {
    float v = 0;
};

class TweenTest : public EngineTest {
  protected:
    Box box;
    // The getter is called when the tween starts, not when it is created, so a test can still
    // change the box in between. Returns a reference so that settings can be chained.
    ValueTween<float>& tweenBox(float end, float d) {
        return tween::toFloat([this] { return box.v; }, [this](const float& x) { box.v = x; }, end, d);
    }
};
}  // namespace

TEST(Ease, EndpointsAndMidpoints) {
    struct Case {
        Ease e;
        float mid;
    };
    // Each midpoint follows from the formula of its curve: InQuad gives 0.5 * 0.5 = 0.25, OutQuad
    // mirrors it to 0.75 and InExpo gives 2^-5 = 0.03125. InBack is negative there because it
    // first pulls back below the start.
    const Case cases[] = {
        {Ease::Linear, 0.5f},      {Ease::InSine, 0.2928932f},  {Ease::OutSine, 0.7071068f},
        {Ease::InOutSine, 0.5f},   {Ease::InQuad, 0.25f},       {Ease::OutQuad, 0.75f},
        {Ease::InOutQuad, 0.5f},   {Ease::InCubic, 0.125f},     {Ease::OutCubic, 0.875f},
        {Ease::InOutCubic, 0.5f},  {Ease::InQuart, 0.0625f},    {Ease::OutQuart, 0.9375f},
        {Ease::InOutQuart, 0.5f},  {Ease::InQuint, 0.03125f},   {Ease::OutQuint, 0.96875f},
        {Ease::InOutQuint, 0.5f},  {Ease::InExpo, 0.03125f},    {Ease::OutExpo, 0.96875f},
        {Ease::InOutExpo, 0.5f},   {Ease::InCirc, 0.1339746f},  {Ease::OutCirc, 0.8660254f},
        {Ease::InOutCirc, 0.5f},   {Ease::InBack, -0.0876975f}, {Ease::OutBack, 1.0876975f},
        {Ease::InOutBack, 0.5f},   {Ease::InBounce, 0.234375f}, {Ease::OutBounce, 0.765625f},
        {Ease::InOutBounce, 0.5f}, {Ease::Flash, 0.5f},         {Ease::InFlash, 0.25f},
        {Ease::OutFlash, 0.75f},   {Ease::InOutFlash, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(easeName(c.e));
        // The ends are compared exactly, since tweens rely on them to land on their end value.
        // Only the midpoint has a tolerance.
        EXPECT_EQ(evaluateEase(c.e, 0), 0.f);
        EXPECT_EQ(evaluateEase(c.e, 1), 1.f);
        EXPECT_NEAR(evaluateEase(c.e, 0.5f), c.mid, 1e-4f);
    }
    // Elastic: ends exact, overshoots past 1 on the way out.
    for (Ease e : {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic}) {
        EXPECT_EQ(evaluateEase(e, 0), 0.f);
        EXPECT_EQ(evaluateEase(e, 1), 1.f);
    }
    EXPECT_GT(evaluateEase(Ease::OutElastic, 0.1f), 1.f);
    EXPECT_EQ(easeFromName("OutBack"), Ease::OutBack);
}

TEST(Ease, MonotonicFamiliesStayMonotonic) {
    // The Back, Elastic and Bounce families are not listed because they change direction by
    // design.
    for (Ease e : {Ease::Linear, Ease::InSine, Ease::OutSine, Ease::InOutSine, Ease::InQuad, Ease::OutQuad,
                   Ease::InOutQuad, Ease::InCubic, Ease::OutCubic, Ease::InOutCubic, Ease::InExpo,
                   Ease::OutExpo, Ease::InOutExpo, Ease::InCirc, Ease::OutCirc, Ease::InOutCirc}) {
        float prev = 0;
        for (int i = 1; i <= 100; ++i) {
            float v = evaluateEase(e, i / 100.f);
            EXPECT_GE(v + 1e-6f, prev) << easeName(e) << " at " << i;
            prev = v;
        }
    }
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndEndsExactly) {
    TweenHandle t = tweenBox(10, 1);
    frames(30);  // 0.5 s
    // OutQuad at half time is 1 - 0.5 * 0.5 = 0.75, so 7.5 of 10.
    EXPECT_NEAR(box.v, 7.5f, 1e-3f);
    frames(40);
    EXPECT_EQ(box.v, 10.f);
    EXPECT_FALSE(t.isActive());  // auto-killed
}

TEST_F(TweenTest, ZeroDurationCompletesAtFirstUpdateWithCallbacks) {
    std::vector<std::string> log;
    tweenBox(4, 0).onStart([&] { log.push_back("start"); }).onComplete([&] { log.push_back("complete"); });
    // Even with no duration nothing is written inside the creating call, which leaves room to
    // chain settings and callbacks.
    EXPECT_EQ(box.v, 0.f);
    frames(1);
    EXPECT_EQ(box.v, 4.f);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "complete"}));
}

TEST_F(TweenTest, DelayOnStartAndRelativeAndFrom) {
    box.v = 2;
    int starts = 0;
    // Relative makes the end 2 + 3 = 5. The delay of 0.5 s is 30 frames, so onStart has not run
    // after 29 and has after 31.
    tweenBox(3, 1).setRelative().setDelay(0.5f).setEase(Ease::Linear).onStart([&] { ++starts; });
    frames(29);
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(box.v, 2.f);
    frames(2);
    EXPECT_EQ(starts, 1);
    seconds(1.1);
    EXPECT_EQ(box.v, 5.f);

    box.v = 7;
    auto& f = tweenBox(1, 1);
    // from() swaps the direction: the tween now starts at the given 1 and returns to the 7 that
    // the box held.
    f.setEase(Ease::Linear).from();
    EXPECT_EQ(box.v, 1.f);  // the "from" value is applied at once
    EXPECT_EQ(f.startValue(), 1.f);
    seconds(1.1);
    EXPECT_EQ(box.v, 7.f);
}

TEST_F(TweenTest, LoopsRestartYoyoIncremental) {
    struct Case {
        LoopType type;
        int loops;
        float at1_25;  // value after 1.25 s of a 0..1 linear tween of 1 s
        float end;
    };
    // After 1.25 s the second loop is a quarter done. Restart is at 0.25 again, Yoyo runs back
    // from 1 to 0.75 and Incremental has added a whole loop, 1.25. An even number of Yoyo loops
    // ends at the start value.
    const Case cases[] = {
        {LoopType::Restart, 3, 0.25f, 1.f},
        {LoopType::Yoyo, 3, 0.75f, 1.f},
        {LoopType::Yoyo, 2, 0.75f, 0.f},
        {LoopType::Incremental, 3, 1.25f, 3.f},
    };
    for (const Case& c : cases) {
        // Every case begins with an empty engine, so no tween of the case before can still write
        // to the box.
        engine::resetAll();
        box.v = 0;
        int steps = 0, completes = 0;
        tweenBox(1, 1)
            .setEase(Ease::Linear)
            .setLoops(c.loops, c.type)
            .onStepComplete([&] { ++steps; })
            .onComplete([&] { ++completes; });
        // 75 frames are 1.25 s, and the 300 that follow add 5 s, beyond the longest case of 3 s.
        world().stepFrames(75, kDt);
        EXPECT_NEAR(box.v, c.at1_25, 1e-3f) << static_cast<int>(c.type) << " x" << c.loops;
        world().stepFrames(300, kDt);
        EXPECT_NEAR(box.v, c.end, 1e-6f);
        EXPECT_EQ(steps, c.loops);
        EXPECT_EQ(completes, 1);
    }
}

TEST_F(TweenTest, InfiniteLoopsKeepRunning) {
    auto h = TweenHandle(tweenBox(1, 0.5f).setLoops(-1, LoopType::Yoyo));
    seconds(10);
    EXPECT_TRUE(h.isActive());
    // 10 s hold 20 loops of 0.5 s. One fewer is accepted because summed frame times may fall just
    // short of the last boundary.
    EXPECT_GE(h->completedLoops(), 19);
    h.kill();
    EXPECT_FALSE(h.isActive());
}

TEST_F(TweenTest, LaterCreatedTweenWinsOnSharedValue) {
    tweenBox(10, 1).setEase(Ease::Linear);
    tweenBox(-10, 1).setEase(Ease::Linear);
    frames(30);
    // The second read its start after the first wrote 1/60 of the way, and writes last each frame.
    EXPECT_NEAR(box.v, 1.f / 6.f + (-10.f - 1.f / 6.f) * 0.5f, 1e-3f);
    seconds(2);
    EXPECT_EQ(box.v, -10.f);
}

TEST_F(TweenTest, RealTimeTweenRunsAtTimeScaleZero) {
    Box other;
    tweenBox(1, 1).setEase(Ease::Linear);
    tween::toFloat([&] { return other.v; }, [&](const float& x) { other.v = x; }, 1, 1)
        .setRealTime()
        .setEase(Ease::Linear);
    // Scaled time stands still from here, so only the tween on real time can advance.
    Time::setTimeScale(0);
    frames(30);
    EXPECT_EQ(box.v, 0.f);
    EXPECT_NEAR(other.v, 0.5f, 1e-3f);
}

TEST_F(TweenTest, TweenCreatedInLateUpdateStartsNextFrame) {
    struct Late : Component {
        Box* box = nullptr;
        bool made = false;
        // Tweens are updated before lateUpdate() within a frame. One created here has missed that
        // frame's update and makes its first step of 1/60 in the next. The flag keeps later frames
        // from creating more.
        void lateUpdate() override {
            if (made) return;
            made = true;
            tween::toFloat([b = box] { return b->v; }, [b = box](const float& x) { b->v = x; }, 1, 1)
                .setEase(Ease::Linear);
        }
    };
    auto* o = Object::create("late");
    o->addComponent<Late>()->box = &box;
    frames(1);
    EXPECT_EQ(box.v, 0.f);
    frames(1);
    EXPECT_NEAR(box.v, 1.f / 60.f, 1e-4f);
}

TEST_F(TweenTest, KillWithAndWithoutCompletion) {
    std::vector<std::string> log;
    auto& a = tweenBox(10, 1);
    a.onComplete([&] { log.push_back("complete"); }).onKill([&] { log.push_back("kill"); });
    frames(10);
    // A plain kill leaves the value where it is and raises onKill but not onComplete.
    a.kill();
    float at = box.v;
    frames(10);
    EXPECT_EQ(box.v, at);
    EXPECT_EQ(log, (std::vector<std::string>{"kill"}));

    log.clear();
    auto& b = tweenBox(20, 1);
    b.onComplete([&] { log.push_back("complete"); }).onKill([&] { log.push_back("kill"); });
    frames(10);
    // With completion, the value jumps to its end and onComplete runs before onKill.
    b.kill(true);
    EXPECT_EQ(box.v, 20.f);
    EXPECT_EQ(log, (std::vector<std::string>{"complete", "kill"}));
}

TEST_F(TweenTest, KillInsideOwnCallbackIsSafe) {
    int updates = 0;
    auto& t = tweenBox(1, 1);
    TweenHandle h = t;
    // The callback runs while the engine is updating this very tween, so the kill must take effect
    // without a further update call in the frames that follow.
    t.onUpdate([&] {
        ++updates;
        h.kill();
    });
    frames(5);
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(h.isActive());
}

TEST_F(TweenTest, KillByTargetAndId) {
    auto* a = Object::create("a");
    auto* b = Object::create("b");
    tween::move(a->transform(), Vec3(1, 0, 0), 1);
    tween::scale(a->transform(), 2.f, 1);
    tween::move(b->transform(), Vec3(1, 0, 0), 1);
    tweenBox(1, 1).setId("box");
    tweenBox(1, 1).setId(7);
    // The tweens have a's transform as target, yet asking for the object finds them: the move and
    // the scale make 2. After the two kills by id only b's move is left.
    EXPECT_EQ(tween::kill(AnyRef(a), false), 2);  // the object's transform tweens
    EXPECT_EQ(tween::kill("box"), 1);
    EXPECT_EQ(tween::kill(7), 1);
    EXPECT_EQ(tween::activeCount(), 1u);
    EXPECT_TRUE(tween::isTweening(AnyRef(&b->transform())));
}

TEST_F(TweenTest, TweenDiesSilentlyWithItsTarget) {
    auto* o = Object::create("o");
    int calls = 0;
    // Both callbacks raise the same counter, so 0 proves that the loss of the target runs neither
    // of them.
    TweenHandle h =
        tween::move(o->transform(), Vec3(5, 0, 0), 1).onComplete([&] { ++calls; }).onKill([&] { ++calls; });
    frames(5);
    destroy(o);
    frames(2);
    EXPECT_FALSE(h.isActive());
    EXPECT_EQ(calls, 0);
}

TEST_F(TweenTest, TweensIgnoreDeactivation) {
    auto* o = Object::create("o");
    tween::localMove(o->transform(), Vec3(1, 0, 0), 1).setEase(Ease::Linear);
    // The tween is driven by the engine and not by the object, so it finishes while its target is
    // inactive.
    o->setActive(false);
    seconds(1.1);
    EXPECT_EQ(o->transform().localPosition().x, 1.f);
}

TEST_F(TweenTest, AutoKillOffStaysAndRestarts) {
    auto& t = tweenBox(1, 0.5f);
    // Without this the tween would be killed on completion, and the calls below on t would have
    // nothing to rewind or restart.
    t.setAutoKill(false).setEase(Ease::Linear);
    seconds(1);
    EXPECT_TRUE(t.isActive());
    EXPECT_TRUE(t.isComplete());
    t.rewind();
    EXPECT_EQ(box.v, 0.f);
    t.restart();
    // 15 frames are 0.25 s, half of the duration.
    frames(15);
    EXPECT_NEAR(box.v, 0.5f, 1e-3f);
}

TEST_F(TweenTest, SpeedBasedDurationFromDistance) {
    auto* o = Object::create("o");
    auto& t = tween::move(o->transform(), Vec3(10, 0, 0), 5);  // 5 units per second
    t.setSpeedBased().setEase(Ease::Linear);
    // The distance is known only once the tween has read its start value, so a frame must pass
    // before the duration can be checked: 10 units at 5 per second give 2 s.
    frames(1);
    EXPECT_NEAR(t.duration(), 2.f, 1e-5f);
}

TEST_F(TweenTest, RotationModes) {
    auto* o = Object::create("o");
    Transform& tr = o->transform();
    // Beyond 360: a -360 orbit passes through 180 on the way.
    tween::localRotate(tr, Vec3(0, 0, -360), 1, RotateMode::FastBeyond360).setEase(Ease::Linear);
    frames(30);
    // Half of -360 is -180, which is read back as 180. The shortest way would not have moved at
    // all, as both ends are the same rotation.
    EXPECT_NEAR(tr.localEulerAngles().z, 180.f, 0.5f);
    seconds(1);
    // A quaternion and its negative are the same rotation, hence the absolute value. Quat takes w
    // first, so this is the identity.
    EXPECT_NEAR(glm::abs(glm::dot(tr.localRotation(), Quat(1, 0, 0, 0))), 1.f, 1e-4f);

    // Shortest way: 270 is reached by turning -90.
    tween::localRotate(tr, Vec3(0, 0, 270), 1, RotateMode::Fast).setEase(Ease::Linear);
    frames(30);
    // Half of -90 is -45, read back as 315. Turning the long way would show 135.
    EXPECT_NEAR(tr.localEulerAngles().z, 315.f, 0.5f);
    seconds(1);

    // Added on local axes, relative to the start.
    tr.setLocalRotation(math::euler(Vec3(0, 0, 0)));
    tween::localRotate(tr, Vec3(0, 90, 0), 1, RotateMode::LocalAxisAdd);
    // This second tween adds no rotation and ends at once. It must not disturb the first, which
    // still has to reach its 90 degrees on the same transform.
    tween::localRotate(tr, Vec3(0, 0, 0), 0, RotateMode::LocalAxisAdd);
    seconds(1.1);
    EXPECT_NEAR(tr.localEulerAngles().y, 90.f, 0.5f);
}

TEST_F(TweenTest, PunchShakeAndJumpEndOnTheirValues) {
    auto* o = Object::create("o");
    Transform& tr = o->transform();
    tr.setLocalScale(Vec3(1));
    tween::punchScale(tr, Vec3(-0.2f), 0.5f, 10, 5).setEase(Ease::InOutSine);
    frames(5);
    // Proves that the punch did something, since the end value equals the start value and would
    // also match if nothing had moved.
    EXPECT_NE(tr.localScale().x, 1.f);
    seconds(1);
    EXPECT_EQ(tr.localScale(), Vec3(1));

    // A fixed seed makes the random shake, and with it the largest deviation, the same on each
    // run.
    tween::setRandomSeed(3);
    tr.setLocalPosition(Vec3(2, 3, 0));
    float maxDev = 0;
    tween::shakePosition(tr, 1, Vec3(1, 1, 0), {10, 90, true, false, ShakeMode::Random}).onUpdate([&] {
        maxDev = std::max(maxDev, glm::length(tr.localPosition() - Vec3(2, 3, 0)));
    });
    seconds(1.2);
    EXPECT_EQ(tr.localPosition(), Vec3(2, 3, 0));
    EXPECT_GT(maxDev, 0.1f);
    EXPECT_LE(maxDev, 1.0001f);

    // Rotation shake, harmonic, without fading: every segment swings, and it ends where it began.
    tr.setLocalRotation(math::euler(Vec3(0, 0, 30)));
    float maxAngle = 0;
    tween::shakeRotation(tr, 0.5f, Vec3(0, 0, 20), {10, 90, false, false, ShakeMode::Harmonic}).onUpdate([&] {
        // The inverse of the start rotation times the current one leaves just the swing added by
        // the shake, whose angle is independent of the axis.
        maxAngle = std::max(maxAngle, glm::degrees(glm::angle(glm::inverse(math::euler(Vec3(0, 0, 30))) *
                                                              tr.localRotation())));
    });
    seconds(0.6);
    EXPECT_GT(maxAngle, 5.f);
    EXPECT_NEAR(tr.localEulerAngles().z, 30.f, 1e-3f);

    tr.setPosition(Vec3(0));
    float peak = 0;
    // Start and end both have y = 0, so the largest y is the height of the jump. With linear
    // easing the top comes at half time, which is frame 30 of 60.
    tween::jump(tr, Vec3(4, 0, 0), 2, 1, 1).setEase(Ease::Linear).onUpdate([&] {
        peak = std::max(peak, tr.position().y);
    });
    seconds(1.2);
    EXPECT_EQ(tr.position(), Vec3(4, 0, 0));
    EXPECT_NEAR(peak, 2.f, 0.01f);
}

TEST_F(TweenTest, CustomCurveAndFunctionEases) {
    // A curve that holds at 0 until half-way, then rises; the end is still exact.
    tweenBox(8, 1).setEase(AnimationCurve({{0, 0, 0, 0}, {0.5f, 0, 0, 0}, {1, 1, 2, 2}}));
    frames(30);
    EXPECT_NEAR(box.v, 0.f, 1e-4f);
    seconds(0.6);
    EXPECT_EQ(box.v, 8.f);

    Box other;
    // This function never returns 1, yet the tween must finish on exactly 1: the end value is not
    // taken through the ease.
    tween::toFloat([&] { return other.v; }, [&](const float& x) { other.v = x; }, 1, 1).setEase([](float t) {
        return t < 0.5f ? 0.f : 0.9f;
    });
    frames(45);
    EXPECT_NEAR(other.v, 0.9f, 1e-5f);
    seconds(0.3);
    EXPECT_EQ(other.v, 1.f);
}

TEST(Punch, OffsetFormula) {
    // w(u) = sin(pi (v + 1) u); negative half-waves scaled by the clamped elasticity.
    engine::resetAll();
    float value = 0;
    Vec3 v(0);
    // Moves along x with strength 1, a v of 1 and elasticity 0.5, on top of a resting value of 0,
    // so v.x is the offset itself.
    auto& t = tween::punch([&] { return v; }, [&](const Vec3& x) { v = x; }, Vec3(1, 0, 0), 1, 1, 0.5f);
    t.setEase(Ease::Linear);
    struct Case {
        double at;
        float expect;
    };
    // v = 1: w = sin(2 pi u): positive on (0, .5), negative on (.5, 1) scaled by 0.5.
    World::get().stepSeconds(0.25, 100);
    value = v.x;
    // At u = 0.25 the wave is sin(pi / 2) = 1 and the remaining strength is 1 - u = 0.75.
    EXPECT_NEAR(value, 0.75f * 1.f, 0.02f);
    World::get().stepSeconds(0.5, 100);
    // At u = 0.75 the wave is sin(3 pi / 2) = -1, elasticity halves it and 0.25 of the strength is
    // left: -0.125.
    EXPECT_NEAR(v.x, 0.25f * 0.5f * -1.f, 0.02f);
    engine::resetAll();
}

TEST_F(TweenTest, SequenceTimingAppendJoinInsertIntervalCallback) {
    Box a, b;
    std::vector<std::string> log;
    // Returns a pointer because a lambda without a declared return type would return the tween by
    // value, a copy instead of the one the engine runs.
    auto mk = [&](Box& x, float end, float d) {
        return &tween::toFloat([&x] { return x.v; }, [&x](const float& v) { x.v = v; }, end, d)
                    .setEase(Ease::Linear);
    };
    auto& s = tween::sequence();
    s.appendCallback([&] { log.push_back("begin@" + std::to_string(Time::frameCount())); });
    s.append(*mk(a, 1, 0.5f));
    // join() starts together with the tween appended last, at 0. The interval then fills 0.5 to
    // 1.0, the "end" callback comes at 1.0, and the inserted tween uses 0.5 to 1.0 without making
    // the sequence longer.
    s.join(*mk(b, 1, 0.25f));
    s.appendInterval(0.5f);
    s.appendCallback([&] { log.push_back("end"); });
    s.insert(0.5f, *mk(b, 2, 0.5f));
    s.onComplete([&] { log.push_back("done"); });
    EXPECT_FLOAT_EQ(s.length(), 1.0f);
    frames(1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "begin@1");
    // One frame has already run, so it is taken off to arrive at 0.25 s: a is half-way and the
    // joined tween is done.
    seconds(0.25 - kDt);
    EXPECT_NEAR(a.v, 0.5f, 0.02f);
    EXPECT_NEAR(b.v, 1.f, 0.02f);
    seconds(0.5);
    EXPECT_EQ(a.v, 1.f);
    // At 0.75 s the inserted tween is half-way from 1 to 2, because it read its start only when
    // its turn came.
    EXPECT_NEAR(b.v, 1.5f, 0.04f);
    seconds(0.5);
    EXPECT_EQ(b.v, 2.f);
    EXPECT_EQ(log, (std::vector<std::string>{"begin@1", "end", "done"}));
}

TEST_F(TweenTest, SequenceLoopsAndKillOwnsChildren) {
    int calls = 0;
    auto& s = tween::sequence();
    TweenHandle child = tweenBox(1, 0.5f).setEase(Ease::Linear);
    s.append(child).appendCallback([&] { ++calls; }).setLoops(3, LoopType::Restart);
    frames(45);
    // 45 frames are 0.75 s, so the second loop of 0.5 s is half done. The callback sits at the end
    // of the loop and therefore runs three times in all.
    EXPECT_NEAR(box.v, 0.5f, 0.02f);
    seconds(1);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(box.v, 1.f);
    EXPECT_FALSE(child.isActive());  // killed with the completed sequence

    auto& s2 = tween::sequence();
    TweenHandle c2 = tweenBox(5, 1);
    s2.append(c2);
    frames(2);
    // Killing a sequence part-way also ends the tweens inside it.
    s2.kill();
    EXPECT_FALSE(c2.isActive());
}

TEST_F(TweenTest, SequenceKillWithCompletionRunsRemainingCallbacksInOrder) {
    std::vector<int> order;
    auto& s = tween::sequence();
    s.appendCallback([&] { order.push_back(1); });
    s.append(tweenBox(3, 1));
    s.appendCallback([&] { order.push_back(2); });
    s.appendInterval(1);
    s.appendCallback([&] { order.push_back(3); });
    s.onComplete([&] { order.push_back(4); }).onKill([&] { order.push_back(5); });
    frames(3);
    // Callback 1 ran on the first frame. Completion has to go through the rest of the timeline in
    // order, running 2 and 3, before the sequence's own onComplete and onKill.
    s.kill(true);
    EXPECT_EQ(box.v, 3.f);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(TweenTest, PausedSequenceWaitsForPlay) {
    // Created paused: the timeline can be filled and frames can pass, and time counts only from
    // play().
    auto& s = tween::sequence(true);
    s.append(tweenBox(1, 0.5f).setEase(Ease::Linear));
    frames(10);
    EXPECT_EQ(box.v, 0.f);
    s.play();
    seconds(0.6);
    EXPECT_EQ(box.v, 1.f);
}

namespace {
// The handle is taken by value, so the coroutine frame holds its own copy while it is suspended.
// The int behind frameDone must outlive the routine.
Routine waitForTween(TweenHandle h, int* frameDone) {
    co_await h;
    *frameDone = static_cast<int>(Time::frameCount());
}
}  // namespace

TEST_F(TweenTest, RoutineAwaitsTweenHandle) {
    struct Host : Component {};
    auto* o = Object::create("host");
    auto* host = o->addComponent<Host>();
    int doneAt = -1;
    TweenHandle h = tweenBox(1, 0.5f);
    host->startRoutine(waitForTween(h, &doneAt));
    // The tween lasts 0.5 s, so the routine is still waiting at 0.4 s and has resumed by 0.7 s.
    // The initial -1 stands for not resumed.
    seconds(0.4);
    EXPECT_EQ(doneAt, -1);
    seconds(0.3);
    EXPECT_GT(doneAt, 0);
}

TEST_F(TweenTest, DelayedCallAndPropertyShortcut) {
    int called = 0;
    tween::delayedCall(0.5f, [&] { ++called; });
    seconds(0.45);
    EXPECT_EQ(called, 0);
    seconds(0.1);
    EXPECT_EQ(called, 1);

    auto* o = Object::create("o");
    auto& t =
        tween::property(o->transform(), &Transform::localScale, &Transform::setLocalScale, Vec3(3), 0.5f);
    // The shortcut takes the object whose getter and setter it calls as the tween's target as
    // well, which a tween made from two lambdas cannot know by itself.
    EXPECT_TRUE(t.hasTarget());
    seconds(0.6);
    EXPECT_EQ(o->transform().localScale(), Vec3(3));
}
