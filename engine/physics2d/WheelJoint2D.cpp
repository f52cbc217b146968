// WheelJoint2D: a Box2D wheel joint, the suspension axis at its angle in the chassis' space.
#include "engine/physics2d/PhysicsWorld2D.hpp"

namespace engine {

using namespace physics2d;

b2Joint* WheelJoint2D::createJoint(const JointBodies2D& bodies) {
    b2WheelJointDef d;
    fillAnchored(d, *this, bodies);
    d.localAxisA = {std::cos(suspension.angle * kDeg), std::sin(suspension.angle * kDeg)};
    d.enableMotor = useMotor;
    d.motorSpeed = motor.motorSpeed * kDeg;
    d.maxMotorTorque = motor.maxMotorTorque;
    b2LinearStiffness(d.stiffness, d.damping, suspension.frequency, suspension.dampingRatio, bodies.a,
                      bodies.b);
    return bodies.world.CreateJoint(&d);
}

void WheelJoint2D::updateJoint(b2Joint& joint, const JointBodies2D& bodies) {
    auto& bj = static_cast<b2WheelJoint&>(joint);
    bj.EnableMotor(useMotor);
    bj.SetMotorSpeed(motor.motorSpeed * kDeg);
    bj.SetMaxMotorTorque(motor.maxMotorTorque);
    float k, d;
    b2LinearStiffness(k, d, suspension.frequency, suspension.dampingRatio, bodies.a, bodies.b);
    bj.SetStiffness(k);
    bj.SetDamping(d);
}

float WheelJoint2D::jointSpeed() const {
    auto* j = static_cast<b2WheelJoint*>(runtime()->joint);
    return j ? j->GetJointAngularSpeed() / kDeg : 0.f;
}
float WheelJoint2D::jointTranslation() const {
    auto* j = static_cast<b2WheelJoint*>(runtime()->joint);
    return j ? j->GetJointTranslation() : 0.f;
}

}  // namespace engine
