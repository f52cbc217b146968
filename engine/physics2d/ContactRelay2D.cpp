/*
 * Forwards six physics callbacks to callback lists once the other collider has passed the tag and
 * layer filter. Trigger events hand on just the collider. Collision events go to the list first
 * and then to the matching delegate, which gets the whole collision data. The filter fields and
 * the six lists are registered as fields of the component type; the three delegates are not.
 */
#include "engine/physics2d/ContactRelay2D.hpp"

#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/physics2d/Collider2D.hpp"

namespace engine {

bool ContactRelay2D::passes(const Collider2D* other) const {
    // An exit from a destroyed collider passes: there is nothing left to filter on.
    if (!other) return true;
    const Object& o = other->object();
    if (!tagFilter.empty() && o.tag() != tagFilter) return false;
    // Bit n of the mask admits layer n: with a mask of 5, layers 0 and 2 pass, while layer 1 gives
    // (5 >> 1) & 1 = 0. The layer has to be in 0 to 31 for the shift to be defined.
    return (layerMask >> o.layer()) & 1u;
}

void ContactRelay2D::onTriggerEnter2D(Collider2D* o) {
    if (passes(o)) onTriggerEnter.invoke(o);
}
void ContactRelay2D::onTriggerStay2D(Collider2D* o) {
    if (passes(o)) onTriggerStay.invoke(o);
}
void ContactRelay2D::onTriggerExit2D(Collider2D* o) {
    if (passes(o)) onTriggerExit.invoke(o);
}
void ContactRelay2D::onCollisionEnter2D(const Collision2D& c) {
    if (!passes(c.collider.get())) return;
    onCollisionEnter.invoke(c.collider.get());
    collisionEnterData.raise(c);
}
void ContactRelay2D::onCollisionStay2D(const Collision2D& c) {
    if (!passes(c.collider.get())) return;
    onCollisionStay.invoke(c.collider.get());
    collisionStayData.raise(c);
}
void ContactRelay2D::onCollisionExit2D(const Collision2D& c) {
    if (!passes(c.collider.get())) return;
    onCollisionExit.invoke(c.collider.get());
    collisionExitData.raise(c);
}

ENGINE_COMPONENT(ContactRelay2D, "ContactRelay2D") {
    t.field("tagFilter", &ContactRelay2D::tagFilter);
    t.field("layerMask", &ContactRelay2D::layerMask);
    t.field("onTriggerEnter", &ContactRelay2D::onTriggerEnter);
    t.field("onTriggerStay", &ContactRelay2D::onTriggerStay);
    t.field("onTriggerExit", &ContactRelay2D::onTriggerExit);
    t.field("onCollisionEnter", &ContactRelay2D::onCollisionEnter);
    t.field("onCollisionStay", &ContactRelay2D::onCollisionStay);
    t.field("onCollisionExit", &ContactRelay2D::onCollisionExit);
}

}  // namespace engine
