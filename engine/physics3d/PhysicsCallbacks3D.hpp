#pragma once
// Trigger and collision callbacks of 3D physics: a component inherits this interface and overrides what it
// needs. They are raised after each fixed step, in the order the pairs were created.
#include "engine/core/Handle.hpp"
#include "engine/core/Types.hpp"

namespace engine {

class Collider;
class Rigidbody;

// A collision seen from one side: `collider` is the other side.
struct Collision {
    Ref<Collider> collider;
    Ref<Collider> thisCollider;
    Ref<Rigidbody> rigidbody;  // the other side's body, if any
    Vec3 relativeVelocity{0, 0, 0};
    Vec3 contactPoint{0, 0, 0};
    Vec3 contactNormal{0, 0, 0};
};

class IPhysicsCallbacks3D {
  public:
    virtual ~IPhysicsCallbacks3D() = default;
    // `other` may be null in an exit when the other side was destroyed.
    virtual void onTriggerEnter(Collider* /*other*/) {}
    virtual void onTriggerStay(Collider* /*other*/) {}
    virtual void onTriggerExit(Collider* /*other*/) {}
    virtual void onCollisionEnter(const Collision& /*c*/) {}
    virtual void onCollisionStay(const Collision& /*c*/) {}
    virtual void onCollisionExit(const Collision& /*c*/) {}
};

}  // namespace engine
