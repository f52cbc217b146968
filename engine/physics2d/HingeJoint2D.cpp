// HingeJoint2D: a Box2D revolute joint with an optional motor and angle limits.
#include "engine/physics2d/PhysicsWorld2D.hpp"

namespace engine {

using namespace physics2d;

// The relative angle of the bodies at creation becomes the joint's zero: bodies at 30 and 50
// degrees start at joint angle 0, and limits count from there. A rebuild measures it anew.
b2Joint* HingeJoint2D::createJoint(const JointBodies2D& bodies) {
    b2RevoluteJointDef d;
    fillAnchored(d, *this, bodies);
    d.referenceAngle = bodies.b->GetAngle() - bodies.a->GetAngle();
    d.enableMotor = useMotor;
    d.motorSpeed = motor.motorSpeed * kDeg;
    d.maxMotorTorque = motor.maxMotorTorque;
    d.enableLimit = useLimits;
    d.lowerAngle = limits.min * kDeg;
    d.upperAngle = limits.max * kDeg;
    return bodies.world.CreateJoint(&d);
}

// Carries changed motor and limit fields into the live joint without rebuilding it, so the joint's
// zero angle stays put. Anchors are not refreshed here.
void HingeJoint2D::updateJoint(b2Joint& joint, const JointBodies2D&) {
    auto& bj = static_cast<b2RevoluteJoint&>(joint);
    bj.EnableMotor(useMotor);
    bj.SetMotorSpeed(motor.motorSpeed * kDeg);
    bj.SetMaxMotorTorque(motor.maxMotorTorque);
    bj.EnableLimit(useLimits);
    bj.SetLimits(limits.min * kDeg, limits.max * kDeg);
}

// Box2D reports radians, hence the division; without a live joint the result is 0.
float HingeJoint2D::jointAngle() const {
    auto* j = static_cast<b2RevoluteJoint*>(runtime()->joint);
    return j ? j->GetJointAngle() / kDeg : 0.f;
}
float HingeJoint2D::jointSpeed() const {
    auto* j = static_cast<b2RevoluteJoint*>(runtime()->joint);
    return j ? j->GetJointSpeed() / kDeg : 0.f;
}

}  // namespace engine
