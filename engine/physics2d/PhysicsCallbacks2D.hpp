#pragma once
// Trigger and collision callbacks: a component inherits this interface and overrides what it needs.
// They are raised after each fixed step in the order the pairs were created.
#include "engine/core/Handle.hpp"
#include "engine/core/Types.hpp"

namespace engine {

class Collider2D;
class Rigidbody2D;
class Object;
class Transform;

// A collision seen from one side: `collider` is the other side, `otherCollider` this side.
struct Collision2D {
    Ref<Collider2D> collider;
    Ref<Collider2D> otherCollider;
    Ref<Rigidbody2D> rigidbody;       // the other side's body, if any
    Ref<Rigidbody2D> otherRigidbody;  // this side's body, if any
    // Velocity of the other side relative to this one at impact, before the solver ran.
    Vec2 relativeVelocity{0, 0};
    Vec2 contactPoint{0, 0};
    Vec2 contactNormal{0, 0};  // points from the other side towards this one
    int contactCount = 0;

    Object* gameObject() const;
    Transform* transform() const;
};

class IPhysicsCallbacks2D {
  public:
    virtual ~IPhysicsCallbacks2D() = default;
    // `other` may be null in an exit when the other side was destroyed.
    virtual void onTriggerEnter2D(Collider2D* /*other*/) {}
    virtual void onTriggerStay2D(Collider2D* /*other*/) {}
    virtual void onTriggerExit2D(Collider2D* /*other*/) {}
    virtual void onCollisionEnter2D(const Collision2D& /*c*/) {}
    virtual void onCollisionStay2D(const Collision2D& /*c*/) {}
    virtual void onCollisionExit2D(const Collision2D& /*c*/) {}
};

}  // namespace engine
