// What the 3D world picks up between steps: moves seen by the next query, meshes refitted in place, the
// layer matrix, per-axis freezes and bad scene data.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/ProjectSettings.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/physics3d/Collider.hpp"
#include "engine/physics3d/Physics3D.hpp"
#include "engine/physics3d/PhysicsCallbacks3D.hpp"
#include "engine/physics3d/Rigidbody.hpp"
#include "support/EngineTest.hpp"

using namespace engine;

namespace {

// Changes transforms, collider shapes, meshes, layers and constraints from code, then checks
// through rays, body state and contact counts that the world has followed. Some tests query
// straight after the change with no step, others advance the simulation in fixed steps and look at
// where bodies end up. The component here counts contact and trigger events together, which lets a
// test tell a pair that persisted from one that ended and began again. Mesh tests edit the
// collider's arrays and must call rebuild() before the next step or query.
struct PairLog : Component, IPhysicsCallbacks3D {
    int enters = 0, exits = 0;
    void onCollisionEnter(const Collision&) override { ++enters; }
    void onCollisionExit(const Collision&) override { ++exits; }
    void onTriggerEnter(Collider*) override { ++enters; }
    void onTriggerExit(Collider*) override { ++exits; }
};

class Physics3DSyncTest : public EngineTest {
  protected:
    static BoxCollider* box(const std::string& name, Vec3 pos, Vec3 size, bool body = false) {
        Object* o = Object::create(name);
        o->transform().setPosition(pos);
        auto* c = o->addComponent<BoxCollider>();
        c->size = size;
        // Without a Rigidbody the box is a static collider; with one it moves and falls under
        // gravity.
        if (body) o->addComponent<Rigidbody>();
        return c;
    }
    static void steps(int n) {
        // One step is 0.02 s, so 50 steps make a second of simulated time.
        for (int i = 0; i < n; ++i) Physics3D::step(0.02f);
    }
    static std::string hitName(Vec3 from, Vec3 dir) {
        auto h = Physics3D::raycast({from, dir});
        return h ? h->object->name() : "";
    }
};

// An n x n grid of quads on y = 0 over size x size, centred on the origin.
MeshCollider* grid(int n, float size) {
    Object* o = Object::create("meshGround");
    auto* c = o->addComponent<MeshCollider>();
    // Vertices are stored row by row along z, so index 0 is the corner at (-size/2, -size/2). The
    // tests rely on this order.
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x)
            c->vertices.push_back({(static_cast<float>(x) / static_cast<float>(n) - 0.5f) * size, 0,
                                   (static_cast<float>(z) / static_cast<float>(n) - 0.5f) * size});
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            uint32_t a = static_cast<uint32_t>(z * (n + 1) + x), b = a + 1,
                     d = a + static_cast<uint32_t>(n + 1), e = d + 1;
            // The corner order a, d, e and a, e, b makes both normals point up, towards bodies and
            // rays coming from above.
            for (uint32_t i : {a, d, e, a, e, b}) c->triangles.push_back(i);
        }
    c->rebuild();
    return c;
}

}  // namespace

ENGINE_COMPONENT(PairLog, "Physics3DSyncTest.PairLog") {}

TEST_F(Physics3DSyncTest, AQueryRightAfterAMoveSeesTheNewPose) {
    // Without gravity the crate stays where it was placed, so the rays can use exact positions.
    Physics3D::setGravity({0, 0, 0});
    auto* wall = box("wall", {0, 0, 5}, {1, 1, 1});
    auto* crate = box("crate", {3, 0, 5}, {1, 1, 1}, true);
    Object* part = Object::create("part", &crate->transform());
    part->addComponent<SphereCollider>()->radius = 0.25f;
    part->transform().setLocalPosition({0, 2, 0});
    steps(2);
    ASSERT_EQ(hitName({0, 0, 0}, {0, 0, 1}), "wall");

    struct Case {
        const char* what;
        std::function<void()> change;
        Vec3 from;
        const char* expected;
    };
    // The rows run in order on one scene and build on each other, so they can't be reordered. An
    // empty change checks what the previous row left: moving the crate to x = 6 must carry its
    // child to (6, 2, 5).
    const Case cases[] = {
        {"a static collider moved",
         [&] {
             wall->transform().setPosition({-3, 0, 5});
         },
         {-3, 0, 0},
         "wall"},
        {"the old place is empty", [] {}, {0, 0, 0}, ""},
        {"a sleeping-or-not body moved",
         [&] {
             crate->transform().setPosition({6, 0, 5});
         },
         {6, 0, 0},
         "crate"},
        {"its child collider moved with it", [] {}, {6, 2, 0}, "part"},
        {"the child moved on its own",
         [&] {
             part->transform().setLocalPosition({0, -2, 0});
         },
         {6, -2, 0},
         "part"},
        {"a static box resized",
         [&] {
             // The wall is at x = -3 by now. Width 5 spans -5.5 to -0.5, so the ray at x = -1
             // hits; at width 1 it ended at -2.5.
             wall->size = {5, 1, 1};
         },
         {-1, 0, 0},
         "wall"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_EQ(hitName(c.from, {0, 0, 1}), c.expected);
    }
}

TEST_F(Physics3DSyncTest, ResizingAChildColliderRebuildsItsBodyInPlace) {
    Physics3D::setGravity({0, 0, 0});
    auto* crate = box("crate", {0, 0, 0}, {1, 1, 1}, true);
    crate->attachedRigidbody()->setVelocity({1, 0, 0});
    steps(10);
    float x = crate->transform().position().x;
    crate->size = {3, 1, 1};
    steps(1);
    // Resized, it keeps its velocity and place.
    EXPECT_NEAR(crate->attachedRigidbody()->velocity().x, 1.f, 1e-3f);
    // One step at speed 1 adds 0.02, so a body put back at an older pose or stopped by the resize
    // would fail here.
    EXPECT_NEAR(crate->transform().position().x, x + 0.02f, 1e-3f);
    // The new half width of 1.5 reaches x + 1.52, while the old shape would end at x + 0.52. A hit
    // at x + 1.3 therefore proves the new size is in use.
    auto hit = Physics3D::raycast({{x + 1.3f, 5, 0}, {0, -1, 0}});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object->name(), "crate");
}

TEST_F(Physics3DSyncTest, AHoleWideningEveryFrameDropsASleepingBoxWithinASecond) {
    MeshCollider* ground = grid(24, 12);
    // A copy, because the loop below overwrites the heights in the mesh while measuring distances
    // from the original layout.
    const std::vector<Vec3> flat = ground->vertices;
    auto* crate = box("crate", {0, 0.5f, 0}, {1, 1, 1}, true);
    auto* log = crate->object().addComponent<PairLog>();
    steps(200);
    ASSERT_TRUE(crate->attachedRigidbody()->isSleeping());
    ASSERT_EQ(log->enters, 1);
    // A change far from the box refits the mesh without waking it or ending its pair.
    for (int i = 0; i < 10; ++i) {
        // Vertex 0 is the corner at (-6, -6), well away from the box, which covers only -0.5 to
        // 0.5.
        ground->vertices[0].y = 0.1f * static_cast<float>(i + 1);
        ground->rebuild();
        steps(1);
    }
    EXPECT_TRUE(crate->attachedRigidbody()->isSleeping());
    EXPECT_EQ(log->exits, 0);
    EXPECT_EQ(log->enters, 1);
    // Vertices within the radius sink: the same triangles, so each rebuild refits the mesh in place.
    float radius = 0.f;
    int frames = 0;
    // Ends as soon as the box has sunk below -0.5, or after 50 steps, which is one second.
    for (; frames < 50 && crate->transform().position().y > -0.5f; ++frames) {
        radius += 0.1f;
        for (size_t i = 0; i < flat.size(); ++i) {
            Vec3 v = flat[i];
            // Grid points are 0.5 apart, so at first only the centre vertex sinks. Those under the
            // box's corners, 0.707 out, follow when the radius reaches 0.8 in the eighth frame.
            // The corner raised earlier returns to 0 here.
            ground->vertices[i].y = std::hypot(v.x, v.z) < radius ? -3.f : 0.f;
        }
        ground->rebuild();
        steps(1);
    }
    EXPECT_LT(crate->transform().position().y, -0.5f);
    EXPECT_LT(frames, 50) << "fell within 1 s";
    EXPECT_TRUE(ground->enabled());
}

TEST_F(Physics3DSyncTest, AMeshRebuiltWithOtherTrianglesIsReplaced) {
    MeshCollider* ground = grid(4, 4);
    EXPECT_EQ(hitName({1.5f, 5, 1.5f}, {0, -1, 0}), "meshGround");
    // Half the triangles: the far corner is gone.
    ground->triangles.resize(ground->triangles.size() / 2);
    ground->rebuild();
    EXPECT_EQ(hitName({1.5f, 5, 1.5f}, {0, -1, 0}), "");
    EXPECT_EQ(hitName({1.5f, 5, -1.5f}, {0, -1, 0}), "meshGround");
}

TEST_F(Physics3DSyncTest, TheLayerMatrixKeepsLayersApartAndKinematicBodiesMeetStaticOnes) {
    // The matrix belongs to the shared project settings, so the destructor puts it back on leaving
    // the test; otherwise later tests would inherit the ignored pairs.
    struct Restore {
        std::array<uint32_t, 32> saved = ProjectSettings::get().collision3D;
        ~Restore() { ProjectSettings::get().collision3D = saved; }
    } restore;
    box("ground", {0, -0.5f, 0}, {20, 1, 20})->object().setLayer(10);
    auto* apart = box("apart", {-3, 0.5f, 0}, {1, 1, 1}, true);
    apart->object().setLayer(8);
    auto* resting = box("resting", {3, 0.5f, 0}, {1, 1, 1}, true);
    resting->object().setLayer(11);
    Physics3D::ignoreLayerCollision(8, 10);
    // Asked with the layers swapped, as the setting must hold both ways round.
    EXPECT_TRUE(Physics3D::getIgnoreLayerCollision(10, 8));
    steps(60);
    EXPECT_LT(apart->transform().position().y, -1.f) << "fell through the ground";
    EXPECT_NEAR(resting->transform().position().y, 0.5f, 0.02f);
    // Changed at run time, the matrix reaches pairs that already touch.
    Physics3D::ignoreLayerCollision(11, 10);
    steps(60);
    EXPECT_LT(resting->transform().position().y, -1.f);
    // Rays are not filtered by the matrix.
    EXPECT_EQ(hitName({0, 5, 0}, {0, -1, 0}), "ground");
}

TEST_F(Physics3DSyncTest, PerAxisFreezesHoldTheirAxes) {
    struct Case {
        const char* what;
        uint32_t constraints;
        Vec3 impulse, torque;
        Vec3 heldPosition;  // 1 where the position must not change
        bool rotationHeld;
    };
    const Case cases[] = {
        {"nothing frozen", RigidbodyConstraints::None, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, false},
        {"position x", RigidbodyConstraints::FreezePositionX, {1, 1, 0}, {0, 0, 0}, {1, 0, 0}, false},
        {"position y: gravity too",
         RigidbodyConstraints::FreezePositionY,
         {1, 0, 1},
         {0, 0, 0},
         {0, 1, 0},
         false},
        {"all positions", RigidbodyConstraints::FreezePosition, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, false},
        {"rotation", RigidbodyConstraints::FreezeRotation, {0, 0, 0}, {1, 2, 3}, {0, 0, 0}, true},
        {"rotation y only", RigidbodyConstraints::FreezeRotationY, {0, 0, 0}, {0, 2, 0}, {0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetAll();
        auto* b = box("b", {0, 10, 0}, {1, 1, 1}, true);
        Rigidbody* rb = b->attachedRigidbody();
        rb->constraints = c.constraints;
        // One step runs before the starting pose is read, so movement during that step isn't
        // counted in the differences below.
        steps(1);
        Vec3 p0 = b->transform().position();
        Quat r0 = b->transform().rotation();
        rb->addForce(c.impulse, ForceMode::Impulse);
        rb->addTorque(c.torque, ForceMode::Impulse);
        steps(10);
        Vec3 d = b->transform().position() - p0;
        // An axis that is neither held nor pushed goes unchecked, since gravity may still move the
        // body along y.
        for (int axis = 0; axis < 3; ++axis)
            if (c.heldPosition[axis] > 0)
                EXPECT_NEAR(d[axis], 0.f, 1e-5f) << "axis " << axis;
            else if (c.impulse[axis] != 0)
                EXPECT_GT(std::fabs(d[axis]), 0.05f) << "axis " << axis;
        // The dot product of two unit quaternions is the cosine of half the angle between them,
        // and q and -q are the same rotation, hence the inner fabs. No turn gives 0; a turn of 0.5
        // rad gives 1 - cos(0.25), about 0.031.
        float turned = std::fabs(std::fabs(glm::dot(b->transform().rotation(), r0)) - 1.f);
        if (c.rotationHeld)
            EXPECT_LT(turned, 1e-6f);
        else if (c.torque != Vec3(0))
            EXPECT_GT(turned, 1e-4f);
    }
}

TEST_F(Physics3DSyncTest, BadSceneDataIsReadSafely) {
    box("ground", {0, -0.5f, 0}, {20, 1, 20});
    // A negative size or radius reads as its magnitude.
    auto* negative = box("negative", {-4, 0.5f, 0}, {-1, -1, -1}, true);
    Object* nr = Object::create("negativeRadius");
    nr->transform().setPosition({-2, 5, 0});
    // This sphere has no Rigidbody and stays at y = 5. With radius 1 its top is at 6, so the ray
    // from y = 10 must travel 4.
    nr->addComponent<SphereCollider>()->radius = -1;
    // A capsule shorter than twice its radius is a sphere.
    Object* cap = Object::create("shortCapsule");
    cap->transform().setPosition({0, 3, 0});
    cap->addComponent<Rigidbody>();
    auto* capsule = cap->addComponent<CapsuleCollider>();
    capsule->radius = 0.5f;
    capsule->height = 0.4f;
    // A mass of 0 or less is taken as 1.
    auto* massless = box("massless", {2, 0.5f, 0}, {1, 1, 1}, true);
    massless->attachedRigidbody()->mass = -5;
    // A non-finite pose leaves the simulation; a finite one brings it back.
    auto* lost = box("lost", {4, 3, 0}, {1, 1, 1}, true);
    // Lets the box enter the simulation with a finite pose first, so the next line tests a body
    // going bad while in use.
    steps(1);
    lost->transform().setPosition({NAN, 0, 0});
    steps(100);
    EXPECT_NEAR(negative->transform().position().y, 0.5f, 0.02f);
    auto sphereHit = Physics3D::raycast({{-2, 10, 0}, {0, -1, 0}});
    ASSERT_TRUE(sphereHit.has_value());
    EXPECT_NEAR(sphereHit->distance, 4.f, 1e-3f);
    EXPECT_NEAR(cap->transform().position().y, 0.5f, 0.02f) << "rests as a sphere of radius 0.5";
    // An impulse of 2 gives a speed of 2 only if the mass counts as 1; the tolerance leaves room
    // for friction during the step.
    massless->attachedRigidbody()->addForce({0, 0, 2}, ForceMode::Impulse);
    steps(1);
    EXPECT_NEAR(massless->attachedRigidbody()->velocity().z, 2.f, 0.1f);
    // The transform must keep the NaN that was written, not be overwritten by the simulation.
    EXPECT_TRUE(std::isnan(lost->transform().position().x));
    lost->transform().setPosition({4, 3, 0});
    // Two seconds are enough to fall from y = 3 and settle on the ground, which shows the box is
    // simulated again.
    steps(100);
    EXPECT_NEAR(lost->transform().position().y, 0.5f, 0.02f);
}
