/*
 * Checks the ranges, seeding and draw counting of the random generator, both as separate instances
 * and through the global one. Fixed seeds make each run repeat the same draws, so the sampling
 * loops cannot fail by chance from one run to the next.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Random.hpp"

using engine::RandomGenerator;

TEST(Random, IntRangeExcludesMaximumAndGivesMinimumForEmptyRanges) {
    RandomGenerator g(7);
    struct Case {
        int min, max, expected;
    };
    // Each range holds at most one value or is inverted, so the minimum is the only allowed
    // answer: (3, 4) can give only 3, and (10, -10) gives 10.
    for (const Case& c : {Case{5, 5, 5}, Case{5, 4, 5}, Case{3, 4, 3}, Case{-2, -1, -2}, Case{10, -10, 10}}) {
        for (int i = 0; i < 50; ++i) EXPECT_EQ(g.range(c.min, c.max), c.expected) << c.min << " " << c.max;
    }
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = g.range(0, 4);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 4);
        seen.insert(v);
    }
    // With the maximum excluded, 0 to 3 are the possible values, and all four must have appeared.
    EXPECT_EQ(seen.size(), 4u);
}

TEST(Random, IntRangeCoversTheWholeIntSpanWithoutOverflow) {
    RandomGenerator g(11);
    bool negative = false, positive = false;
    for (int i = 0; i < 1000; ++i) {
        // The width of this range is 4294967295, which does not fit in an int, so a signed
        // subtraction would overflow.
        const int v = g.range(INT_MIN, INT_MAX);
        EXPECT_LT(v, INT_MAX);
        negative |= v < 0;
        positive |= v > 0;
    }
    EXPECT_TRUE(negative && positive);
}

TEST(Random, FloatRangeAndValueStayInsideBothEnds) {
    RandomGenerator g(3);
    for (int i = 0; i < 5000; ++i) {
        const float v = g.value();
        ASSERT_GE(v, 0.f);
        ASSERT_LE(v, 1.f);
        const float r = g.range(-2.f, 3.f);
        ASSERT_GE(r, -2.f);
        // Unlike the int range, the float range may return its upper end.
        ASSERT_LE(r, 3.f);
    }
    EXPECT_EQ(g.range(2.f, 2.f), 2.f);
    // Reversed float bounds still give a value between the two, whereas reversed int bounds give
    // the first argument.
    const float reversed = g.range(3.f, 1.f);
    EXPECT_GE(reversed, 1.f);
    EXPECT_LE(reversed, 3.f);
}

TEST(Random, GeometricDrawsLieInsideTheUnitShapes) {
    RandomGenerator g(5);
    for (int i = 0; i < 2000; ++i) {
        const auto c = g.insideUnitCircle();
        ASSERT_LE(c.x * c.x + c.y * c.y, 1.f);
        const auto s = g.insideUnitSphere();
        ASSERT_LE(s.x * s.x + s.y * s.y + s.z * s.z, 1.f);
    }
}

TEST(Random, SameSeedGivesSameSequenceAndDrawsAreCounted) {
    RandomGenerator a(42), b(42);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(a.range(0, 1000), b.range(0, 1000));
        EXPECT_EQ(a.value(), b.value());
    }
    // Each of the 100 passes draws twice from a, once for the range and once for the value.
    EXPECT_EQ(a.drawCount(), 200u);
    a.insideUnitSphere();  // one draw, however many tries it takes
    EXPECT_EQ(a.drawCount(), 201u);
    a.setSeed(42);
    EXPECT_EQ(a.drawCount(), 0u);
}

TEST(Random, GlobalGeneratorIsFixedByItsSeed) {
    engine::Random::setSeed(99);
    const int first = engine::Random::range(0, 1 << 30);
    const float second = engine::Random::value();
    EXPECT_EQ(engine::Random::drawCount(), 2u);
    // Seeding again restarts the sequence, so the same calls in the same order must repeat both
    // results.
    engine::Random::setSeed(99);
    EXPECT_EQ(engine::Random::range(0, 1 << 30), first);
    EXPECT_EQ(engine::Random::value(), second);
    RandomGenerator own(99);
    EXPECT_EQ(own.range(0, 1 << 30), first);  // own generators follow the same algorithm
}
