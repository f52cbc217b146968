// FixedJoint2D: a Box2D weld joint, springy when it has a frequency.
#include "engine/physics2d/PhysicsWorld2D.hpp"

namespace engine {

b2Joint* FixedJoint2D::createJoint(const JointBodies2D& bodies) {
    b2WeldJointDef d;
    fillAnchored(d, *this, bodies);
    d.referenceAngle = bodies.b->GetAngle() - bodies.a->GetAngle();
    if (frequency > 0)
        b2AngularStiffness(d.stiffness, d.damping, frequency, dampingRatio, bodies.a, bodies.b);
    return bodies.world.CreateJoint(&d);
}

}  // namespace engine
