// The paint ray's triangle tree against testing every triangle.
#include <random>

#include "MeshPaintFixtures.hpp"

using namespace meshpainttest;

namespace {

// Compares MeshPaintTree with plain loops over all triangles, which are slow but simple enough to
// serve as the reference. Random rays are checked for hit or miss and for distance, and random
// boxes for the exact set of triangles returned. The last test goes through a part instead, where
// the ray also has to pass through a moved, stretched and mirrored transform.
struct BruteHit {
    int triangle = -1;
    float t = 0;
};

// Solves each ray and triangle pair for the barycentrics u and v and the ray parameter t, and
// keeps the smallest positive t. The sign of det is not tested, so triangles are hit from either
// side. The index stays -1 on a miss.
BruteHit bruteForce(const Mesh& m, Vec3 o, Vec3 d) {
    BruteHit best;
    for (size_t i = 0; i + 2 < m.triangles.size(); i += 3) {
        Vec3 a = m.vertices[m.triangles[i]], e1 = m.vertices[m.triangles[i + 1]] - a,
             e2 = m.vertices[m.triangles[i + 2]] - a;
        Vec3 p = glm::cross(d, e2);
        float det = glm::dot(e1, p);
        // A determinant near zero means the ray runs parallel to the triangle or the triangle has
        // no area, and dividing by it would give meaningless values.
        if (std::fabs(det) < 1e-12f) continue;
        Vec3 s = o - a, q = glm::cross(s, e1);
        float u = glm::dot(s, p) / det, v = glm::dot(d, q) / det, t = glm::dot(e2, q) / det;
        // The tree's slack on shared edges.
        if (u < -1e-5f || v < -1e-5f || u + v > 1 + 1e-5f || t <= 0) continue;
        if (best.triangle < 0 || t < best.t) best = {static_cast<int>(i / 3), t};
    }
    return best;
}

}  // namespace

TEST(MeshPaintTree, RaysHitWhatTestingEveryTriangleFinds) {
    struct Case {
        const char* name;
        std::shared_ptr<Mesh> mesh;
    };
    const Case cases[] = {
        {"sphere", uvSphere(1, 48, 24)}, {"plate", plate(0.01f)}, {"half", uvSphere(1, 32, 16, 0, 8)}};
    // A fixed seed gives the same rays on each run, so a reported ray number can be reproduced.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(-1.f, 1.f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto tree = MeshPaintTree::build(c.mesh->vertices, c.mesh->uv, MeshPaintTree::trianglesOf(*c.mesh));
        int hits = 0;
        for (int i = 0; i < 2000; ++i) {
            // From outside the unit box towards a point near it: some miss, some graze.
            Vec3 o = glm::normalize(Vec3(unit(rng), unit(rng), unit(rng))) * 3.f;
            Vec3 target = Vec3(unit(rng), unit(rng), unit(rng)) * 1.2f;
            // The direction is not normalised, so t = 1 lies at the target. Both searches get the
            // same d, which keeps their t values comparable.
            Vec3 d = target - o;
            BruteHit want = bruteForce(*c.mesh, o, d);
            auto got = tree->raycast(o, d);
            ASSERT_EQ(got.has_value(), want.triangle >= 0) << "ray " << i;
            if (!got) continue;
            ++hits;
            // Only t is compared, not the triangle, since a ray through a shared edge may be
            // credited to either neighbour.
            EXPECT_NEAR(got->t, want.t, 1e-4f) << "ray " << i;
        }
        // At least a tenth of the 2000 rays must hit, or the comparison would mostly cover misses.
        EXPECT_GT(hits, 200);
    }
}

TEST(MeshPaintTree, ABoxQueryFindsEveryTriangleTouchingIt) {
    auto mesh = uvSphere(1, 48, 24);
    auto tree = MeshPaintTree::build(mesh->vertices, mesh->uv, MeshPaintTree::trianglesOf(*mesh));
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> unit(-1.f, 1.f);
    for (int i = 0; i < 200; ++i) {
        // The box is a cube with a half size between 0.05 and 0.25.
        Vec3 c = Vec3(unit(rng), unit(rng), unit(rng)), h = Vec3(0.05f + 0.2f * std::fabs(unit(rng)));
        std::vector<int32_t> found;
        tree->overlapping(c - h, c + h, found);
        // The reference list is ascending by construction, so sorting makes the two comparable.
        // Duplicates survive the sort, so a triangle reported twice fails.
        std::sort(found.begin(), found.end());
        std::vector<int32_t> want;
        for (size_t t = 0; t + 2 < mesh->triangles.size(); t += 3) {
            Vec3 a = mesh->vertices[mesh->triangles[t]], b = mesh->vertices[mesh->triangles[t + 1]],
                 d = mesh->vertices[mesh->triangles[t + 2]];
            // Touching means that the triangle's bounding box meets the query box, edges included.
            // The triangle itself may still miss it.
            Vec3 lo = glm::min(a, glm::min(b, d)), hi = glm::max(a, glm::max(b, d));
            if (glm::all(glm::lessThanEqual(lo, c + h)) && glm::all(glm::greaterThanEqual(hi, c - h)))
                want.push_back(static_cast<int32_t>(t / 3));
        }
        EXPECT_EQ(found, want) << "box " << i;
    }
}

TEST_F(MeshPaintTest, APartsRayMeetsItsMovedScaledAndMirroredTriangles) {
    auto mesh = uvSphere(1);
    MeshPaintable* p = part("ball", mesh, {2, 1, 0});
    // The negative x scale mirrors the mesh and so reverses the winding of its triangles.
    p->transform().setLocalScale({-2, 1, 1});
    frames(2);
    // The mirrored, stretched sphere: an ellipsoid of half-axes 2, 1, 1 round (2, 1, 0).
    auto h = p->raycast({{2, 1, -5}, {0, 0, 1}});
    ASSERT_TRUE(h.has_value());
    // The front lies at z = -1 and the ray starts at z = -5, so the distance is 4 in world units.
    EXPECT_NEAR(h->distance, 4.f, 1e-3f);
    EXPECT_NEAR(h->normal.z, -1.f, 1e-2f) << "the front face's normal stays outward under mirroring";
    auto side = p->raycast({{-5, 1, 0}, {1, 0, 0}});
    ASSERT_TRUE(side.has_value());
    // The half-axis of 2 about the centre x = 2 puts the left end at x = 0.
    EXPECT_NEAR(side->point.x, 0.f, 1e-2f);
    // The ellipsoid's top is at y = 2, so a ray at 2.5 passes above it.
    EXPECT_FALSE(p->raycast({{2, 2.5f, -5}, {0, 0, 1}}).has_value());
    EXPECT_FALSE(p->raycast({{2, 1, -5}, {0, 0, -1}}).has_value()) << "behind the ray's origin";
}
