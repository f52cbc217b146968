/*
 * Checks that a pool reuses idle values, creates new ones when it has none and discards those
 * above its limit, with callbacks logging each step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ObjectPool.hpp"

TEST(ObjectPool, TakesLastReturnedCreatesWhenEmptyAndDiscardsBeyondMax) {
    std::vector<std::string> events;
    int made = 0;
    engine::ObjectPool<int> pool(
        {[&] { return ++made; }, [&](int& i) { events.push_back("take" + std::to_string(i)); },
         [&](int& i) { events.push_back("return" + std::to_string(i)); },
         [&](int& i) { events.push_back("discard" + std::to_string(i)); }},
        10, 1);
    int a = pool.take();
    int b = pool.take();
    EXPECT_EQ(made, 2);
    pool.giveBack(a);
    pool.giveBack(b);  // over the maximum of one
    EXPECT_EQ(pool.countInactive(), 1u);
    EXPECT_EQ(pool.take(), a);
    // The return callback runs even for a value that is then discarded, so return2 comes before
    // discard2.
    EXPECT_EQ(events,
              (std::vector<std::string>{"take1", "take2", "return1", "return2", "discard2", "take1"}));
}

TEST(ObjectPool, DoubleReturnIsAnErrorAndChangesNothing) {
    // The last three callbacks are empty, so the pool must work without them.
    engine::ObjectPool<int> pool({[] { return 5; }, {}, {}, {}});
    int x = pool.take();
    pool.giveBack(x);
    pool.giveBack(x);
    EXPECT_EQ(pool.countInactive(), 1u);
}
