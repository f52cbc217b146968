// TargetJoint2D: a Box2D mouse joint pulling the body's anchor towards the target.
#include "engine/physics2d/PhysicsWorld2D.hpp"

namespace engine {

using namespace physics2d;

b2Joint* TargetJoint2D::createJoint(const JointBodies2D& bodies) {
    b2MouseJointDef d;
    d.bodyA = bodies.ground;
    d.bodyB = bodies.a;
    // Box2D fixes the body's anchor where the first target lies, so start at the local anchor.
    d.target = bodies.a->GetWorldPoint(b2(anchor));
    d.maxForce = maxForce;
    b2LinearStiffness(d.stiffness, d.damping, frequency, dampingRatio, bodies.ground, bodies.a);
    auto* j = static_cast<b2MouseJoint*>(bodies.world.CreateJoint(&d));
    j->SetTarget(b2(target));
    return j;
}

void TargetJoint2D::updateJoint(b2Joint& joint, const JointBodies2D& bodies) {
    auto& bj = static_cast<b2MouseJoint&>(joint);
    bj.SetTarget(b2(target));
    bj.SetMaxForce(maxForce);
    float k, d;
    b2LinearStiffness(k, d, frequency, dampingRatio, bodies.ground, bodies.a);
    bj.SetStiffness(k);
    bj.SetDamping(d);
}

}  // namespace engine
