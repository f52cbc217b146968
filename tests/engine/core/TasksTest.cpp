/*
 * Runs cancellation tokens, the main-thread queue and the worker pool against each other. Work
 * given to a pool ends on a worker, or inside the submit call for nested and deterministic
 * submissions, and its continuations wait until the test drains the main-thread queue. Deadlines
 * follow a clock moved by hand, and atomic flags hold workers busy so that each state can be
 * checked without guessing at timing. The queue is shared by the whole process, so tests that use
 * it clear it first.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/Cancellation.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/MainThread.hpp"
#include "engine/core/WorkerPool.hpp"

using namespace engine;

namespace {
struct ManualClock {
    std::shared_ptr<std::atomic<double>> now = std::make_shared<std::atomic<double>>(0.0);
    CancellationClock fn() const {
        // The returned function holds its own reference to the time, so later stores to now reach
        // it and it stays valid even after the ManualClock is gone.
        auto n = now;
        return [n] { return n->load(); };
    }
};
}  // namespace

TEST(Cancellation, CancelAndDeadlinesOnTheGivenClock) {
    EXPECT_FALSE(CancellationToken::none().isCancelled());
    EXPECT_FALSE(CancellationToken::none().canBeCancelled());

    CancellationSource s;
    auto token = s.token();
    EXPECT_FALSE(token.isCancelled());
    s.cancel();
    EXPECT_TRUE(token.isCancelled());

    ManualClock clock;
    CancellationSource timed(clock.fn());
    timed.cancelAfter(2.0);
    // The deadline was set at 0.0 with a delay of 2.0 and is inclusive: 1.99 is still early,
    // exactly 2.0 cancels.
    clock.now->store(1.99);
    EXPECT_FALSE(timed.token().isCancelled());
    clock.now->store(2.0);
    EXPECT_TRUE(timed.token().isCancelled());
    clock.now->store(0.0);  // once cancelled, it stays cancelled
    EXPECT_TRUE(timed.isCancelled());

    // The clock is back at 0.0, so a zero delay must cancel without the clock moving at all.
    CancellationSource immediate(clock.fn());
    immediate.cancelAfter(0);
    EXPECT_TRUE(immediate.isCancelled());
}

TEST(Cancellation, LinkedSourcesFollowEveryParentButNotTheOtherWay) {
    ManualClock clock;
    CancellationSource a, b(clock.fn());
    auto linked = CancellationSource::linked({a.token(), b.token()});
    EXPECT_FALSE(linked.isCancelled());
    linked.cancel();
    EXPECT_FALSE(a.isCancelled());

    // A fresh link is needed because the first one is already cancelled. The parent's deadline is
    // set after linking, and no cancel call is made: moving the clock to 1.5, past 1.0, must be
    // enough.
    auto second = CancellationSource::linked({a.token(), b.token()});
    b.cancelAfter(1.0);
    clock.now->store(1.5);
    EXPECT_TRUE(second.isCancelled());
    // Linked to a alone, since b has already expired. The cancel then has to travel two levels,
    // from a through third to grandchild.
    auto third = CancellationSource::linked({a.token()});
    auto grandchild = CancellationSource::linked({third.token()});
    a.cancel();
    EXPECT_TRUE(grandchild.token().isCancelled());
}

TEST(Cancellation, CancelFromAnotherThreadIsSeen) {
    CancellationSource s;
    auto token = s.token();
    std::thread t([&] { s.cancel(); });
    t.join();
    EXPECT_TRUE(token.isCancelled());
}

TEST(MainThread, DrainRunsPostedWorkInOrderAndDefersWorkPostedDuringTheDrain) {
    MainThread::clearPosted();
    std::vector<int> order;
    MainThread::post([&] { order.push_back(1); });
    MainThread::post([&] {
        order.push_back(2);
        MainThread::post([&] { order.push_back(4); });
    });
    // The throwing item sits between 2 and 3, so 3 in the result proves that the drain logs the
    // error and carries on.
    MainThread::post([&] { throw std::runtime_error("boom"); });
    MainThread::post([&] { order.push_back(3); });
    log::Capture capture;
    // Counts the four items queued when the drain began, the throwing one included. The nested
    // post is not among them and shows up as the one still pending.
    EXPECT_EQ(MainThread::drainPosted(), 4u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(capture.contains(LogLevel::Error, "boom"));
    EXPECT_EQ(MainThread::pendingCount(), 1u);
    MainThread::drainPosted();
    EXPECT_EQ(order.back(), 4);
}

TEST(MainThread, PostIsSafeFromManyThreads) {
    MainThread::clearPosted();
    std::atomic<int> ran{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            for (int j = 0; j < 250; ++j) MainThread::post([&] { ++ran; });
        });
    // Joining first puts all 4 * 250 = 1000 items in the queue before the single drain.
    for (auto& t : threads) t.join();
    MainThread::drainPosted();
    EXPECT_EQ(ran.load(), 1000);
    EXPECT_TRUE(MainThread::isMainThread());
}

class WorkerPoolTest : public ::testing::Test {
  protected:
    // Continuations capture locals of their test by reference, so one left in the queue must not
    // run in a later test, when those locals are gone.
    void SetUp() override { MainThread::clearPosted(); }
    void TearDown() override { MainThread::clearPosted(); }
};

TEST_F(WorkerPoolTest, ResultsComeBackAndContinuationsWaitForTheDrain) {
    WorkerPool pool(2);
    EXPECT_GE(pool.threadCount(), 2);
    auto h = pool.submit([] { return 6 * 7; });
    ASSERT_TRUE(h.wait(10.0));
    EXPECT_EQ(h.outcome(), TaskOutcome::Completed);
    EXPECT_EQ(h.result(), 42);
    EXPECT_TRUE(h.error().empty());

    int seen = 0;
    // The task is already done, yet the continuation is queued and not run at once. A plain int is
    // enough for seen because the continuation runs on this thread, inside drainPosted.
    h.then([&](const TaskHandle<int>& done) { seen = done.result(); });
    EXPECT_EQ(seen, 0);  // never inside the call
    MainThread::drainPosted();
    EXPECT_EQ(seen, 42);
}

TEST_F(WorkerPoolTest, WorkRunsOnWorkerThreads) {
    WorkerPool pool(2);
    const auto main = std::this_thread::get_id();
    auto h =
        pool.submit([main] { return std::this_thread::get_id() != main && WorkerPool::onWorkerThread(); });
    ASSERT_TRUE(h.wait(10.0));
    EXPECT_TRUE(h.result());
    EXPECT_FALSE(WorkerPool::onWorkerThread());
}

TEST_F(WorkerPoolTest, OutcomesForCancelledAndFailedWork) {
    WorkerPool pool(2);
    CancellationSource before;
    before.cancel();
    std::atomic<bool> ran{false};
    auto skipped = pool.submit([&] { ran = true; }, before.token());
    ASSERT_TRUE(skipped.wait(10.0));
    EXPECT_EQ(skipped.outcome(), TaskOutcome::Cancelled);
    EXPECT_FALSE(ran.load());

    // Work that sees its token cancelled part-way ends as cancelled, not completed.
    CancellationSource during;
    std::atomic<bool> started{false};
    auto stopped = pool.submit(
        [&](const CancellationToken& t) {
            // Tells the test that the body is running, so the cancel lands part-way and not while
            // the task is still queued, which would repeat the case above.
            started = true;
            while (!t.isCancelled()) std::this_thread::yield();
            return 1;
        },
        during.token());
    while (!started) std::this_thread::yield();
    EXPECT_FALSE(stopped.done());
    during.cancel();
    ASSERT_TRUE(stopped.wait(10.0));
    EXPECT_EQ(stopped.outcome(), TaskOutcome::Cancelled);
    // The body returned 1, but a cancelled task drops that and reports the default value.
    EXPECT_EQ(stopped.result(), 0);

    log::Capture capture;
    // The return type is spelled out because a body that only throws would be deduced as void.
    auto failed = pool.submit([]() -> int { throw std::runtime_error("disk on fire"); });
    ASSERT_TRUE(failed.wait(10.0));
    EXPECT_EQ(failed.outcome(), TaskOutcome::Failed);
    EXPECT_EQ(failed.error(), "disk on fire");
    EXPECT_TRUE(capture.contains(LogLevel::Error, "disk on fire"));
}

TEST_F(WorkerPoolTest, WaitTimesOutWhileWorkIsBusy) {
    WorkerPool pool(2);
    std::atomic<bool> release{false};
    auto h = pool.submit([&] {
        while (!release) std::this_thread::yield();
    });
    EXPECT_FALSE(h.wait(0.05));
    EXPECT_EQ(h.outcome(), TaskOutcome::Pending);
    release = true;
    // The task reads release by reference, and release is destroyed before pool, so the task has
    // to end before this scope does.
    EXPECT_TRUE(h.wait(10.0));
}

TEST_F(WorkerPoolTest, NestedSubmissionRunsInlineSoAWorkerNeverWaitsOnQueuedWork) {
    WorkerPool pool(2);
    std::atomic<bool> release{false};
    // Occupy one worker, so the nested waits below could only deadlock if they queued.
    auto blocker = pool.submit([&] {
        while (!release) std::this_thread::yield();
    });
    auto outer = pool.submit([&pool] {
        int total = 0;
        for (int i = 1; i <= 3; ++i) {
            auto step = pool.submit([i] { return i * 10; });
            // -1 marks a step that timed out. Five seconds is shorter than the outer wait of ten,
            // so a stuck first step is reported as a wrong result; otherwise the total is 10 + 20
            // + 30 = 60.
            if (!step.wait(5.0)) return -1;
            total += step.result();
        }
        return total;
    });
    ASSERT_TRUE(outer.wait(10.0));
    EXPECT_EQ(outer.result(), 60);
    release = true;
    blocker.wait(10.0);
}

TEST_F(WorkerPoolTest, DeterministicModeRunsAtSubmission) {
    WorkerPool pool(2);
    pool.setDeterministic(true);
    std::vector<int> order;
    // The body runs on this thread within submit, so order needs no lock and 1 comes before 2.
    auto a = pool.submit([&] {
        order.push_back(1);
        return std::string("a");
    });
    order.push_back(2);
    EXPECT_TRUE(a.done());
    EXPECT_EQ(a.result(), "a");
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    bool continued = false;
    a.then([&](const auto&) { continued = true; });
    EXPECT_FALSE(continued);
    MainThread::drainPosted();
    EXPECT_TRUE(continued);

    CancellationSource s;
    s.cancel();
    auto c = pool.submit([] { return 1; }, s.token());
    EXPECT_EQ(c.outcome(), TaskOutcome::Cancelled);
}

TEST_F(WorkerPoolTest, ContinuationAddedBeforeCompletionIsPostedOnce) {
    WorkerPool pool(2);
    std::atomic<bool> release{false};
    auto h = pool.submit([&] {
        while (!release) std::this_thread::yield();
        return 5;
    });
    int calls = 0;
    h.then([&](const TaskHandle<int>& d) { calls += d.result(); });
    release = true;
    ASSERT_TRUE(h.wait(10.0));
    MainThread::drainPosted();
    // A continuation posted twice would bring calls to 10.
    MainThread::drainPosted();
    EXPECT_EQ(calls, 5);
}

TEST_F(WorkerPoolTest, QueuedWorkEndsCancelledWhenThePoolStops) {
    // Handle and flag are declared outside the block: the handle is read after the pool is gone,
    // and the workers still read the flag while the pool is being destroyed.
    TaskHandle<int> queued;
    std::atomic<bool> release{false};
    {
        WorkerPool pool(2);
        std::atomic<int> busy{0};
        auto b1 = pool.submit([&] {
            ++busy;
            while (!release) std::this_thread::yield();
        });
        auto b2 = pool.submit([&] {
            ++busy;
            while (!release) std::this_thread::yield();
        });
        while (busy < 2) std::this_thread::yield();
        queued = pool.submit([] { return 1; });
        // Release comes from another thread because this one goes straight on to destroy the pool,
        // with both workers still spinning and the third task still queued.
        std::thread releaser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            release = true;
        });
        releaser.detach();
    }
    EXPECT_TRUE(queued.done());
    EXPECT_EQ(queued.outcome(), TaskOutcome::Cancelled);
}
