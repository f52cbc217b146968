// Pointer and contact callbacks bound in scene data reach their operations.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/TypeRegistry.hpp"
#include "engine/physics2d/ContactRelay2D.hpp"
#include "engine/physics2d/Joint2D.hpp"
#include "engine/physics2d/Physics2D.hpp"
#include "engine/physics2d/Rigidbody2D.hpp"
#include "engine/scene/SceneBuilder.hpp"
#include "tests/engine/input/InputFixture.hpp"

using namespace engine;
using namespace testinput;

namespace {

// Builds a small scene from JSON and checks that callbacks written as data end up calling member
// functions. Counter registers two methods under string names, the scene text refers to those
// names from an EventTrigger and a ContactRelay2D, and SceneBuilder turns the text into live
// objects. A tap drives the first binding and the overlap of Car and Zone drives the second. The
// joint on Car checks nested field values and a reference to another object.
class Counter : public Component {
  public:
    int hits = 0;
    std::string last;
    void hit() { ++hits; }
    // A null collider is recorded as text, so it can be told apart from an op that never ran,
    // which leaves last empty.
    void touched(Collider2D* c) { last = c ? c->object().name() : "null"; }
};

// The op strings are the keys that kScene uses, so a rename here needs the same rename there.
ENGINE_COMPONENT(Counter, "Tests.Counter") {
    t.op("Hit", &Counter::hit);
    t.op("Touched", &Counter::touched);
}

// Zone and Car share the position (4, 0), so they overlap without anything having to move. Door
// spans 0.5 to 1.5 on both axes, clear of Zone, which starts at x = 3. Car names Wheel before
// Wheel appears in the array, so that reference can only be filled in once all objects exist.
const char* kScene = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera",
   "transform": {"position": [0, 0, -10]},
   "components": [{"type": "Camera", "fields": {"orthographicSize": 5}},
                  {"type": "Physics2DRaycaster", "fields": {"eventMask": -1}}]},
  {"name": "Door", "transform": {"position": [1, 1, 0]},
   "components": [
     {"type": "BoxCollider2D", "fields": {"size": [1, 1]}},
     {"type": "Counter"},
     {"type": "EventTrigger", "fields": {"triggers": [
        {"eventID": "PointerClick", "callback": [{"target": "Door", "component": "Counter", "op": "Hit"}]}]}}]},
  {"name": "Zone", "transform": {"position": [4, 0, 0]},
   "components": [
     {"type": "BoxCollider2D", "fields": {"size": [2, 2], "isTrigger": true}},
     {"type": "Counter"},
     {"type": "ContactRelay2D", "fields": {"onTriggerEnter":
        [{"target": "Zone", "component": "Counter", "op": "Touched", "arg": {"dynamic": true}}]}}]},
  {"name": "Car", "transform": {"position": [4, 0, 0]},
   "components": [
     {"type": "BoxCollider2D"},
     {"type": "Rigidbody2D", "fields": {"bodyType": "Kinematic"}},
     {"type": "WheelJoint2D", "fields": {"useMotor": true, "motor": {"motorSpeed": -90, "maxMotorTorque": 50},
                                         "connectedBody": {"ref": "Wheel", "type": "Rigidbody2D"}}}]},
  {"name": "Wheel", "transform": {"position": [4, -2, 0]},
   "components": [{"type": "CircleCollider2D"}, {"type": "Rigidbody2D", "fields": {"gravityScale": 0}}]}
]})";

class SceneBindingTest : public EngineTest {};

TEST_F(SceneBindingTest, TapAndTriggerReachBoundOperations) {
    Screen::setSize(1000, 1000);
    auto j = nlohmann::json::parse(kScene);
    Object* staging = Object::create("staging");
    // The parent is inactive while objects are built and their references resolved, so they join
    // the running scene complete.
    staging->setActive(false);
    SceneBuilder b("test-scene.json");
    auto roots = b.buildObjects(j["objects"], &staging->transform());
    b.resolve();
    // The roots must leave staging before it is destroyed, or they would be destroyed with it.
    for (Object* o : roots) o->transform().setParent(nullptr, false);
    destroyImmediate(staging);

    ASSERT_TRUE(input::tapObject("Door"));
    frames(3);
    Object* door = World::get().findObject("Door");
    ASSERT_NE(door, nullptr);
    // Exactly one hit is wanted, so a click delivered twice fails as well as one that is lost.
    EXPECT_EQ(door->getComponent<Counter>()->hits, 1);

    frames(3);
    // The name can only come from the collider passed at run time, which shows that the dynamic
    // argument arrived.
    EXPECT_EQ(World::get().findObject("Zone")->getComponent<Counter>()->last, "Car");
    auto* joint = World::get().findObject("Car")->getComponent<WheelJoint2D>();
    EXPECT_FLOAT_EQ(joint->motor.motorSpeed, -90.f);
    EXPECT_TRUE(joint->connectedBody);
}

}  // namespace
