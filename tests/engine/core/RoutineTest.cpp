/*
 * Checks when routines start, wait, resume and stop, by running small coroutines on a host
 * component and stepping the world. A routine runs inside startRoutine up to its first real wait,
 * and the frames then resume it when that wait is due. Its life is tied to the host: deactivating
 * or destroying the object ends it, but disabling the component does not. Tests write progress
 * through pointers to locals, which must stay valid while the routine can still run.
 */
#include <string>
#include <vector>

#include "engine/core/Object.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/World.hpp"
#include "support/EngineTest.hpp"

using namespace engine;

namespace {
struct Host : Component {};

class Routines : public EngineTest {
  protected:
    Host* host = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        host = Object::create("Host")->addComponent<Host>();
    }
};

// Never ends by itself. It counts before waiting, so the total is 1 from the start plus 1 for each
// frame that resumes it.
Routine countFrames(int* n) {
    for (;;) {
        ++*n;
        co_await nextFrame();
    }
}
// The real flag picks the clock: real time goes on when the time scale is 0, scaled time does not.
Routine afterSeconds(float s, bool real, bool* done) {
    if (real)
        co_await WaitForSecondsRealtime(s);
    else
        co_await WaitForSeconds(s);
    *done = true;
}
}  // namespace

TEST_F(Routines, StartRunsSynchronouslyToFirstWait) {
    int n = 0;
    host->startRoutine(countFrames(&n));
    EXPECT_EQ(n, 1);
    frames(3);
    EXPECT_EQ(n, 4);
}

TEST_F(Routines, WaitKindsResumeWhenDue) {
    struct Case {
        const char* name;
        // A factory instead of a routine, so that each case builds its coroutine only after the
        // world has been reset.
        std::function<Routine(int*)> make;
        int framesUntilDone;  // at 60 fps
    };
    std::vector<Case> cases = {
        {"next frame",
         [](int* d) -> Routine {
             co_await nextFrame();
             *d = 1;
         },
         1},
        {"3 frames",
         [](int* d) -> Routine {
             co_await WaitFrames(3);
             *d = 1;
         },
         3},
        {"0.5 s",
         [](int* d) -> Routine {
             co_await WaitForSeconds(0.5f);
             *d = 1;
         },
         30},
        {"0 s is next frame",
         [](int* d) -> Routine {
             co_await WaitForSeconds(0);
             *d = 1;
         },
         1},
        {"fixed step",
         [](int* d) -> Routine {
             co_await WaitForFixedUpdate();
             *d = 1;
         },
         2},
        {"end of frame",
         [](int* d) -> Routine {
             co_await WaitForEndOfFrame();
             *d = 1;
         },
         1},
    };
    for (auto& c : cases) {
        // The reset clears the world the fixture's host was made in, so a new host is created
        // before the routine starts.
        resetAll();
        host = Object::create("Host")->addComponent<Host>();
        int done = 0;
        host->startRoutine(c.make(&done));
        EXPECT_EQ(done, 0) << c.name;
        // Checking one frame early as well as on the due frame catches waits that end too soon,
        // not only those that end late.
        frames(c.framesUntilDone - 1);
        EXPECT_EQ(done, 0) << c.name;
        frames(1);
        EXPECT_EQ(done, 1) << c.name;
    }
}

TEST_F(Routines, ConditionThatHoldsDoesNotSuspend) {
    int step = 0;
    auto r = [](int* s) -> Routine {
        *s = 1;
        // The condition is already met, so the routine carries on without giving up control and
        // reaches step 3 inside startRoutine.
        co_await WaitUntil([] { return true; });
        *s = 2;
        co_await WaitWhile([] { return false; });
        *s = 3;
    };
    host->startRoutine(r(&step));
    EXPECT_EQ(step, 3);
}

TEST_F(Routines, TimeScaleZeroFreezesScaledButNotRealWaits) {
    bool scaled = false, real = false;
    host->startRoutine(afterSeconds(0.5f, false, &scaled));
    host->startRoutine(afterSeconds(0.5f, true, &real));
    Time::setTimeScale(0);
    seconds(1.0);
    EXPECT_FALSE(scaled);
    EXPECT_TRUE(real);
    Time::setTimeScale(1);
    // No scaled time passed during the freeze, so the full 0.5 s is still to run; 0.6 s covers it.
    seconds(0.6);
    EXPECT_TRUE(scaled);
}

TEST_F(Routines, DeactivationAndDestructionStopButDisablingDoesNot) {
    int n = 0;
    host->startRoutine(countFrames(&n));
    host->setEnabled(false);
    frames(2);
    // One count from the start and two from the frames after disabling: the routine kept running.
    EXPECT_EQ(n, 3);
    host->object().setActive(false);
    frames(2);
    host->object().setActive(true);
    frames(2);
    EXPECT_EQ(n, 3);  // a stopped routine does not come back

    int m = 0;
    host->startRoutine(countFrames(&m));
    destroy(&host->object());
    frames(2);
    // The single count comes from the start itself; the object is destroyed before a frame can
    // resume the routine.
    EXPECT_EQ(m, 1);
}

TEST_F(Routines, RefusedOnInactiveObject) {
    log::Capture cap;
    host->object().setActive(false);
    int n = 0;
    auto h = host->startRoutine(countFrames(&n));
    EXPECT_FALSE(h.isRunning());
    // Not even the part before the first wait ran, so a refused routine has no side effects.
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(cap.contains("Cannot start a routine"));
}

TEST_F(Routines, ParentWaitsForChildAndStoppingParentStopsChild) {
    std::vector<std::string> log;
    auto child = [](std::vector<std::string>* l) -> Routine {
        l->push_back("child start");
        co_await WaitFrames(2);
        l->push_back("child end");
    };
    // The child is captured by the lambda object, not by the coroutine, so parent must outlive
    // every routine made from it; as a local of the test it does.
    auto parent = [child](std::vector<std::string>* l) -> Routine {
        l->push_back("parent start");
        // Awaiting the child runs it at once to its own first wait, which is why both start lines
        // appear before any frame.
        co_await child(l);
        l->push_back("parent end");
    };
    host->startRoutine(parent(&log));
    EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start"}));
    frames(2);
    // The parent resumes in the same frame in which the child ends, without an extra frame between
    // them.
    EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start", "child end", "parent end"}));

    log.clear();
    auto h = host->startRoutine(parent(&log));
    // Only the parent's handle is stopped, yet the child's end line must not appear either.
    h.stop();
    frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start"}));
}

TEST_F(Routines, ExceptionEndsOnlyThatRoutine) {
    log::Capture cap;
    int n = 0;
    auto bad = []() -> Routine {
        // The wait moves the exception out of startRoutine and into a later frame.
        co_await nextFrame();
        throw std::runtime_error("routine broke");
    };
    auto h = host->startRoutine(bad());
    host->startRoutine(countFrames(&n));
    frames(2);
    EXPECT_TRUE(cap.contains(LogLevel::Error, "routine broke"));
    EXPECT_FALSE(h.isRunning());
    EXPECT_EQ(h.outcome(), TaskOutcome::Failed);
    // One count from the start plus two frames: the failure did not disturb the other routine on
    // the same host.
    EXPECT_EQ(n, 3);
}

TEST_F(Routines, InvokeScaledAndRealTime) {
    int scaled = 0, real = 0;
    host->invoke([&] { ++scaled; }, 0.2f);
    host->invoke([&] { ++real; }, 0.2f, true);
    Time::setTimeScale(0);
    seconds(0.5);
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(real, 1);
    Time::setTimeScale(1);
    seconds(0.3);
    // The 0.2 s delay starts to pass only after the scale is restored, and the call happens once,
    // not repeatedly.
    EXPECT_EQ(scaled, 1);
}

TEST_F(Routines, CustomWaitAndTaskBoundToOwner) {
    struct Gate : CustomWait {
        bool open = false;
        bool keepWaiting() const override { return !open; }
    } gate;
    bool passed = false;
    auto r = [](Gate* g, bool* p) -> Routine {
        // The gate is passed by pointer and awaited in place, so opening it from the test is seen
        // at the next frame.
        co_await *g;
        *p = true;
    };
    host->startRoutine(r(&gate, &passed));
    frames(2);
    EXPECT_FALSE(passed);
    gate.open = true;
    frames(1);
    EXPECT_TRUE(passed);

    int n = 0;
    // The task is started without the host's startRoutine and is tied to it only by the owner
    // reference; destroying the owner ends it as cancelled, not failed.
    auto task = startTask(countFrames(&n), {}, AnyRef(host));
    destroy(&host->object());
    frames(2);
    EXPECT_EQ(task.outcome(), TaskOutcome::Cancelled);
}
