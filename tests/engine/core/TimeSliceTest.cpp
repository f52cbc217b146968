#include <vector>

#include "engine/core/Object.hpp"
#include "engine/core/TimeSlice.hpp"
#include "engine/core/World.hpp"
#include "support/EngineTest.hpp"

using namespace engine;

namespace {
struct Host : Component {};
class TimeSliceTest : public EngineTest {};

// Works in steps, one slice per frame while the budget is spent, and gives up once stopped.
Routine slicedWork(TimeSlice& slice, const bool& stop, std::vector<int>& steps, bool& gaveUp) {
    slice.begin();
    for (int i = 0; i < 4; ++i) {
        steps.push_back(static_cast<int>(Time::frameCount()));
        if (slice.outOfTime() && !co_await slice.nextSlice([&stop] { return stop; })) {
            gaveUp = true;
            co_return;
        }
    }
}
}  // namespace

TEST_F(TimeSliceTest, ASpentBudgetMovesTheNextStepToTheNextFrameAndAStopEndsTheWork) {
    double budget = 0;  // spent at once: one step per frame
    TimeSlice slice(&budget);
    EXPECT_TRUE(slice.outOfTime());
    bool stop = false, gaveUp = false;
    std::vector<int> steps;
    auto* host = Object::create("Host")->addComponent<Host>();
    host->startRoutine(slicedWork(slice, stop, steps, gaveUp));
    frames(1);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[1], steps[0] + 1);
    stop = true;
    frames(2);
    EXPECT_TRUE(gaveUp);
    EXPECT_EQ(steps.size(), 2u);

    // A budget on the virtual clock is never spent unless wall-clock budgets are on.
    budget = 4;
    slice.begin();
    EXPECT_FALSE(slice.outOfTime());
}
