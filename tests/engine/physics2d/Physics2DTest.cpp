// 2D physics: contacts and triggers with enter/stay/exit, queries and their order, transform sync, joints.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Object.hpp"
#include "engine/core/ProjectSettings.hpp"
#include "engine/core/Time.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/physics2d/ContactRelay2D.hpp"
#include "engine/physics2d/Joint2D.hpp"
#include "engine/physics2d/Physics2D.hpp"
#include "engine/physics2d/PhysicsCallbacks2D.hpp"
#include "engine/physics2d/Rigidbody2D.hpp"
#include "support/EngineTest.hpp"

using namespace engine;

namespace {

// One recorded callback. The text has the form kind:receiver<other, such as "tenter:Zone<Mover",
// and step is the fixed step in which it arrived.
struct Ev {
    std::string what;
    long step;
};
// One log shared by all Contacts components, so it also keeps the order of events between objects.
// The fixture clears it around each test.
std::vector<Ev>& evs() {
    static std::vector<Ev> e;
    return e;
}
// Rounds to the nearest step, because the division can land just below a whole number and
// truncation would then give the step before.
long stepNow() { return std::lround(Time::fixedTime() / Time::fixedDeltaTime()); }

// Writes each physics callback its object receives to the shared log. Attach it to the object
// whose point of view a test wants to check.
class Contacts : public Component, public IPhysicsCallbacks2D {
  public:
    Collision2D lastEnter;
    void rec(const char* k, const Collider2D* other) {
        // The other collider can be null on an exit, when its object has already been destroyed,
        // so its name is read only after a check.
        evs().push_back(
            {std::string(k) + ":" + object().name() + "<" + (other ? other->object().name() : "null"),
             stepNow()});
    }
    void onTriggerEnter2D(Collider2D* o) override { rec("tenter", o); }
    void onTriggerStay2D(Collider2D* o) override { rec("tstay", o); }
    void onTriggerExit2D(Collider2D* o) override { rec("texit", o); }
    void onCollisionEnter2D(const Collision2D& c) override {
        // Keeps a copy so that a test can look at the contact after the callback has returned.
        lastEnter = c;
        rec("center", c.collider.get());
    }
    void onCollisionStay2D(const Collision2D& c) override { rec("cstay", c.collider.get()); }
    void onCollisionExit2D(const Collision2D& c) override { rec("cexit", c.collider.get()); }
};

// Base for the physics tests: builds small scenes out of boxes and bodies, runs whole fixed steps
// and counts the logged events. The log is cleared after the base set-up, so each test starts with
// no events.
class Physics2DTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        evs().clear();
    }
    void TearDown() override {
        evs().clear();
        // Some tests change gravity or the layer matrix, which are global and would otherwise
        // affect the tests after them.
        ProjectSettings::get().restoreDefaults();
        EngineTest::TearDown();
    }
    // Runs exactly n fixed steps (frames of one fixed delta).
    void steps(int n) { world().stepFrames(n, Time::fixedDeltaTime()); }
    // Makes a box collider with no body and a Contacts recorder. Tests add a body themselves when
    // they need one, and the order of the calls sets the creation order that some results depend
    // on.
    Object* boxAt(const char* name, Vec2 at, Vec2 size = {1, 1}, bool trigger = false) {
        Object* o = Object::create(name);
        o->transform().setPosition({at.x, at.y, 0});
        auto* b = o->addComponent<BoxCollider2D>();
        b->size = size;
        b->isTrigger = trigger;
        o->addComponent<Contacts>();
        return o;
    }
    // Gravity is off unless a scale is passed, so a dynamic body stays put and positions can be
    // worked out by hand.
    static Rigidbody2D* body(Object* o, RigidbodyType2D t, float gravityScale = 0.f) {
        auto* r = o->addComponent<Rigidbody2D>();
        r->bodyType = t;
        r->gravityScale = gravityScale;
        return r;
    }
    static std::vector<std::string> names() {
        std::vector<std::string> v;
        for (auto& e : evs()) v.push_back(e.what);
        return v;
    }
    static int count(const std::string& what) {
        int n = 0;
        for (auto& e : evs()) n += e.what == what;
        return n;
    }
};

// The unit boxes overlap while the mover's x is between -1 and 1. Starting from -2 at 0.2 per
// step, it crosses that range within the 30 steps of this run, so both an enter and an exit are
// seen.
TEST_F(Physics2DTest, TriggerEnterStaysOncePerStepThenExits) {
    boxAt("Zone", {0, 0}, {1, 1}, true);
    Object* mover = boxAt("Mover", {-2, 0});
    body(mover, RigidbodyType2D::Kinematic)->setVelocity({10, 0});  // 0.2 units per step
    // Frames of an uneven length: stays must still follow the fixed steps, not the frames.
    world().stepSeconds(0.6, 45.0);
    std::vector<long> enter, stay, exit;
    for (auto& e : evs()) {
        if (e.what == "tenter:Mover<Zone") enter.push_back(e.step);
        if (e.what == "tstay:Mover<Zone") stay.push_back(e.step);
        if (e.what == "texit:Mover<Zone") exit.push_back(e.step);
    }
    ASSERT_EQ(enter.size(), 1u);
    ASSERT_EQ(exit.size(), 1u);
    ASSERT_FALSE(stay.empty());
    // The first stay comes one step after the enter and the rest follow without a gap, whatever
    // the frame length. The exit then falls in the step right after the last stay, so no step has
    // two of these events for the pair.
    for (size_t i = 0; i < stay.size(); ++i) EXPECT_EQ(stay[i], enter[0] + 1 + static_cast<long>(i));
    EXPECT_EQ(exit[0], stay.back() + 1);
    // Both sides hear it, the older collider first.
    EXPECT_EQ(evs().front().what, "tenter:Zone<Mover");
    EXPECT_EQ(count("tenter:Zone<Mover"), 1);
}

struct PairCase {
    const char* name;
    int typeA, typeB;  // -1: no body, else RigidbodyType2D
    bool triggerA;
    bool reports;
};

// Runs one body test per table row, each with a fresh scene.
class PairRules : public Physics2DTest, public ::testing::WithParamInterface<PairCase> {};

// The boxes overlap from the start, so the result depends on the body types and the trigger flag
// alone. Two steps also show that an enter is not repeated.
TEST_P(PairRules, WhoReports) {
    const PairCase& c = GetParam();
    Object* a = boxAt("A", {0, 0}, {1, 1}, c.triggerA);
    Object* b = boxAt("B", {0.5f, 0.2f});
    if (c.typeA >= 0) body(a, static_cast<RigidbodyType2D>(c.typeA));
    if (c.typeB >= 0) body(b, static_cast<RigidbodyType2D>(c.typeB));
    steps(2);
    std::string enter = c.triggerA ? "tenter:A<B" : "center:A<B";
    EXPECT_EQ(count(enter), c.reports ? 1 : 0);
}

// The rows show two rules. A trigger pair reports once either side has a body, even a static one.
// A solid pair reports only when at least one body is dynamic, so kinematic against static or
// kinematic stays silent.
INSTANTIATE_TEST_SUITE_P(Table, PairRules,
                         ::testing::Values(PairCase{"TriggerWithoutAnyBody", -1, -1, true, false},
                                           PairCase{"StaticTriggerAndKinematicBody", -1, 1, true, true},
                                           PairCase{"KinematicTriggerAndStaticBody", 1, 2, true, true},
                                           PairCase{"StaticBodyTriggerAndBodilessCollider", 2, -1, true,
                                                    true},
                                           PairCase{"DynamicTriggerAndBodiless", 0, -1, true, true},
                                           PairCase{"CollisionDynamicAndBodiless", 0, -1, false, true},
                                           PairCase{"CollisionDynamicAndKinematic", 0, 1, false, true},
                                           PairCase{"CollisionKinematicAndStatic", 1, 2, false, false},
                                           PairCase{"CollisionKinematicAndKinematic", 1, 1, false, false},
                                           PairCase{"CollisionStaticAndBodiless", 2, -1, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Breaks the same overlap in three ways: by disabling the collider, deactivating the object and
// destroying it. Each must give one exit on a following step, and undoing the first two must give
// a new enter.
TEST_F(Physics2DTest, ExitsFollowDisableDeactivateAndDestroy) {
    Object* zone = boxAt("Zone", {0, 0}, {2, 2}, true);
    Object* thing = boxAt("Thing", {0, 0});
    body(thing, RigidbodyType2D::Kinematic);
    steps(1);
    EXPECT_EQ(count("tenter:Zone<Thing"), 1);
    thing->getComponent<BoxCollider2D>()->setEnabled(false);
    steps(1);
    EXPECT_EQ(count("texit:Zone<Thing"), 1);
    EXPECT_EQ(count("texit:Thing<Zone"), 1);  // the disabled collider's object still hears it
    thing->getComponent<BoxCollider2D>()->setEnabled(true);
    steps(1);
    EXPECT_EQ(count("tenter:Zone<Thing"), 2);
    thing->setActive(false);
    steps(1);
    EXPECT_EQ(count("texit:Zone<Thing"), 2);
    thing->setActive(true);
    steps(1);
    EXPECT_EQ(count("tenter:Zone<Thing"), 3);
    destroy(thing);
    steps(2);
    // By the time this exit is delivered the other object is gone, so the recorder gets null and
    // logs it in place of the name.
    EXPECT_EQ(count("texit:Zone<null"), 1);
    // Each contact was broken before the step after its enter, so no stay was due.
    EXPECT_EQ(count("tstay:Zone<Thing"), 0);
    (void)zone;
}

// The ground's top is at -0.5 and the ball's radius is 0.25, so it falls from y = 2 and comes to
// rest near -0.25. The fall takes about 0.7 of the 1.5 seconds.
TEST_F(Physics2DTest, CollisionReportsImpactVelocityAndNormal) {
    boxAt("Ground", {0, -1}, {10, 1});
    Object* ball = Object::create("Ball");
    ball->transform().setPosition({0, 2, 0});
    ball->addComponent<CircleCollider2D>()->radius = 0.25f;
    auto* contacts = ball->addComponent<Contacts>();
    body(ball, RigidbodyType2D::Dynamic, 1.f);
    world().stepSeconds(1.5, 50);
    ASSERT_EQ(count("center:Ball<Ground"), 1);
    // This is the copy made at the enter, so it holds the speed at impact and not that of the
    // resting ball. The normal points up, out of the ground and towards the ball that received the
    // event.
    const Collision2D& c = contacts->lastEnter;
    // Fell about 2.25 units: sqrt(2 g h) ~ 6.6 units per second at impact.
    EXPECT_GT(glm::length(c.relativeVelocity), 5.f);
    EXPECT_NEAR(c.contactNormal.y, 1.f, 1e-3f);
    EXPECT_LT(ball->transform().position().y, 0.f);  // the pose was written back
    EXPECT_GT(ball->transform().position().y, -0.5f);
}

// A, B and C cover the same area and differ in depth and age, so only the ordering rules can tell
// them apart. Lists follow creation order. The single result is C, because B and C share the
// lowest z and C is newer.
TEST_F(Physics2DTest, OverlapsReturnCreationOrderAndSingleResultsPickLowestZThenNewest) {
    Object* a = boxAt("A", {0, 0}, {2, 2});
    a->transform().setPosition({0, 0, 1});
    Object* b = boxAt("B", {0, 0}, {2, 2});
    b->transform().setPosition({0, 0, -1});
    Object* c = boxAt("C", {0, 0}, {2, 2});
    c->transform().setPosition({0, 0, -1});
    Object* far = boxAt("Far", {5, 0});
    far->setLayer(8);
    auto namesOf = [](const std::vector<Collider2D*>& v) {
        std::string s;
        for (auto* x : v) s += x->object().name();
        return s;
    };
    EXPECT_EQ(namesOf(Physics2D::overlapPointAll({0.1f, 0})), "ABC");
    EXPECT_EQ(Physics2D::overlapPoint({0.1f, 0})->object().name(), "C");
    // The circle reaches from 0.8 to 5.2 along x. That touches the three large boxes, which end at
    // 1, and the far one, which begins at 4.5.
    EXPECT_EQ(namesOf(Physics2D::overlapCircleAll({3, 0}, 2.2f)), "ABCFar");
    // Each bit of the mask stands for one layer. Far is on layer 8, so clearing that bit removes
    // it and setting that bit alone leaves nothing else.
    EXPECT_EQ(namesOf(Physics2D::overlapCircleAll({3, 0}, 2.2f, ~(1u << 8))), "ABC");
    EXPECT_EQ(namesOf(Physics2D::overlapCircleAll({3, 0}, 2.2f, 1u << 8)), "Far");
    EXPECT_EQ(namesOf(Physics2D::overlapBoxAll({5, 0}, {0.5f, 0.5f}, 45)), "Far");
    // The depth range 0 to 5 leaves out B and C at z = -1, so A wins although its z is higher.
    EXPECT_EQ(Physics2D::overlapPoint({0.1f, 0}, kAllLayers, 0.f, 5.f)->object().name(), "A");
    // A collider overlap under a filter skips itself and honours the trigger switch.
    b->getComponent<BoxCollider2D>()->isTrigger = true;
    ContactFilter2D noTriggers;
    noTriggers.useTriggers = false;
    EXPECT_EQ(namesOf(Physics2D::overlapCollider(*a->getComponent<Collider2D>(), noTriggers)), "C");
    EXPECT_EQ(namesOf(Physics2D::overlapCollider(*a->getComponent<Collider2D>(), {})), "BC");
}

// The masked box stands in front of the others. It shows that a layer left out of the mask neither
// stops the ray nor hides what is behind it.
TEST_F(Physics2DTest, RayCastsGiveNearestFirstWithPointNormalAndFraction) {
    boxAt("Near", {2, 0});
    boxAt("Farther", {5, 0});
    Object* masked = boxAt("Masked", {1, 0}, {0.2f, 3});
    masked->setLayer(9);
    RaycastHit2D hit = Physics2D::raycast({0, 0}, {1, 0}, 10, ~(1u << 9));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->object().name(), "Near");
    // Near is centred on 2 and is 1 wide, so its left face is at 1.5. The fraction is that
    // distance over the length of the ray, 1.5 / 10 = 0.15.
    EXPECT_NEAR(hit.point.x, 1.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.x, -1.f, 1e-4f);
    EXPECT_NEAR(hit.distance, 1.5f, 1e-4f);
    EXPECT_NEAR(hit.fraction, 0.15f, 1e-4f);
    auto all = Physics2D::raycastAll({0, 0}, {1, 0}, 10);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].collider->object().name(), "Masked");
    EXPECT_EQ(all[2].collider->object().name(), "Farther");
    // The ray ends 0.1 short of the face at 1.5, so there is no hit.
    EXPECT_FALSE(Physics2D::raycast({0, 0}, {1, 0}, 1.4f, ~(1u << 9)));
    EXPECT_FALSE(Physics2D::raycast({0, 0}, {0, 1}, 10));
    // Zero length: a point query.
    EXPECT_EQ(Physics2D::raycast({5, 0}, {0, 0}, 0).collider->object().name(), "Farther");
}

// No step runs between the changes and the queries, so each query must pick up pending transform
// and size changes by itself.
TEST_F(Physics2DTest, QueriesSeeTransformsMovedByCodeAtOnce) {
    Object* kit = boxAt("Kit", {0, 0});
    EXPECT_NE(Physics2D::overlapPoint({0, 0}), nullptr);
    kit->transform().setPosition({3, 0, 0});
    EXPECT_EQ(Physics2D::overlapPoint({0, 0}), nullptr);
    EXPECT_NE(Physics2D::overlapPoint({3, 0}), nullptr);
    // Scaled by 4, the box spans 1 to 5 and contains 4.8. With the size cut to 0.5 below, it is 2
    // wide, spans 2 to 4, and no longer does.
    kit->transform().setLocalScale({4, 1, 1});
    EXPECT_NE(Physics2D::overlapPoint({4.8f, 0}), nullptr);
    kit->getComponent<BoxCollider2D>()->size = {0.5f, 0.5f};
    EXPECT_EQ(Physics2D::overlapPoint({4.8f, 0}), nullptr);
}

// The body belongs to the child and the move is made on the parent. The child's new world position
// must be taken over as a jump, without turning those 500 units into speed.
TEST_F(Physics2DTest, MovingAParentTeleportsBodiesBelowKeepingVelocity) {
    Object* row = Object::create("Row");
    Object* half = Object::create("Half", &row->transform());
    half->addComponent<BoxCollider2D>();
    auto* rb = body(half, RigidbodyType2D::Dynamic);
    rb->setVelocity({1, 0});
    steps(10);
    float x = half->transform().position().x;
    // Ten steps of 0.02 seconds at speed 1 give 0.2.
    EXPECT_NEAR(x, 0.2f, 1e-3f);
    row->transform().setPosition({500, 0, 0});
    EXPECT_NEAR(rb->position().x, 0.2f, 1e-3f);  // the body follows before the next step
    steps(1);
    // The jump of 500 comes on top of the 0.2 covered earlier, and this step adds its usual 0.02.
    // A body that ignored the move would still be near 0.22.
    EXPECT_NEAR(half->transform().position().x, 500.f + 0.2f + 0.02f, 1e-2f);
    EXPECT_NEAR(rb->velocity().x, 1.f, 1e-4f);
    EXPECT_NEAR(Physics2D::overlapPoint({500.22f, 0})->object().name() == "Half", 1, 0);
}

TEST_F(Physics2DTest, DynamicBodyFallsUnderProjectGravityAndGravityScale) {
    Object* a = boxAt("A", {0, 0});
    body(a, RigidbodyType2D::Dynamic, 1.f);
    Object* b = boxAt("B", {5, 0});
    body(b, RigidbodyType2D::Dynamic, 0.f);
    steps(50);
    // v = g t = 9.81 after one second.
    EXPECT_NEAR(a->getComponent<Rigidbody2D>()->velocity().y, -9.81f, 0.05f);
    EXPECT_NEAR(b->transform().position().y, 0.f, 1e-5f);
    // Project gravity is read while the simulation runs. Setting it to zero stops further
    // acceleration but does not slow the body, so the speed stays as it was.
    ProjectSettings::get().gravity2D = {0, 0};
    float vy = a->getComponent<Rigidbody2D>()->velocity().y;
    steps(10);
    EXPECT_NEAR(a->getComponent<Rigidbody2D>()->velocity().y, vy, 1e-3f);
}

// If the layers collided, the ball would come to rest on the ground's top at about -0.25. With the
// pair switched off it falls for a second and ends far below -1.
TEST_F(Physics2DTest, LayerMatrixStopsCollisions) {
    Object* ground = boxAt("Ground", {0, -1}, {10, 1});
    ground->setLayer(8);
    Object* ball = boxAt("Ball", {0, 0.2f}, {0.5f, 0.5f});
    ball->setLayer(9);
    body(ball, RigidbodyType2D::Dynamic, 1.f);
    ProjectSettings::get().setCollision2D(8, 9, false);
    ProjectSettings::get().setCollision2D(9, 8, false);
    steps(50);
    EXPECT_EQ(count("center:Ball<Ground"), 0);
    EXPECT_LT(ball->transform().position().y, -1.f);
}

struct MotorCase {
    float speed;  // degrees per second
};
// Runs the wheel test once per motor speed.
class WheelMotor : public Physics2DTest, public ::testing::WithParamInterface<MotorCase> {};

TEST_P(WheelMotor, TurnsTheWheelAtTheMotorSpeedInDegrees) {
    Object* chassis = Object::create("Chassis");
    chassis->addComponent<BoxCollider2D>()->size = {2, 0.5f};
    // The chassis is static and the wheel has no gravity, so the turning seen below comes from the
    // motor.
    body(chassis, RigidbodyType2D::Static);
    Object* wheel = Object::create("Wheel");
    wheel->transform().setPosition({1, -0.5f, 0});
    wheel->addComponent<CircleCollider2D>()->radius = 0.3f;
    auto* wb = body(wheel, RigidbodyType2D::Dynamic);
    auto* joint = chassis->addComponent<WheelJoint2D>();
    joint->connectedBody = wb;
    // The anchor is the wheel's own centre, relative to a chassis at the origin, so the wheel
    // starts without an offset to correct.
    joint->anchor = {1, -0.5f};
    joint->useMotor = true;
    joint->motor.motorSpeed = GetParam().speed;
    joint->motor.maxMotorTorque = 1000;
    steps(50);
    EXPECT_NEAR(wb->angularVelocity(), GetParam().speed, 0.5f);
    // About one second at speed: the rotation has the motor's sign and roughly its size.
    float turned = wb->rotation();
    // The tolerance is a tenth of the speed, 9 degrees for 90 and 18 for -180. It is loose enough
    // for the wheel to need a moment to get up to speed, yet still catches a wrong sign or radians
    // in place of degrees.
    EXPECT_NEAR(turned, GetParam().speed, std::fabs(GetParam().speed) * 0.1f);
    // Speed read and written every step.
    joint->motor.motorSpeed = 0;
    steps(10);
    EXPECT_NEAR(wb->angularVelocity(), 0.f, 0.5f);
}

// The two signs show that the direction follows the sign of the speed.
INSTANTIATE_TEST_SUITE_P(Table, WheelMotor, ::testing::Values(MotorCase{90}, MotorCase{-180}));

// Both boxes enter the zone in the same step, but only P has the tag that the relay filters by, so
// its listener runs once.
TEST_F(Physics2DTest, ContactRelayFiltersByTag) {
    Object* zone = boxAt("Zone", {0, 0}, {2, 2}, true);
    auto* relay = zone->addComponent<ContactRelay2D>();
    relay->tagFilter = "Player";
    std::vector<std::string> got;
    relay->onTriggerEnter.addListener([&](Collider2D* c) { got.push_back(c->object().name()); });
    Object* p = boxAt("P", {0, 0});
    p->setTag("Player");
    body(p, RigidbodyType2D::Kinematic);
    Object* q = boxAt("Q", {0.2f, 0});
    body(q, RigidbodyType2D::Kinematic);
    steps(1);
    EXPECT_EQ(got, std::vector<std::string>{"P"});
}

// The collider sits on the child, while the body and the recorder sit on the parent. Events must
// reach the object that owns the body, and the collider must find that body further up the tree.
TEST_F(Physics2DTest, CallbacksReachTheBodyObjectOfAChildCollider) {
    Object* car = Object::create("Car");
    car->addComponent<Contacts>();
    body(car, RigidbodyType2D::Kinematic);
    Object* bumper = Object::create("Bumper", &car->transform());
    bumper->addComponent<BoxCollider2D>();
    boxAt("Zone", {0, 0}, {2, 2}, true);
    steps(1);
    EXPECT_EQ(count("tenter:Car<Zone"), 1);
    EXPECT_EQ(bumper->getComponent<Collider2D>()->attachedRigidbody(), car->getComponent<Rigidbody2D>());
}

}  // namespace

namespace {
// No frame or step runs after destroy, so the query itself has to leave out a collider that is
// marked for removal.
TEST_F(Physics2DTest, MarkedCollidersLeaveQueriesAtOnce) {
    Object* a = boxAt("A", {0, 0});
    EXPECT_NE(Physics2D::overlapPoint({0, 0}), nullptr);
    destroy(a);
    EXPECT_EQ(Physics2D::overlapPoint({0, 0}), nullptr);
}
}  // namespace

namespace {
// The crate's bottom and the ground's top are both at -0.5, so they touch from the first step.
// Five steps then give one enter and four stays.
TEST_F(Physics2DTest, CollisionStaysWhileRestingAndExitsWhenTheGroundGoes) {
    Object* ground = boxAt("Ground", {0, -1}, {10, 1});
    Object* crate = boxAt("Crate", {0, -0.25f}, {0.5f, 0.5f});
    body(crate, RigidbodyType2D::Dynamic, 1.f);
    steps(5);
    EXPECT_EQ(count("center:Crate<Ground"), 1);
    EXPECT_EQ(count("cstay:Crate<Ground"), 4);
    ground->setActive(false);
    steps(1);
    EXPECT_EQ(count("cexit:Crate<Ground"), 1);
    // The step that reports the exit must not report a stay as well, so the count is still four.
    EXPECT_EQ(count("cstay:Crate<Ground"), 4);
}

// Changes the type once by writing the field and once through the setter, and both must take
// effect on the running body. While static, the body must not move at all, hence the exact
// comparison.
TEST_F(Physics2DTest, BodyTypeSwitchesAtRunTime) {
    Object* a = boxAt("A", {0, 0});
    auto* rb = body(a, RigidbodyType2D::Dynamic, 1.f);
    steps(10);
    float y = a->transform().position().y;
    EXPECT_LT(y, 0.f);
    rb->bodyType = RigidbodyType2D::Static;
    steps(10);
    EXPECT_FLOAT_EQ(a->transform().position().y, y);
    rb->setBodyType(RigidbodyType2D::Dynamic);
    steps(10);
    EXPECT_LT(a->transform().position().y, y);
}

// Covers a motor whose speed is in degrees per second and a joint that pulls its body to a point
// in world space.
TEST_F(Physics2DTest, HingeMotorAndTargetJointUseDegreesAndWorldTargets) {
    Object* base = Object::create("Base");
    body(base, RigidbodyType2D::Static);
    Object* arm = boxAt("Arm", {0, 0}, {2, 0.2f});
    auto* rb = body(arm, RigidbodyType2D::Dynamic);
    auto* hinge = base->addComponent<HingeJoint2D>();
    hinge->connectedBody = rb;
    hinge->useMotor = true;
    hinge->motor.motorSpeed = 45;
    hinge->motor.maxMotorTorque = 1000;
    steps(100);  // two seconds at 45 degrees per second
    EXPECT_NEAR(rb->angularVelocity(), 45.f, 0.5f);
    // Two seconds at 45 degrees per second make 90. The 3 degrees of slack leave room for the
    // start.
    EXPECT_NEAR(arm->transform().eulerAngles().z, 90.f, 3.f);

    Object* ball = Object::create("Ball");
    ball->addComponent<CircleCollider2D>();
    auto* bb = body(ball, RigidbodyType2D::Dynamic);
    // This joint gets no connected body. It pulls the object it is on towards the target, and
    // three seconds are enough for the ball to settle there.
    auto* pull = ball->addComponent<TargetJoint2D>();
    pull->target = {3, 4};
    pull->maxForce = 1000;
    steps(150);
    EXPECT_NEAR(bb->position().x, 3.f, 0.05f);
    EXPECT_NEAR(bb->position().y, 4.f, 0.05f);
    destroy(pull);
    // Lets a frame pass after destroying the joint, before the body is pushed.
    frames(1);
    bb->setVelocity({1, 0});
    steps(10);
    // Free of the joint, the ball covers 0.2 in ten steps and ends near 3.2. A joint still at work
    // would pull it back towards 3.
    EXPECT_GT(bb->position().x, 3.1f);
}
}  // namespace
