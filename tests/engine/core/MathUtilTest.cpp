/*
 * Pins the results of the maths helpers for scalars, vectors, angles and quaternions, with most
 * attention to edges such as ties, inverted bounds, zero-length input and wrap-around. Some checks
 * demand the exact float, while others allow a tolerance for accumulated or trigonometric error.
 * Rotations are compared by the angle between them, because a quaternion and its negation describe
 * the same rotation. The tests share no state, and smoothDamp keeps its velocity in a variable
 * that the caller owns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/MathUtil.hpp"

namespace m = engine::math;
using engine::Quat;
using engine::Vec2;
using engine::Vec3;

TEST(MathUtil, RoundingIsHalfToEven) {
    struct Case {
        float in;
        int out;
    };
    // Ties go to the even neighbour, so 1.5 and 2.5 both give 2. The input 2.4999998 lies just
    // under a tie and 2.6 just over one, which shows that only exact halves get this treatment.
    for (const Case& c : {Case{0.5f, 0}, Case{1.5f, 2}, Case{2.5f, 2}, Case{3.5f, 4}, Case{-0.5f, 0},
                          Case{-1.5f, -2}, Case{-2.5f, -2}, Case{2.4999998f, 2}, Case{2.6f, 3}}) {
        EXPECT_EQ(m::roundToInt(c.in), c.out) << c.in;
        // For -0.5 the float result may be negative zero; it compares equal to 0, so the sign of
        // zero is not checked.
        EXPECT_EQ(m::round(c.in), static_cast<float>(c.out)) << c.in;
    }
    EXPECT_EQ(m::floorToInt(-1.5f), -2);
    EXPECT_EQ(m::ceilToInt(-1.5f), -1);
    EXPECT_EQ(m::truncateToInt(-1.5f), -1);
    EXPECT_EQ(m::truncateToInt(1.9f), 1);
    // Input with no int value gives the smallest int: NaN here, and 3e9 below, which is above the
    // int maximum of 2147483647.
    EXPECT_EQ(m::roundToInt(std::nanf("")), std::numeric_limits<int>::min());
    EXPECT_EQ(m::floorToInt(3e9f), std::numeric_limits<int>::min());
}

TEST(MathUtil, ClampTestsTheMinimumFirst) {
    EXPECT_EQ(m::clamp(5.f, 0.f, 10.f), 5.f);
    EXPECT_EQ(m::clamp(-1.f, 0.f, 10.f), 0.f);
    EXPECT_EQ(m::clamp(11.f, 0.f, 10.f), 10.f);
    // Inverted bounds: below the minimum gives the minimum, otherwise above max gives max.
    EXPECT_EQ(m::clamp(0.f, 5.f, 1.f), 5.f);
    EXPECT_EQ(m::clamp(6.f, 5.f, 1.f), 1.f);
    EXPECT_EQ(m::clamp(0, 5, 1), 5);
    EXPECT_EQ(m::clamp01(1.5f), 1.f);
    EXPECT_EQ(m::clamp01(-0.5f), 0.f);
}

TEST(MathUtil, InterpolationHelpers) {
    EXPECT_EQ(m::lerp(0.f, 10.f, 1.5f), 10.f);
    EXPECT_EQ(m::lerpUnclamped(0.f, 10.f, 1.5f), 15.f);
    EXPECT_EQ(m::inverseLerp(2.f, 4.f, 3.f), 0.5f);
    // Both ends are equal, so the range has no length to divide by; the result is 0.
    EXPECT_EQ(m::inverseLerp(2.f, 2.f, 3.f), 0.f);
    EXPECT_EQ(m::inverseLerp(2.f, 4.f, 9.f), 1.f);
    EXPECT_EQ(m::moveTowards(0.f, 10.f, 3.f), 3.f);
    EXPECT_EQ(m::moveTowards(0.f, -10.f, 3.f), -3.f);
    // Only 1 remains and the step is 3, so the result stops on the target instead of passing it.
    EXPECT_EQ(m::moveTowards(9.f, 10.f, 3.f), 10.f);
    // The distance is 5, so a step of 1 moves by (3, 4) / 5 = (0.6, 0.8).
    EXPECT_EQ(m::moveTowards(Vec2(0, 0), Vec2(3, 4), 1.f), Vec2(0.6f, 0.8f));
    EXPECT_EQ(m::moveTowards(Vec3(0, 0, 0), Vec3(0, 0, 1), 5.f), Vec3(0, 0, 1));
    EXPECT_EQ(m::smoothStep(0.f, 10.f, 0.5f), 5.f);
    EXPECT_EQ(m::smoothStep(0.f, 10.f, 2.f), 10.f);
    // The curve is t * t * (3 - 2t): 0.0625 * 2.5 = 0.15625.
    EXPECT_NEAR(m::smoothStep(0.f, 1.f, 0.25f), 0.15625f, 1e-6f);
}

TEST(MathUtil, SmoothDampApproachesWithoutOvershoot) {
    float v = 0, x = 0;
    for (int i = 0; i < 200; ++i) {
        // The velocity v is updated by each call and must be carried into the next one. The 200
        // steps cover about 3.3 s, roughly eleven times the smoothing time of 0.3 s.
        x = m::smoothDamp(x, 10.f, v, 0.3f, 1.f / 60.f);
        ASSERT_LE(x, 10.f);
    }
    EXPECT_NEAR(x, 10.f, 1e-3f);
    float v2 = 0;
    const float limited = m::smoothDamp(0.f, 100.f, v2, 1.f, 0.1f, 1.f);
    EXPECT_LT(limited, 0.2f);  // max speed 1 over 0.1 s
    Vec3 vv(0);
    Vec3 p(0);
    for (int i = 0; i < 300; ++i) p = m::smoothDamp(p, Vec3(1, 2, 3), vv, 0.2f, 1.f / 60.f);
    EXPECT_NEAR(p.z, 3.f, 1e-3f);
}

TEST(MathUtil, RepeatPingPongAndDeltaAngle) {
    struct Case {
        float t, len, rep, ping;
    };
    // Repeat wraps into a span of len, while ping-pong folds over a period of twice len. For t =
    // -0.5 and len = 2, repeat gives -0.5 + 2 = 1.5; ping-pong wraps to 3.5 within 4 and folds
    // back to 4 - 3.5 = 0.5.
    for (const Case& c : {Case{5.5f, 2.f, 1.5f, 1.5f}, Case{-0.5f, 2.f, 1.5f, 0.5f}, Case{3.f, 2.f, 1.f, 1.f},
                          Case{2.f, 2.f, 0.f, 2.f}, Case{0.f, 2.f, 0.f, 0.f}}) {
        EXPECT_FLOAT_EQ(m::repeat(c.t, c.len), c.rep) << c.t;
        EXPECT_FLOAT_EQ(m::pingPong(c.t, c.len), c.ping) << c.t;
    }
    // The plain difference is 340, and the shorter way round is 340 - 360 = -20.
    EXPECT_EQ(m::deltaAngle(10.f, 350.f), -20.f);
    EXPECT_EQ(m::deltaAngle(350.f, 10.f), 20.f);
    // A half turn is equally short both ways and reads as +180, not -180.
    EXPECT_EQ(m::deltaAngle(0.f, 180.f), 180.f);
    EXPECT_EQ(m::deltaAngle(0.f, 540.f), 180.f);
}

TEST(MathUtil, ApproximatelyUsesRelativeAndTinyAbsoluteTolerance) {
    EXPECT_TRUE(m::approximately(1.f, 1.f + 1e-7f));
    EXPECT_FALSE(m::approximately(1.f, 1.00001f));
    // The tolerance grows with the values: a gap of 0.5 passes at a million, though 0.00001 fails
    // at 1.
    EXPECT_TRUE(m::approximately(1e6f, 1e6f + 0.5f));
    // The product is about 1e-38, and even that is too far from zero; the absolute tolerance
    // covers only far smaller values such as the smallest denormal.
    EXPECT_FALSE(m::approximately(0.f, 1e-40f * 100.f));
    EXPECT_TRUE(m::approximately(0.f, std::numeric_limits<float>::denorm_min()));
    EXPECT_TRUE(m::approximately(0.f, 0.f));
    // Zero counts as positive, so sign never returns 0 for it.
    EXPECT_EQ(m::sign(0.f), 1.f);
    EXPECT_EQ(m::sign(-0.5f), -1.f);
    EXPECT_TRUE(m::nearlyEqual(Vec3(1, 2, 3), Vec3(1, 2, 3.000005f)));
    EXPECT_FALSE(m::nearlyEqual(Vec2(1, 2), Vec2(1, 2.0001f)));
}

TEST(MathUtil, NormaliseAndAngleGuardTinyVectors) {
    // A length of 1e-5 still counts as no direction and gives the zero vector, while 2e-5 is
    // scaled up to unit length.
    EXPECT_EQ(m::normalize(Vec3(1e-5f, 0, 0)), Vec3(0));
    EXPECT_EQ(m::normalize(Vec3(2e-5f, 0, 0)), Vec3(1, 0, 0));
    EXPECT_EQ(m::normalize(Vec2(0, 3)), Vec2(0, 1));
    EXPECT_EQ(m::angle(Vec3(0), Vec3(1, 0, 0)), 0.f);
    EXPECT_FLOAT_EQ(m::angle(Vec3(1, 0, 0), Vec3(0, 1, 0)), 90.f);
    EXPECT_FLOAT_EQ(m::angle(Vec3(1, 0, 0), Vec3(-1, 0, 0)), 180.f);
    EXPECT_EQ(m::angle(Vec3(1, 1, 0), Vec3(1, 1, 0)), 0.f);  // clamped cosine, no NaN
    EXPECT_FLOAT_EQ(m::signedAngle(Vec2(1, 0), Vec2(0, 1)), 90.f);
    EXPECT_FLOAT_EQ(m::signedAngle(Vec2(1, 0), Vec2(0, -1)), -90.f);
    // The cross product of +x and +z is -y, which points against the +y axis, so the angle is
    // negative; reversing the axis reverses the sign.
    EXPECT_FLOAT_EQ(m::signedAngle(Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0)), -90.f);
    EXPECT_FLOAT_EQ(m::signedAngle(Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(0, -1, 0)), 90.f);
}

TEST(MathUtil, OrthoNormalizeMakesAnOrthonormalPair) {
    Vec3 n(0, 2, 0), t(1, 1, 0);
    // Both arguments are changed in place. The first becomes (0, 1, 0), and the second loses its
    // part along it: (1, 1, 0) - (0, 1, 0) = (1, 0, 0).
    m::orthoNormalize(n, t);
    EXPECT_EQ(n, Vec3(0, 1, 0));
    EXPECT_NEAR(t.x, 1.f, 1e-6f);
    EXPECT_NEAR(t.y, 0.f, 1e-6f);
}

// Passes when the rotations are less than 0.05 degrees apart, whatever the signs of the
// quaternions.
static void expectSameRotation(Quat a, Quat b) {
    EXPECT_LT(m::angle(a, b), 0.05f) << "dot " << glm::dot(a, b);
}

TEST(MathUtil, EulerAppliesZThenXThenY) {
    // Rotating +x by z 90 gives +y; then x 90 turns +y into +z; then y 90 turns +z into +x.
    const Quat q = m::euler(90.f, 90.f, 90.f);
    const Vec3 v = q * Vec3(1, 0, 0);
    EXPECT_NEAR(v.x, 1.f, 1e-5f);
    EXPECT_NEAR(v.y, 0.f, 1e-5f);
    EXPECT_NEAR(v.z, 0.f, 1e-5f);
    const Vec3 f = m::euler(0.f, 90.f, 0.f) * Vec3(0, 0, 1);
    EXPECT_NEAR(f.x, 1.f, 1e-6f);
}

TEST(MathUtil, EulerAnglesRoundTripIntoZeroTo360) {
    struct Case {
        Vec3 in, out;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},       {{10, 20, 30}, {10, 20, 30}},     {{-10, -20, -30}, {350, 340, 330}},
        {{0, 370, 0}, {0, 10, 0}},    {{45, 0, 0}, {45, 0, 0}},         {{0, 0, 270}, {0, 0, 270}},
        {{80, 190, 5}, {80, 190, 5}}, {{300, 45, 100}, {300, 45, 100}},
    };
    for (const auto& c : cases) {
        const Vec3 e = m::eulerAngles(m::euler(c.in));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.f);
            EXPECT_LT(e[i], 360.f);
            // The difference is taken around the circle, so a result just under 360 still matches
            // an expected 0; the range itself is checked above.
            const float d = std::fabs(m::deltaAngle(e[i], c.out[i]));
            EXPECT_LT(d, 0.01f) << "in " << c.in.x << "," << c.in.y << "," << c.in.z << " axis " << i
                                << " got " << e[i];
        }
    }
    // Pitch 90 (gimbal lock) still reads back as the same rotation with x near 90.
    const Quat locked = m::euler(90.f, 30.f, 20.f);
    const Vec3 e = m::eulerAngles(locked);
    EXPECT_NEAR(e.x, 90.f, 1.5f);
    // At this pitch y and z turn about the same axis and their split is not unique, so the
    // rotation is compared instead of the angles.
    expectSameRotation(m::euler(e), locked);
    // Pitch over 90 folds: (100, 0, 0) reads as (80, 180, 180).
    const Vec3 folded = m::eulerAngles(m::euler(100.f, 0.f, 0.f));
    EXPECT_NEAR(folded.x, 80.f, 1e-3f);
    EXPECT_NEAR(folded.y, 180.f, 1e-3f);
    EXPECT_NEAR(folded.z, 180.f, 1e-3f);
}

TEST(MathUtil, WrapAngleNeverGives360) {
    // Adding 360 to -1e-6 rounds to exactly 360 in float, which has to be turned into 0 to keep
    // the result below 360.
    EXPECT_EQ(m::wrapAngle360(-1e-6f), 0.f);
    EXPECT_EQ(m::wrapAngle360(360.f), 0.f);
    EXPECT_EQ(m::wrapAngle360(-90.f), 270.f);
    EXPECT_EQ(m::wrapAngle360(725.f), 5.f);
}

TEST(MathUtil, QuaternionHelpers) {
    const Quat id(1, 0, 0, 0);
    const Quat y90 = m::angleAxis(90.f, Vec3(0, 1, 0));
    EXPECT_NEAR(m::angle(id, y90), 90.f, 1e-3f);
    EXPECT_EQ(m::angle(id, Quat(-1, 0, 0, 0)), 0.f);                   // same rotation, opposite sign
    EXPECT_EQ(m::angle(id, m::angleAxis(0.01f, Vec3(1, 0, 0))), 0.f);  // below the dot threshold
    expectSameRotation(m::slerp(id, y90, 0.5f), m::angleAxis(45.f, Vec3(0, 1, 0)));
    // The factor 2 is clamped to 1, so the result is the end rotation.
    expectSameRotation(m::lerp(id, y90, 2.f), y90);
    // The end is negated but is the same rotation. Blending it without flipping the sign would go
    // the long way round and miss 45 degrees.
    expectSameRotation(m::lerp(id, Quat(-y90.w, -y90.x, -y90.y, -y90.z), 0.5f),
                       m::angleAxis(45.f, Vec3(0, 1, 0)));

    const Quat look = m::lookRotation(Vec3(1, 0, 0));
    const Vec3 f = look * Vec3(0, 0, 1), u = look * Vec3(0, 1, 0);
    EXPECT_NEAR(f.x, 1.f, 1e-5f);
    EXPECT_NEAR(u.y, 1.f, 1e-5f);
    const Vec3 down = m::lookRotation(Vec3(0, -1, 0)) * Vec3(0, 0, 1);  // forward parallel to up
    EXPECT_NEAR(down.y, -1.f, 1e-5f);
    // A zero forward vector gives the identity rotation.
    expectSameRotation(m::lookRotation(Vec3(0)), id);

    // The target has length 2, so the inputs need not be unit vectors.
    const Vec3 r = m::fromToRotation(Vec3(1, 0, 0), Vec3(0, 0, 2)) * Vec3(1, 0, 0);
    EXPECT_NEAR(r.z, 1.f, 1e-5f);
    // Opposite directions leave many possible axes, so only the rotated vector is checked, not the
    // rotation chosen.
    const Vec3 opposite = m::fromToRotation(Vec3(1, 0, 0), Vec3(-1, 0, 0)) * Vec3(1, 0, 0);
    EXPECT_NEAR(opposite.x, -1.f, 1e-5f);
}
