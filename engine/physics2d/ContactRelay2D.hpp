#pragma once
// Raises callback lists for the trigger and collision events of the colliders on its object (and of a
// body's colliders when it sits on the body's object), filtered by tag and layer.
#include <string>

#include "engine/core/CallbackList.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Delegate.hpp"
#include "engine/physics2d/PhysicsCallbacks2D.hpp"

namespace engine {

class ContactRelay2D : public Component, public IPhysicsCallbacks2D {
  public:
    std::string tagFilter;  // empty: any tag
    uint32_t layerMask = 0xFFFFFFFFu;

    // Each list passes the other collider (null in an exit when it was destroyed).
    CallbackList<Collider2D*> onTriggerEnter, onTriggerStay, onTriggerExit;
    CallbackList<Collider2D*> onCollisionEnter, onCollisionStay, onCollisionExit;
    // The full collision data, for code.
    Delegate<const Collision2D&> collisionEnterData, collisionStayData, collisionExitData;

    void onTriggerEnter2D(Collider2D* other) override;
    void onTriggerStay2D(Collider2D* other) override;
    void onTriggerExit2D(Collider2D* other) override;
    void onCollisionEnter2D(const Collision2D& c) override;
    void onCollisionStay2D(const Collision2D& c) override;
    void onCollisionExit2D(const Collision2D& c) override;

  private:
    bool passes(const Collider2D* other) const;
};

}  // namespace engine
