// DistanceJoint2D and SpringJoint2D: Box2D distance joints, rigid (or a rope) and springy.
#include "engine/physics2d/PhysicsWorld2D.hpp"

namespace engine {

namespace {
// The length between the anchors; kept in distance while auto-configured, read from it otherwise.
float jointLength(b2DistanceJointDef& d, const JointBodies2D& bodies, bool autoConfigure, float& distance) {
    float len = b2Distance(bodies.a->GetWorldPoint(d.localAnchorA), bodies.b->GetWorldPoint(d.localAnchorB));
    if (!autoConfigure)
        len = distance;
    else
        distance = len;
    return std::max(len, b2_linearSlop);
}
}  // namespace

b2Joint* DistanceJoint2D::createJoint(const JointBodies2D& bodies) {
    b2DistanceJointDef d;
    fillAnchored(d, *this, bodies);
    d.length = jointLength(d, bodies, autoConfigureDistance, distance);
    d.minLength = maxDistanceOnly ? 0.f : d.length;
    d.maxLength = d.length;
    return bodies.world.CreateJoint(&d);
}

b2Joint* SpringJoint2D::createJoint(const JointBodies2D& bodies) {
    b2DistanceJointDef d;
    fillAnchored(d, *this, bodies);
    d.length = jointLength(d, bodies, autoConfigureDistance, distance);
    d.minLength = 0.f;
    d.maxLength = 1e6f;
    b2LinearStiffness(d.stiffness, d.damping, frequency, dampingRatio, bodies.a, bodies.b);
    return bodies.world.CreateJoint(&d);
}

}  // namespace engine
