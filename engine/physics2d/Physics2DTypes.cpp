// Registered names, fields and operations of the 2D physics components.
#include "engine/core/RefCodec.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/physics2d/Joint2D.hpp"
#include "engine/physics2d/Rigidbody2D.hpp"

namespace engine {

namespace {
// Runs during static initialization; the bool exists just to give the lambda a place to run. The
// numbers are written out by hand, so a change to one of these enums has to be matched here.
const bool g_enums = [] {
    registerEnum<RigidbodyType2D>({{"Dynamic", 0}, {"Kinematic", 1}, {"Static", 2}});
    registerEnum<ForceMode2D>({{"Force", 0}, {"Impulse", 1}});
    registerEnum<CapsuleCollider2D::Direction>({{"Vertical", 0}, {"Horizontal", 1}});
    return true;
}();
}  // namespace

// Both values are compared with the ones the fixtures were built from at each collider sync, so a
// change made through these fields reaches Box2D by a rebuild.
ENGINE_RECORD(PhysicsMaterial2D, "PhysicsMaterial2D") {
    t.field("friction", &PhysicsMaterial2D::friction);
    t.field("bounciness", &PhysicsMaterial2D::bounciness);
}
ENGINE_RECORD(JointMotor2D, "JointMotor2D") {
    t.field("motorSpeed", &JointMotor2D::motorSpeed);
    t.field("maxMotorTorque", &JointMotor2D::maxMotorTorque);
}
ENGINE_RECORD(JointSuspension2D, "JointSuspension2D") {
    t.field("dampingRatio", &JointSuspension2D::dampingRatio);
    t.field("frequency", &JointSuspension2D::frequency);
    t.field("angle", &JointSuspension2D::angle);
}
ENGINE_RECORD(JointAngleLimits2D, "JointAngleLimits2D") {
    t.field("min", &JointAngleLimits2D::min);
    t.field("max", &JointAngleLimits2D::max);
}

// Fields shared by the concrete collider types, which pull them in through base. isTrigger and
// density are plain members without a setter here: syncCollider notices a changed value and
// rebuilds the fixtures.
ENGINE_COMPONENT(Collider2D, "Collider2D") {
    t.field("sharedMaterial", &Collider2D::sharedMaterial);
    t.field("offset", &Collider2D::offset);
    t.field("isTrigger", &Collider2D::isTrigger);
    t.field("density", &Collider2D::density);
}
ENGINE_COMPONENT(BoxCollider2D, "BoxCollider2D") {
    // Links to the Collider2D registration, so that the shared fields are listed once and a new
    // one needs adding in one place.
    t.base<Collider2D>();
    t.field("size", &BoxCollider2D::size);
}
ENGINE_COMPONENT(CircleCollider2D, "CircleCollider2D") {
    t.base<Collider2D>();
    t.field("radius", &CircleCollider2D::radius);
}
ENGINE_COMPONENT(CapsuleCollider2D, "CapsuleCollider2D") {
    t.base<Collider2D>();
    t.field("size", &CapsuleCollider2D::size);
    t.field("direction", &CapsuleCollider2D::direction);
}
ENGINE_COMPONENT(PolygonCollider2D, "PolygonCollider2D") {
    t.base<Collider2D>();
    // The registered name differs from the method's name, so a search for one does not find the
    // other. The outline itself has no field here.
    t.op("ShapeFromSprite", &PolygonCollider2D::shapeFromSpriteRenderer);
}
ENGINE_COMPONENT(EdgeCollider2D, "EdgeCollider2D") {
    t.base<Collider2D>();
    t.field("points", &EdgeCollider2D::points);
    t.field("edgeRadius", &EdgeCollider2D::edgeRadius);
}

// These fields can be written directly, because syncBody compares them with the live body at each
// sync and passes on what differs. A change of mass or useAutoMass marks the mass for
// recalculation in applyMass. Velocity and center of mass are not registered.
ENGINE_COMPONENT(Rigidbody2D, "Rigidbody2D") {
    t.field("bodyType", &Rigidbody2D::bodyType);
    t.field("mass", &Rigidbody2D::mass);
    t.field("useAutoMass", &Rigidbody2D::useAutoMass);
    t.field("gravityScale", &Rigidbody2D::gravityScale);
    t.field("drag", &Rigidbody2D::drag);
    t.field("angularDrag", &Rigidbody2D::angularDrag);
    t.field("freezeRotation", &Rigidbody2D::freezeRotation);
    // bodyType can be reached both as a field and through this operation; the Box2D body takes on
    // the new type at the next sync.
    t.op("SetBodyType", &Rigidbody2D::setBodyType);
    t.op("WakeUp", &Rigidbody2D::wakeUp);
    t.op("Sleep", &Rigidbody2D::sleep);
}

ENGINE_COMPONENT(Joint2D, "Joint2D") {
    // When this is empty, syncJoint ties the joint to the world's fixed ground body instead.
    t.field("connectedBody", &Joint2D::connectedBody);
    t.field("enableCollision", &Joint2D::enableCollision);
    t.field("breakForce", &Joint2D::breakForce);
}
// Middle layer for the joints that have an anchor on both sides; Joint2D's fields come in through
// its own base call.
ENGINE_COMPONENT(AnchoredJoint2D, "AnchoredJoint2D") {
    t.base<Joint2D>();
    t.field("anchor", &AnchoredJoint2D::anchor);
    t.field("connectedAnchor", &AnchoredJoint2D::connectedAnchor);
    t.field("autoConfigureConnectedAnchor", &AnchoredJoint2D::autoConfigureConnectedAnchor);
}
ENGINE_COMPONENT(WheelJoint2D, "WheelJoint2D") {
    t.base<AnchoredJoint2D>();
    // Motor settings may change while the joint exists: updateJoint runs in each step for an
    // enabled joint, so they need no rebuild of the joint.
    t.field("useMotor", &WheelJoint2D::useMotor);
    t.field("motor", &WheelJoint2D::motor);
    t.field("suspension", &WheelJoint2D::suspension);
    t.op("SetMotorSpeed", &WheelJoint2D::setMotorSpeed);
}
ENGINE_COMPONENT(HingeJoint2D, "HingeJoint2D") {
    t.base<AnchoredJoint2D>();
    t.field("useMotor", &HingeJoint2D::useMotor);
    t.field("useLimits", &HingeJoint2D::useLimits);
    t.field("motor", &HingeJoint2D::motor);
    t.field("limits", &HingeJoint2D::limits);
}
// distance and autoConfigureDistance appear again in SpringJoint2D, because the common base does
// not register them. A change to one list does not carry over to the other.
ENGINE_COMPONENT(DistanceJoint2D, "DistanceJoint2D") {
    t.base<AnchoredJoint2D>();
    t.field("distance", &DistanceJoint2D::distance);
    t.field("autoConfigureDistance", &DistanceJoint2D::autoConfigureDistance);
    t.field("maxDistanceOnly", &DistanceJoint2D::maxDistanceOnly);
}
ENGINE_COMPONENT(FixedJoint2D, "FixedJoint2D") {
    t.base<AnchoredJoint2D>();
    t.field("dampingRatio", &FixedJoint2D::dampingRatio);
    t.field("frequency", &FixedJoint2D::frequency);
}
ENGINE_COMPONENT(SpringJoint2D, "SpringJoint2D") {
    t.base<AnchoredJoint2D>();
    t.field("distance", &SpringJoint2D::distance);
    t.field("autoConfigureDistance", &SpringJoint2D::autoConfigureDistance);
    t.field("dampingRatio", &SpringJoint2D::dampingRatio);
    t.field("frequency", &SpringJoint2D::frequency);
}
// Builds on Joint2D directly, so it has no connectedAnchor or autoConfigureConnectedAnchor, and
// its anchor is a separate member that has to be registered here.
ENGINE_COMPONENT(TargetJoint2D, "TargetJoint2D") {
    t.base<Joint2D>();
    t.field("anchor", &TargetJoint2D::anchor);
    t.field("target", &TargetJoint2D::target);
    t.field("maxForce", &TargetJoint2D::maxForce);
    t.field("dampingRatio", &TargetJoint2D::dampingRatio);
    t.field("frequency", &TargetJoint2D::frequency);
}

}  // namespace engine
