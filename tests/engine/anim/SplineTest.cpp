/*
 * Checks the spline curve by properties that must hold for any shape, then the components built on
 * it: a follower that moves an object, a sampler that hands out points and a generator that places
 * objects along the curve. Positions are addressed either by the parameter t, which runs evenly
 * over the segments, or by distance along the curve, and much of the checking is about the two
 * agreeing. The component tests use straight lines, where the expected positions can be worked out
 * by hand.
 */
#include "engine/anim/SplineComponents.hpp"
#include "engine/core/Object.hpp"
#include "support/EngineTest.hpp"

using namespace engine;

namespace {
float near(Vec3 a, Vec3 b) { return glm::length(a - b); }
}  // namespace

TEST(Spline, InvariantsOnOpenAndClosedCurves) {
    const std::vector<std::vector<Vec3>> shapes = {
        {{0, 0, 0}, {1, 0, 0}},
        {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 0}},
        {{0, 0, 0}, {0, 0, 0}, {2, 0, 0}},  // a repeated point
        {{-1, 5, 2}, {3, 3, 3}, {0, -2, 4}, {6, 1, 0}, {2, 2, 2}},
    };
    // Every shape runs both open and closed, including the two-point line and the one with a
    // repeated point, whose zero-length segment is where a division by length would fail.
    for (bool closed : {false, true}) {
        for (const auto& pts : shapes) {
            Spline s(pts, closed);
            SCOPED_TRACE(testing::Message() << pts.size() << " points, closed " << closed);
            // Through every control point, ends included.
            for (size_t i = 0; i < pts.size(); ++i) {
                // Control points lie at equal steps of t whatever their spacing. Four points give
                // thirds on an open curve and quarters on a closed one, where the extra segment
                // leads back to the first point.
                float t = static_cast<float>(i) / static_cast<float>(s.segmentCount());
                EXPECT_LT(near(s.position(t), pts[i]), 1e-4f);
            }
            // A curve through the points cannot be shorter than the straight lines between them. A
            // closed curve also has to cover the way from the last point back to the first.
            float chord = 0;
            for (size_t i = 1; i < pts.size(); ++i) chord += glm::length(pts[i] - pts[i - 1]);
            if (closed) chord += glm::length(pts.front() - pts.back());
            EXPECT_GE(s.length() + 1e-4f, chord);
            // Progress by distance is monotonic in t, and distances round-trip.
            float prevT = -1;
            for (int k = 0; k <= 50; ++k) {
                float d = s.length() * static_cast<float>(k) / 50.f;
                float t = s.tAtDistance(d);
                // On a closed curve the full length is the starting point again, so t may fall
                // back to 0 at k = 50 and that step is left out.
                if (k < 50 || !closed) {
                    EXPECT_GE(t, prevT);
                }
                prevT = t;
                if (k < 50) {
                    // The tolerance grows with the length, but does not drop below 1e-3 for short
                    // curves.
                    EXPECT_NEAR(s.distanceAtT(t), d, 1e-3f * std::max(1.f, s.length()));
                }
            }
        }
    }
    Spline open({{0, 0, 0}, {2, 0, 0}});
    EXPECT_LT(near(open.positionAtDistance(10), Vec3(2, 0, 0)), 1e-5f);  // clamped at the end
    EXPECT_LT(near(open.positionAtDistance(-1), Vec3(0)), 1e-5f);
    EXPECT_LT(near(open.directionAtDistance(1), Vec3(1, 0, 0)), 1e-4f);
    Spline ring({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, true);
    // A closed curve wraps where an open one clamps: half a unit past the full length is half a
    // unit from the start.
    EXPECT_LT(near(ring.positionAtDistance(ring.length() + 0.5f), ring.positionAtDistance(0.5f)), 1e-3f);
    // Both ends are among the samples, so on a ring the first and the last of the nine coincide.
    auto samples = ring.sample(9);
    EXPECT_EQ(samples.size(), 9u);
    EXPECT_LT(near(samples.front(), samples.back()), 1e-5f);
}

TEST(Spline, OrientationFacesAlongTheCurveWithItsUp) {
    Spline s({{0, 0, 0}, {0, 0, 5}, {0, 0, 10}});
    // One up vector for each control point. Up is +x here, so the object's own y axis must turn to
    // world x while z keeps facing along the curve.
    s.setUps({{1, 0, 0}, {1, 0, 0}, {1, 0, 0}});
    Quat q = s.orientationAtDistance(3);
    EXPECT_LT(near(q * Vec3(0, 0, 1), Vec3(0, 0, 1)), 1e-4f);
    EXPECT_LT(near(q * Vec3(0, 1, 0), Vec3(1, 0, 0)), 1e-4f);
}

class SplineFollowerTest : public EngineTest {};

TEST_F(SplineFollowerTest, StopsAtTheEndWithAnEventOrLoops) {
    auto* path = Object::create("path");
    auto* spline = path->addComponent<SplineComponent>();
    auto* a = Object::create("a", &path->transform());
    auto* b = Object::create("b", &path->transform());
    // The children's positions serve as control points, which gives a straight path of 3 units. At
    // speed 3 the rider is at 1.5 after 0.5 s and would reach the end after 1 s.
    a->transform().setPosition(Vec3(0, 0, 0));
    b->transform().setPosition(Vec3(3, 0, 0));
    spline->useChildren = true;

    auto* rider = Object::create("rider");
    auto* f = rider->addComponent<SplineFollower>();
    f->splineObject = "path";
    f->speed = 3;
    int ends = 0;
    f->endReached.add([&] { ++ends; });
    seconds(0.5);
    EXPECT_NEAR(rider->transform().position().x, 1.5f, 0.1f);
    EXPECT_LT(near(rider->transform().forward(), Vec3(1, 0, 0)), 1e-3f);
    seconds(1);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(f->isPlaying());
    EXPECT_NEAR(rider->transform().position().x, 3.f, 1e-4f);

    // Moving a control transform moves the curve.
    b->transform().setPosition(Vec3(6, 0, 0));
    f->atEnd = SplineFollower::EndBehaviour::Loop;
    // The follower stopped at the end, so it has to be put back and started again; changing atEnd
    // alone does neither.
    f->setToStart();
    f->play();
    // The path is now 6 units long. 2.5 s at speed 3 is 7.5 units, which wraps to 1.5, and passing
    // the end in a loop does not raise endReached.
    seconds(2.5);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(f->isPlaying());
    EXPECT_NEAR(f->distance, 1.5f, 0.1f);
}

TEST_F(SplineFollowerTest, SamplerAndSegmentGenerator) {
    auto* o = Object::create("line");
    auto* s = o->addComponent<SplineComponent>();
    s->points = {{0, 0, 0}, {4, 0, 0}};
    auto* sampler = o->addComponent<SplineSampler>();
    sampler->samples = 5;
    std::vector<Vec3> got;
    sampler->sampled.add([&](const std::vector<Vec3>& p) { got = p; });
    sampler->sample();
    ASSERT_EQ(got.size(), 5u);
    // Five samples over 4 units, ends included, are 4 / (5 - 1) = 1 unit apart.
    EXPECT_LT(near(got[1], Vec3(1, 0, 0)), 1e-3f);

    auto* parent = Object::create("segments");
    int built = 0;
    auto segs = generateSplineSegments(s->spline(), &parent->transform(), 4, [&](Object&, int) { ++built; });
    ASSERT_EQ(segs.size(), 4u);
    EXPECT_EQ(built, 4);
    EXPECT_EQ(parent->transform().childCount(), 4);
    // Four segments of 1 unit each are placed at their middles, so the first is at 0.5.
    EXPECT_NEAR(segs[0]->transform().position().x, 0.5f, 1e-3f);
}
