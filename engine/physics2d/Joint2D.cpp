// Joint2D: registration with the world; the kinds build their Box2D joints in files of their own.
#include "engine/physics2d/Joint2D.hpp"

#include "engine/physics2d/PhysicsWorld2D.hpp"

namespace engine {

Joint2D::Joint2D() : rt_(new Runtime) {}
Joint2D::~Joint2D() {
    // The world must let go of the joint before its runtime is deleted, even if onDisable has
    // already removed it.
    PhysicsWorld2D::get().remove(this);
    delete rt_;
}
void Joint2D::onEnable() { PhysicsWorld2D::get().add(this); }
void Joint2D::onDisable() { PhysicsWorld2D::get().remove(this); }
void Joint2D::invalidate() { rt_->dirty = true; }
Rigidbody2D* Joint2D::attachedRigidbody() const { return object().getComponent<Rigidbody2D>(); }

// The base kind makes no joint and has nothing to refresh.
b2Joint* Joint2D::createJoint(const JointBodies2D&) { return nullptr; }
void Joint2D::updateJoint(b2Joint&, const JointBodies2D&) {}

// In automatic mode the own anchor is taken through world space into the connected body, so both
// anchors start at the same spot: unrotated bodies at (2,0) and (5,0) with anchor (1,0) meet at
// (3,0), giving (-2,0).
b2Vec2 connectedAnchorLocal(const AnchoredJoint2D& j, const JointBodies2D& bodies) {
    if (j.autoConfigureConnectedAnchor || bodies.b == bodies.ground) {
        b2Vec2 w = bodies.a->GetWorldPoint(physics2d::b2(j.anchor));
        return bodies.b == bodies.ground && !j.autoConfigureConnectedAnchor ? physics2d::b2(j.connectedAnchor)
                                                                            : bodies.b->GetLocalPoint(w);
    }
    return physics2d::b2(j.connectedAnchor);
}

}  // namespace engine
