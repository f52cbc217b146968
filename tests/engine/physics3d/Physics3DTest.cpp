// The 3D world on Bullet: resting and sleeping, contacts by pair kind, queries, run-time changes and
// determinism.
#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/physics3d/ArcadeCar.hpp"
#include "engine/physics3d/CharacterController.hpp"
#include "engine/physics3d/Collider.hpp"
#include "engine/physics3d/Physics3D.hpp"
#include "engine/physics3d/PhysicsCallbacks3D.hpp"
#include "engine/physics3d/Rigidbody.hpp"
#include "support/EngineTest.hpp"

using namespace engine;

namespace {

// Turns physics callbacks into data a test can compare: enters and exits become strings such as
// "trigger enter b", and stays only raise a counter. A test adds one to an object, runs some
// steps, then asks count() how many events begin with a given text.
struct Recorder : Component, IPhysicsCallbacks3D {
    std::vector<std::string> events;
    // Overwritten at each collision enter, so it holds the value of the latest one and stays zero
    // until the first.
    Vec3 lastRelative{0};
    // Trigger and collision stays share this counter, one per callback, so an object touching two
    // others gains two in a step.
    int stays = 0;
    void onTriggerEnter(Collider* o) override { events.push_back("trigger enter " + name(o)); }
    void onTriggerStay(Collider*) override { ++stays; }
    void onCollisionStay(const Collision&) override { ++stays; }
    void onTriggerExit(Collider* o) override { events.push_back("trigger exit " + name(o)); }
    void onCollisionEnter(const Collision& c) override {
        events.push_back("collision enter " + name(c.collider.get()));
        lastRelative = c.relativeVelocity;
    }
    void onCollisionExit(const Collision& c) override {
        events.push_back("collision exit " + name(c.collider.get()));
    }
    // A null collider is recorded as "(gone)", which is how an exit reads once the other object
    // has been destroyed.
    static std::string name(Collider* c) { return c ? c->object().name() : "(gone)"; }
    // rfind with position 0 can match only at the start, so this is a starts-with test. "collision
    // enter" counts entries with all partners, while "collision enter a" narrows it to partners
    // whose name begins with a.
    int count(const std::string& prefix) const {
        int n = 0;
        for (const auto& e : events) n += e.rfind(prefix, 0) == 0;
        return n;
    }
};

// Builds small scenes and advances them by hand. Tests that loop over a table call resetAll() for
// each case, so that pieces left from the case before do not touch the new ones.
class Physics3DTest : public EngineTest {
  protected:
    // The size is in full edge lengths: a ground at y = -0.5 with height 1 has its top at y = 0.
    // Without body the collider gets no Rigidbody and the kinematic argument has no effect.
    static BoxCollider* box(const std::string& name, Vec3 pos, Vec3 size, bool body = false,
                            bool kinematic = false) {
        Object* o = Object::create(name);
        o->transform().setPosition(pos);
        auto* c = o->addComponent<BoxCollider>();
        c->size = size;
        if (body) o->addComponent<Rigidbody>()->isKinematic = kinematic;
        return c;
    }
    // Unlike box(), this adds a Rigidbody every time, so a ball falls unless the test turns
    // gravity off.
    static SphereCollider* ball(const std::string& name, Vec3 pos, float r = 0.5f) {
        Object* o = Object::create(name);
        o->transform().setPosition(pos);
        o->addComponent<Rigidbody>();
        auto* c = o->addComponent<SphereCollider>();
        c->radius = r;
        return c;
    }
    // Each step covers 0.02 s, so 50 steps are one simulated second and 300 are six.
    void steps(int n) {
        for (int i = 0; i < n; ++i) Physics3D::step(0.02f);
    }
};

}  // namespace

ENGINE_COMPONENT(Recorder, "Physics3DTest.Recorder") {}

// The crate's underside starts at 2.0 and the ground's top is at 0, so at rest its centre must be
// half an edge up, at 0.5. Six simulated seconds leave time to fall, settle and fall asleep.
TEST_F(Physics3DTest, ABoxDroppedOntoTheGroundRestsOnItAndSleeps) {
    box("ground", {0, -0.5f, 0}, {20, 1, 20});
    auto* b = box("crate", {0, 2.5f, 0}, {1, 1, 1}, true);
    steps(300);
    EXPECT_NEAR(b->transform().position().y, 0.5f, 0.01f);
    EXPECT_TRUE(b->attachedRigidbody()->isSleeping());
}

// At 20 units a second the ball covers 0.4 in a step, twice the floor's thickness of 0.2, so
// testing overlap only at the end of each step could miss the floor. A ball that got through would
// keep falling and end below zero.
TEST_F(Physics3DTest, AFastBallDoesNotTunnelThroughAThinFloor) {
    box("floor", {0, -0.1f, 0}, {20, 0.2f, 20});
    auto* s = ball("ball", {0, 3, 0}, 0.25f);
    s->attachedRigidbody()->setVelocity({0, -20, 0});
    steps(100);
    EXPECT_GT(s->transform().position().y, 0.f);
}

// The rows set out which pairs are reported. A solid pair needs at least one dynamic body, and a
// trigger pair needs a body on at least one side, kinematic or not. The last three rows meet
// neither condition and must stay silent.
TEST_F(Physics3DTest, ContactsFollowThePairKinds) {
    struct Case {
        const char* what;
        bool aBody, aKinematic, aTrigger, bBody, bKinematic, bTrigger;
        const char* expected;  // the prefix raised on a, or "" for none
    };
    const Case cases[] = {
        {"dynamic on static", true, false, false, false, false, false, "collision enter"},
        {"dynamic on dynamic", true, false, false, true, false, false, "collision enter"},
        {"kinematic trigger over a bodiless collider", true, true, true, false, false, false,
         "trigger enter"},
        {"static trigger and a dynamic body", true, false, false, false, false, true, "trigger enter"},
        {"kinematic trigger over a kinematic body", true, true, true, true, true, false, "trigger enter"},
        {"two bodiless triggers", false, false, true, false, false, true, ""},
        {"kinematic against static", true, true, false, false, false, false, ""},
        {"kinematic against kinematic", true, true, false, true, true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetAll();
        // Without gravity nothing moves the boxes except the contact itself, so the events depend
        // on the pair kind alone.
        Physics3D::setGravity({0, 0, 0});
        auto* a = box("a", {0, 0, 0}, {1, 1, 1}, c.aBody, c.aKinematic);
        a->isTrigger = c.aTrigger;
        // Unit boxes with centres 0.9 apart overlap by 0.1, so the pair exists from the first
        // step.
        auto* b = box("b", {0, 0.9f, 0}, {1, 1, 1}, c.bBody, c.bKinematic);
        b->isTrigger = c.bTrigger;
        auto* rec = a->object().addComponent<Recorder>();
        auto* recB = b->object().addComponent<Recorder>();
        // The second step checks that an enter is not repeated while the pair lasts; a repeat
        // would make the counts below 2.
        steps(2);
        if (*c.expected) {
            EXPECT_EQ(rec->count(c.expected), 1);
            EXPECT_EQ(recB->count(c.expected), 1);  // both objects hear it
        } else {
            EXPECT_TRUE(rec->events.empty());
        }
        // Disabling one side ends the pair.
        b->setEnabled(false);
        steps(1);
        if (*c.expected) {
            std::string exit = c.expected;
            // Swaps the five letters of "enter", so "trigger enter" becomes "trigger exit" and the
            // table needs no column for exits.
            exit.replace(exit.find("enter"), 5, "exit");
            EXPECT_EQ(rec->count(exit), 1);
        }
    }
}

// Stacks b on a on the ground, lets both boxes fall asleep, then ends only the pair of a and b.
// Sleeping bodies are the hard case, because the exit must still come although nothing was moving.
TEST_F(Physics3DTest, EachCauseEndsAPairWithOneExitToBothSides) {
    struct Case {
        const char* what;
        // Runs between two steps; the exit is looked for after the next one.
        std::function<void(BoxCollider*)> end;
        const char* otherName;  // as the first side hears it
    };
    const Case cases[] = {
        {"separation",
         [](BoxCollider* b) {
             // Lifts b from about 1.5 to 5, which leaves a gap of about 3.5 above a, far more than
             // it can fall back in the single step that follows.
             b->transform().setPosition({0, 5, 0});
         },
         "b"},
        {"disable", [](BoxCollider* b) { b->setEnabled(false); }, "b"},
        {"deactivate", [](BoxCollider* b) { b->object().setActive(false); }, "b"},
        {"destroy", [](BoxCollider* b) { destroyImmediate(&b->object()); }, "(gone)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetAll();
        box("ground", {0, -0.5f, 0}, {20, 1, 20});
        auto* a = box("a", {0, 0.5f, 0}, {1, 1, 1}, true);
        auto* b = box("b", {0, 1.5f, 0}, {1, 1, 1}, true);
        auto* rec = a->object().addComponent<Recorder>();
        auto* recB = b->object().addComponent<Recorder>();
        steps(200);
        // Both asleep, the pair still stays every step.
        ASSERT_TRUE(a->attachedRigidbody()->isSleeping());
        // Both must be asleep before the stays are counted, or the count would say nothing about
        // sleeping pairs.
        ASSERT_TRUE(b->attachedRigidbody()->isSleeping());
        int stays = rec->stays;
        steps(3);
        // Three steps with two partners, the ground and b, give six more stays.
        EXPECT_EQ(rec->stays, stays + 6) << "a stays with the ground and with b";
        // Falling asleep must not end the pair and start it again, which would show here as a
        // second enter.
        EXPECT_EQ(recB->count("collision enter a"), 1);
        c.end(b);
        steps(1);
        // Only a's recorder is read from here on, since in the destroy case b's recorder goes away
        // with its object.
        EXPECT_EQ(rec->count(std::string("collision exit ") + c.otherName), 1);
        // The pair with the ground is still touching, so ending the other pair must leave it
        // alone.
        EXPECT_EQ(rec->count("collision exit ground"), 0);
    }
}

// The recorded velocity has to be the one before the impact is resolved; read afterwards, most of
// the 10 would already be gone. With gravity off the ball still has its starting speed when it
// lands.
TEST_F(Physics3DTest, ABallLandingAt10HasARelativeVelocityOfAbout10) {
    box("ground", {0, -0.5f, 0}, {20, 1, 20});
    auto* s = ball("ball", {0, 0.9f, 0});
    Physics3D::setGravity({0, 0, 0});
    s->attachedRigidbody()->setVelocity({0, -10, 0});
    auto* rec = s->object().addComponent<Recorder>();
    // The ball's underside starts 0.4 above the ground and covers 0.2 in a step, so it arrives at
    // about the second step and five are enough.
    steps(5);
    // Must hold before the speed is compared, since lastRelative is still zero when no enter came.
    ASSERT_EQ(rec->count("collision enter"), 1);
    EXPECT_NEAR(glm::length(rec->lastRelative), 10.f, 0.5f);
}

// No step runs in this test, so the queries must see colliders that were created but never
// simulated.
TEST_F(Physics3DTest, RaysHitByDistanceFilterByLayerAndNameACompoundsChild) {
    // The far box is created before the near one, so the order of the hits below can come only
    // from their distances.
    box("far", {0, 0, 10}, {1, 1, 1});
    box("near", {0, 0, 5}, {1, 1, 1});
    auto* ignored = box("ignored", {0, 0, 2}, {1, 1, 1});
    ignored->object().setLayer(2);  // "Ignore Raycast"
    // A compound: the body and a box sit on the root, and a sphere sits on a child that has no
    // body of its own.
    Object* root = Object::create("body");
    root->transform().setPosition({3, 0, 0});
    root->addComponent<Rigidbody>()->useGravity = false;
    Object* childObj = Object::create("child", &root->transform());
    childObj->transform().setLocalPosition({0, 2, 0});
    childObj->addComponent<SphereCollider>();
    root->addComponent<BoxCollider>();

    auto hits = Physics3D::raycastAll({{0, 0, -5}, {0, 0, 1}});
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].object->name(), "near");
    EXPECT_EQ(hits[1].object->name(), "far");
    // The near box is centred at z = 5 and its front face is at 4.5, which is 9.5 from the ray's
    // start at -5. The normal points back towards the ray.
    EXPECT_NEAR(hits[0].distance, 9.5f, 1e-3f);
    EXPECT_NEAR(hits[0].normal.z, -1.f, 1e-3f);
    // A length of 5 ends the ray at z = 0, short of the first box.
    EXPECT_FALSE(Physics3D::raycast({{0, 0, -5}, {0, 0, 1}}, 5.f).has_value());

    // The child's centre is at (3, 2, 0). The hit names the child that owns the sphere, while the
    // attached body is found on the root.
    auto child = Physics3D::raycast({{3, 2, -5}, {0, 0, 1}});
    ASSERT_TRUE(child.has_value());
    EXPECT_EQ(child->object->name(), "child");
    EXPECT_EQ(child->collider->attachedRigidbody()->object().name(), "body");
}

// The sphere spans x from -0.5 to 1.5 and lies equally far from b1 and b2, so distance cannot
// settle their order and creation order has to. b3 begins at 8.5, well out of reach.
TEST_F(Physics3DTest, OverlapSphereFindsCollidersInCreationOrder) {
    box("b1", {0, 0, 0}, {1, 1, 1});
    box("b2", {1, 0, 0}, {1, 1, 1});
    box("b3", {9, 0, 0}, {1, 1, 1});
    auto found = Physics3D::overlapSphere({0.5f, 0, 0}, 1.f);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->object().name(), "b1");
    EXPECT_EQ(found[1]->object().name(), "b2");
}

TEST_F(Physics3DTest, StrongerGravityWakesABodySleepingInMidAir) {
    Physics3D::setGravity({0, 0, 0});
    auto* s = ball("ball", {0, 5, 0});
    steps(1);
    // Put to sleep by hand, since the test needs a sleeping body with nothing under it. The step
    // after it shows that the body stays asleep while gravity is unchanged.
    s->attachedRigidbody()->sleep();
    steps(1);
    ASSERT_TRUE(s->attachedRigidbody()->isSleeping());
    Physics3D::setGravity({0, -100, 0});
    // In 0.2 s at 100 units per second squared the ball falls about 2, from 5 to about 3. Had it
    // slept on it would still be at 5.
    steps(10);
    EXPECT_LT(s->transform().position().y, 4.f);
}

// The change of kind is a plain field write, and the push follows with no step in between. The
// push must already treat the body as dynamic, or it would be lost and the crate would stay at x =
// 0.
TEST_F(Physics3DTest, SwitchedToDynamicAndPushedInOneFrameItMoves) {
    Physics3D::setGravity({0, 0, 0});
    auto* b = box("crate", {0, 0, 0}, {1, 1, 1}, true, true);
    steps(1);
    Rigidbody* rb = b->attachedRigidbody();
    rb->isKinematic = false;
    rb->addForce({10, 0, 0}, ForceMode::Impulse);
    steps(5);
    EXPECT_GT(b->transform().position().x, 0.5f);
}

// Only the parent is moved, so the child's body has to pick up the change through the hierarchy.
// The ray then shows that the collider in the physics world moved too, not just the transform.
TEST_F(Physics3DTest, MovingAParentTeleportsTheBodiesBelow) {
    Physics3D::setGravity({0, 0, 0});
    Object* parent = Object::create("parent");
    auto* child = box("child", {0, 0, 0}, {1, 1, 1}, true);
    child->transform().setParent(&parent->transform());
    steps(1);
    parent->transform().setPosition({5, 0, 0});
    steps(1);
    EXPECT_NEAR(child->transform().position().x, 5.f, 1e-4f);
    auto hit = Physics3D::raycast({{5, 0, -5}, {0, 0, 1}});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object->name(), "child");
}

// With no depth the front and back faces lie in the same plane, and a ray must find the plate from
// both directions.
TEST_F(Physics3DTest, AZeroThicknessBoxIsHitFromEitherSide) {
    box("plate", {0, 0, 0}, {2, 2, 0});
    EXPECT_TRUE(Physics3D::raycast({{0, 0, -5}, {0, 0, 1}}).has_value());
    EXPECT_TRUE(Physics3D::raycast({{0, 0, 5}, {0, 0, -1}}).has_value());
}

// Poses are compared as exact floats, so any step whose outcome depends on addresses, hashing
// order or thread timing would show up as a difference.
TEST_F(Physics3DTest, TwoRunsOfAPileGiveIdenticalPoses) {
    auto run = [&] {
        resetAll();
        box("ground", {0, -0.5f, 0}, {40, 1, 40});
        std::vector<Transform*> bodies;
        // Fifty layers of ten boxes. Box 23, for example, starts at x = 1.8, y = 2.4 and z = 0.8.
        // The z offset repeats every seven boxes, so layers do not line up and the pile collapses
        // with many contacts.
        for (int i = 0; i < 500; ++i)
            bodies.push_back(&box("b" + std::to_string(i),
                                  {static_cast<float>(i % 10) * 0.6f, 1.f + static_cast<float>(i / 10) * 0.7f,
                                   static_cast<float>(i % 7) * 0.4f},
                                  {0.5f, 0.5f, 0.5f}, true)
                                  ->transform());
        steps(150);
        // Positions are copied out because the next run's resetAll() clears the objects the
        // transforms belong to.
        std::vector<Vec3> poses;
        for (Transform* t : bodies) poses.push_back(t->position());
        return poses;
    };
    EXPECT_EQ(run(), run());
}

namespace {
// A flat grid of n x n quads (2 n^2 triangles) on y = 0, spanning size x size.
MeshCollider* groundMesh(int n, float size) {
    Object* o = Object::create("meshGround");
    auto* c = o->addComponent<MeshCollider>();
    // Lays down (n + 1) squared corners row by row, so corner (x, z) has index z * (n + 1) + x.
    // For n = 22 that is 529 corners, centred on the origin.
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x)
            c->vertices.push_back(
                {(static_cast<float>(x) / n - 0.5f) * size, 0, (static_cast<float>(z) / n - 0.5f) * size});
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            // a and b are neighbours along x, and d and e are the same two in the next row. With n
            // = 22, the quad at x = 0, z = 1 has a = 23, b = 24, d = 46 and e = 47.
            uint32_t a = static_cast<uint32_t>(z * (n + 1) + x), b = a + 1,
                     d = a + static_cast<uint32_t>(n + 1), e = d + 1;
            // Both triangles share the diagonal from a to e and are wound so that their normals
            // point up, along +y.
            for (uint32_t i : {a, d, e, a, e, b}) c->triangles.push_back(i);
        }
    c->rebuild();
    return c;
}
}  // namespace

TEST_F(Physics3DTest, ABoxRestsOnAThousandTriangleMeshAndARayHitsIt) {
    groundMesh(22, 20);  // 968 triangles
    auto* b = box("crate", {0, 2.5f, 0}, {1, 1, 1}, true);
    steps(300);
    EXPECT_NEAR(b->transform().position().y, 0.5f, 0.01f);
    EXPECT_TRUE(b->attachedRigidbody()->isSleeping());
    // Starts at x = 3, z = 3, clear of the crate in the middle, and falls 5 units to the mesh at y
    // = 0.
    auto hit = Physics3D::raycast({{3, 5, 3}, {0, -1, 0}});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object->name(), "meshGround");
    EXPECT_NEAR(hit->distance, 5.f, 1e-3f);
}

// A mesh that gives no usable shape is switched off with a warning. A non-convex mesh on a dynamic
// body also warns but stays enabled, because its hull stands in for it.
TEST_F(Physics3DTest, MeshCollidersWithoutAHullAreDisabledWithOneLine) {
    struct Case {
        const char* what;
        std::vector<Vec3> vertices;
        std::vector<uint32_t> triangles;
        bool convex, body, disabled;
        // An empty message skips both checks of the log.
        const char* message;
    };
    // All four points have y = 0, so they enclose no volume. The tetrahedron below swaps the last
    // point for one above that plane.
    const std::vector<Vec3> flat = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    const std::vector<Vec3> tetra = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}};
    const Case cases[] = {
        {"empty", {}, {}, false, false, true, "has no triangles"},
        {"flat convex", flat, {0, 1, 2, 1, 3, 2}, true, false, true, "fewer than four points off one plane"},
        {"non-convex on a dynamic body", tetra, {0, 1, 2, 0, 3, 1}, false, true, false, "used as its hull"},
        {"convex tetrahedron", tetra, {0, 1, 2, 0, 3, 1}, true, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetAll();
        log::Capture cap;
        Object* o = Object::create("piece");
        if (c.body) o->addComponent<Rigidbody>();
        auto* m = o->addComponent<MeshCollider>();
        m->vertices = c.vertices;
        m->triangles = c.triangles;
        m->convex = c.convex;
        // Comes after the arrays and the convex flag are set. Together with the steps that follow,
        // it must give a single warning, not one per step.
        m->rebuild();
        steps(2);
        EXPECT_EQ(!m->enabled(), c.disabled);
        if (*c.message) EXPECT_EQ(cap.count(LogLevel::Warning), 1) << c.message;
        if (*c.message) EXPECT_TRUE(cap.contains(c.message));
    }
}

TEST_F(Physics3DTest, TheArcadeCarTurnsWithSpeedAndBoostsItsForce) {
    struct Result {
        float yaw, speed;
    };
    // Drives a fresh car for ten frames with full steering and returns its yaw and its speed along
    // its own forward axis.
    auto drive = [&](float startSpeed, float motor, float boost) {
        resetAll();
        Physics3D::setGravity({0, 0, 0});
        auto* b = box("car", {0, 0, 0}, {1, 0.5f, 2}, true);
        auto* car = b->object().addComponent<ArcadeCar>();
        car->steering = 1;
        car->motor = motor;
        car->boost = boost;
        b->attachedRigidbody()->setVelocity({0, 0, startSpeed});
        for (int i = 0; i < 10; ++i) {
            // Called by hand because steps() advances only the physics world. It comes before the
            // step so that the step acts on this frame's forces.
            car->fixedUpdate();
            steps(1);
        }
        // glm takes the y angle from an arcsine, so it covers only -90 to 90 degrees. The runs
        // must stay short enough for the yaw not to fold back.
        return Result{glm::degrees(glm::eulerAngles(b->transform().rotation()).y),
                      glm::dot(b->attachedRigidbody()->velocity(), b->transform().forward())};
    };
    EXPECT_NEAR(drive(0, 0, 1).yaw, 0.f, 1e-3f) << "no yaw at rest";
    float slow = drive(2, 0, 1).yaw, fast = drive(4, 0, 1).yaw;
    EXPECT_GT(slow, 0.5f);
    EXPECT_NEAR(fast / slow, 2.f, 0.2f) << "yaw in proportion to speed";
    // Both runs start at rest and last equally long, so twice the force should give about twice
    // the speed.
    float plain = drive(0, 1, 1).speed, boosted = drive(0, 1, 2).speed;
    EXPECT_NEAR(boosted / plain, 2.f, 0.2f);
}

namespace {
// The position is the middle of the controller; the tests below count on the feet being 1 lower. A
// start at y = 1.03 therefore leaves a gap of 0.03 above the ground.
CharacterController* walker(Vec3 centre) {
    Object* o = Object::create("walker");
    o->transform().setPosition(centre);
    return o->addComponent<CharacterController>();
}
// Walks along +x (with a little fall each frame) and returns the final centre.
Vec3 walk(CharacterController* c, int frames, Vec3 step = {0.05f, -0.05f, 0}) {
    // No physics step runs here: move() does its own collision work and changes the transform at
    // once.
    for (int i = 0; i < frames; ++i) c->move(step);
    return c->transform().position();
}
}  // namespace

// The step rows lie just on either side of the height limit, 0.3 and 0.31, while the slope rows,
// 30 and 50 degrees, leave a wide margin around theirs.
TEST_F(Physics3DTest, TheCharacterControllerClimbsStepsAndSlopesWithinItsLimits) {
    struct Case {
        const char* what;
        float stepHeight;  // a block ahead, or
        float slope;       // a ramp ahead (degrees)
        bool climbs;
    };
    const Case cases[] = {
        {"step 0.3", 0.3f, 0, true},
        {"step 0.31", 0.31f, 0, false},
        {"slope 30", 0, 30, true},
        {"slope 50", 0, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetAll();
        box("ground", {0, -0.5f, 0}, {40, 1, 40});
        if (c.stepHeight > 0) {
            // The block's front face is at x = 2 and its top is at the step height. An unhindered
            // walk ends at x = 3, well onto it.
            box("step", {3, c.stepHeight / 2, 0}, {2, c.stepHeight, 6});
        } else {
            auto* ramp = box("ramp", {0, 0, 0}, {8, 0.2f, 6});
            float a = glm::radians(c.slope);
            // The ramp rises along +x from x = 1.5.
            ramp->transform().setRotation(glm::angleAxis(a, Vec3(0, 0, 1)));
            // The centre lies half the ramp's length, 4, up the slope from its foot, lowered by
            // half the thickness so that the upper face starts near ground level. At 30 degrees
            // that gives about (4.96, 1.9).
            ramp->transform().setPosition({1.5f + 4 * std::cos(a), 4 * std::sin(a) - 0.1f, 0});
        }
        CharacterController* ch = walker({0, 1.03f, 0});
        Vec3 end = walk(ch, 60);  // 3 units along x
        // Climbed: the feet end up on the step or well up the ramp; else held at its foot.
        if (c.climbs)
            EXPECT_GT(end.y, 1.25f);
        else
            EXPECT_LT(end.y, 1.1f);
        // Only the block has a known final height; on the ramp it depends on how far the walk got.
        if (c.stepHeight > 0 && c.climbs) EXPECT_NEAR(end.y - 1.f, c.stepHeight, 0.05f);
    }
}

TEST_F(Physics3DTest, TheCharacterControllerSlidesAlongWallsAndKnowsWhenGrounded) {
    box("ground", {0, -0.5f, 0}, {40, 1, 40});
    box("wall", {2, 1, 0}, {1, 2, 20});
    CharacterController* ch = walker({0, 1.03f, 0});
    // A fall of 0.05 is more than the gap of 0.03, so the controller is on the ground before the
    // walk begins.
    walk(ch, 2, {0, -0.05f, 0});
    EXPECT_TRUE(ch->isGrounded());
    // Pushes into the wall and along it at once. Free movement would reach z = 3, so passing 2.5
    // means the blocked x part took little of the z part with it.
    Vec3 end = walk(ch, 60, {0.05f, -0.05f, 0.05f});
    EXPECT_LT(end.x, 1.01f);  // held by the wall (its face at x = 1.5, radius 0.5)
    EXPECT_GT(end.z, 2.5f);   // slid along it
    EXPECT_TRUE(ch->isGrounded());
    ch->transform().setPosition({-5, 5, 0});
    // The grounded state is refreshed by moving, not by setting the position, so a tiny move is
    // needed before it is read. The feet are then about 4 above the ground.
    ch->move({0, -0.01f, 0});
    EXPECT_FALSE(ch->isGrounded());
}
