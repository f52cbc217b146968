// 3D queries: rays on meshes (triangle, barycentrics, uv0), box and capsule overlaps, and the
// penetration of two colliders at given poses.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "engine/core/Object.hpp"
#include "engine/physics3d/Collider.hpp"
#include "engine/physics3d/Physics3D.hpp"
#include "engine/physics3d/Rigidbody.hpp"
#include "support/EngineTest.hpp"

using namespace engine;

namespace {

// Builds small scenes of boxes, spheres and a generated sphere mesh, queries them, and compares
// the answers with values worked out from the geometry. The mesh test goes from ray to triangle
// index, to corner weights, to rebuilt point, so the vertex and index arrays filled here are also
// the reference for the answer. The overlap and penetration tests run tables of cases against
// colliders placed once, so their layout must suit every row.
constexpr float kPi = 3.14159265358979f;

class Physics3DQueryTest : public EngineTest {
  protected:
    static BoxCollider* box(const std::string& name, Vec3 pos, Vec3 size) {
        Object* o = Object::create(name);
        o->transform().setPosition(pos);
        auto* c = o->addComponent<BoxCollider>();
        c->size = size;
        return c;
    }
};

// A UV sphere: u runs with longitude (0 at +x, towards +z), v from the south pole (0) to the north (1).
MeshCollider* uvSphere(Object* o, float radius, int slices, int stacks) {
    auto* m = o->addComponent<MeshCollider>();
    for (int j = 0; j <= stacks; ++j)
        for (int i = 0; i <= slices; ++i) {
            // The last column, i == slices, lies where column 0 does but carries u = 1. Sharing
            // the vertices instead would make u run back from near 1 to 0 across the final slice.
            // With 24 slices and 12 stacks this gives 25 x 13 = 325 vertices.
            float u = static_cast<float>(i) / static_cast<float>(slices);
            float v = static_cast<float>(j) / static_cast<float>(stacks);
            float lon = u * 2 * kPi, lat = (v - 0.5f) * kPi;
            m->vertices.push_back(
                radius * Vec3(std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)));
            m->uv0.push_back({u, v});
        }
    for (int j = 0; j < stacks; ++j)
        for (int i = 0; i < slices; ++i) {
            // A row holds slices + 1 vertices, so c and d sit above a and b. With 24 slices, j = 1
            // and i = 2 give a = 27, b = 28, c = 52, d = 53.
            uint32_t a = static_cast<uint32_t>(j * (slices + 1) + i), b = a + 1,
                     c = a + static_cast<uint32_t>(slices + 1), d = c + 1;
            // Both triangles run counter-clockwise seen from outside, so their normals point away
            // from the centre, towards the incoming rays.
            for (uint32_t k : {a, c, d, a, d, b}) m->triangles.push_back(k);
        }
    m->rebuild();
    return m;
}

}  // namespace

TEST_F(Physics3DQueryTest, RaysOnAUvSphereReportTheTriangleBarycentricsAndUv) {
    struct Case {
        const char* what;
        bool onBody;  // a kinematic body: the mesh is a compound's child
    };
    for (const Case& c : {Case{"static", false}, Case{"on a kinematic body", true}}) {
        SCOPED_TRACE(c.what);
        // Each case puts its globe at the same place, so the scene is reset first; a leftover
        // globe could be hit instead of m.
        resetAll();
        Object* o = Object::create("globe");
        o->transform().setPosition({1, 2, 3});
        if (c.onBody) o->addComponent<Rigidbody>()->isKinematic = true;
        MeshCollider* m = uvSphere(o, 2.f, 24, 12);
        // Rays towards the centre from a few directions.
        for (Vec3 d : {Vec3(1, 0.3f, 0.2f), Vec3(-0.4f, 0.5f, 1), Vec3(0.1f, -1, -0.6f)}) {
            d = glm::normalize(d);
            // d points outwards and the ray runs back along it through the centre, so longitude
            // and latitude of the hit can be computed from d alone.
            Vec3 from = Vec3(1, 2, 3) + d * 10.f;
            auto hit = Physics3D::raycast({from, -d});
            ASSERT_TRUE(hit.has_value());
            EXPECT_EQ(hit->collider, m);
            // An assertion, because a -1 cast to size_t below would index far outside the arrays.
            ASSERT_GE(hit->triangleIndex, 0);
            Vec3 w = hit->barycentricCoordinate;
            EXPECT_NEAR(w.x + w.y + w.z, 1.f, 1e-4f);
            EXPECT_GE(std::min({w.x, w.y, w.z}), -1e-3f);
            // The weights rebuild the hit point from the triangle's corners.
            size_t t = static_cast<size_t>(hit->triangleIndex) * 3;
            // Vertices are local to the object. It has no rotation or scale, so adding its
            // position is enough to reach world space.
            Vec3 p = Vec3(1, 2, 3) + m->vertices[m->triangles[t]] * w.x +
                     m->vertices[m->triangles[t + 1]] * w.y + m->vertices[m->triangles[t + 2]] * w.z;
            EXPECT_NEAR(glm::length(p - hit->point), 0.f, 1e-3f);
            // uv0 follows longitude and latitude (within a facet's error).
            float lon = std::atan2(d.z, d.x);
            // atan2 gives -pi to pi while u runs from 0 to 1. For d along (0.1, -1, -0.6) the
            // angle is about -80.5 degrees, which becomes 279.5 and u = 0.776.
            if (lon < 0) lon += 2 * kPi;
            float lat = std::asin(d.y);
            EXPECT_NEAR(hit->textureCoord.x, lon / (2 * kPi), 0.01f);
            EXPECT_NEAR(hit->textureCoord.y, lat / kPi + 0.5f, 0.02f);
        }
        // Boxes report no triangle.
        box("box", {10, 10, 10}, {1, 1, 1});
        auto boxHit = Physics3D::raycast({{10, 15, 10}, {0, -1, 0}});
        ASSERT_TRUE(boxHit.has_value());
        EXPECT_EQ(boxHit->triangleIndex, -1);
    }
}

TEST_F(Physics3DQueryTest, BoxAndCapsuleOverlapsFindCollidersInCreationOrder) {
    box("b1", {0, 0, 0}, {1, 1, 1});
    box("b2", {3, 0, 0}, {1, 1, 1});
    box("b3", {0, 5, 0}, {1, 1, 1})->object().setLayer(8);
    // Joins names in the order returned, so comparing the strings checks order as well as
    // membership.
    auto names = [](const std::vector<Collider*>& cs) {
        std::string s;
        for (Collider* c : cs) s += c->object().name() + " ";
        return s;
    };
    struct Case {
        const char* what;
        std::vector<Collider*> found;
        const char* expected;
    };
    // The box's second argument holds half extents: 1.2 around x = 1.5 spans 0.3 to 2.7 and
    // reaches b1 (up to 0.5) and b2 (from 2.5), while 0.9 spans 0.6 to 2.4 and fits between.
    // Turned by 90 degrees, the long side lies along y.
    const Case cases[] = {
        {"box over the first two", Physics3D::overlapBox({1.5f, 0, 0}, {1.2f, 0.2f, 0.2f}), "b1 b2 "},
        {"box between them", Physics3D::overlapBox({1.5f, 0, 0}, {0.9f, 0.2f, 0.2f}), ""},
        {"a turned box reaching one",
         Physics3D::overlapBox({1.5f, 0, 0}, {1.2f, 0.2f, 0.2f}, glm::angleAxis(kPi / 2, Vec3(0, 0, 1))), ""},
        {"a vertical capsule", Physics3D::overlapCapsule({0, -1, 0}, {0, 6, 0}, 0.2f), "b1 b3 "},
        {"the capsule masked", Physics3D::overlapCapsule({0, -1, 0}, {0, 6, 0}, 0.2f, 1u << 8), "b3 "},
        {"a capsule along x", Physics3D::overlapCapsule({-2, 0, 0}, {3, 0, 0}, 0.1f), "b1 b2 "},
    };
    for (const Case& c : cases) EXPECT_EQ(names(c.found), c.expected) << c.what;
}

TEST_F(Physics3DQueryTest, PenetrationAtGivenPosesGivesTheWayOut) {
    // The boxes really stand 100 apart, so an overlap can come only from the poses passed in.
    auto* a = box("a", {50, 0, 0}, {1, 1, 1});
    auto* b = box("b", {-50, 0, 0}, {1, 1, 1});
    Object* so = Object::create("s");
    auto* s = so->addComponent<SphereCollider>();
    s->radius = 0.5f;
    Physics3D::syncTransforms();
    struct Case {
        const char* what;
        const Collider* other;
        Vec3 posA, posB;
        Quat rotB;
        bool overlaps;
        Vec3 direction;
        float distance;
    };
    const Quat id(1, 0, 0, 0);
    // The direction is the way a must move to get clear, the distance how far. Boxes 0.8 apart
    // along x overlap by 0.5 + 0.5 - 0.8 = 0.2, and a leaves towards -x. The turned box reaches
    // half its diagonal, 0.7071, so the overlap is about 0.107.
    const Case cases[] = {
        {"boxes overlapping along x", b, {0, 0, 0}, {0.8f, 0, 0}, id, true, {-1, 0, 0}, 0.2f},
        {"boxes overlapping along y", b, {0, 0.7f, 0}, {0, 0, 0}, id, true, {0, 1, 0}, 0.3f},
        {"boxes apart", b, {0, 0, 0}, {1.1f, 0, 0}, id, false, {0, 0, 0}, 0},
        {"a box and a sphere", s, {0, 0, 0}, {0, 0, 0.9f}, id, true, {0, 0, -1}, 0.1f},
        {"a turned box: its corner reaches",
         b,
         {0, 0, 0},
         {1.1f, 0, 0},
         glm::angleAxis(kPi / 4, Vec3(0, 0, 1)),
         true,
         {-1, 0, 0},
         0.5f + 0.7071f - 1.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vec3 dir;
        float dist;
        bool hit = Physics3D::computePenetration(*a, c.posA, id, *c.other, c.posB, c.rotB, dir, dist);
        ASSERT_EQ(hit, c.overlaps);
        // dir and dist start without values, so they are compared only after a hit.
        if (!hit) continue;
        EXPECT_NEAR(glm::length(dir - c.direction), 0.f, 0.02f);
        EXPECT_NEAR(dist, c.distance, 0.02f);
    }
    // The colliders themselves stay where they are.
    EXPECT_EQ(a->transform().position(), Vec3(50, 0, 0));
}
