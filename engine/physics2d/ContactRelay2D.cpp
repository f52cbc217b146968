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
    return (layerMask >> o.layer()) & 1u;
}

void ContactRelay2D::onTriggerEnter2D(Collider2D* o) {
    if (passes(o)) triggerEnter.raise(o);
}
void ContactRelay2D::onTriggerStay2D(Collider2D* o) {
    if (passes(o)) triggerStay.raise(o);
}
void ContactRelay2D::onTriggerExit2D(Collider2D* o) {
    if (passes(o)) triggerExit.raise(o);
}
void ContactRelay2D::onCollisionEnter2D(const Collision2D& c) {
    if (passes(c.collider.get())) collisionEnter.raise(c);
}
void ContactRelay2D::onCollisionStay2D(const Collision2D& c) {
    if (passes(c.collider.get())) collisionStay.raise(c);
}
void ContactRelay2D::onCollisionExit2D(const Collision2D& c) {
    if (passes(c.collider.get())) collisionExit.raise(c);
}

ENGINE_COMPONENT(ContactRelay2D, "ContactRelay2D") {
    t.field("tagFilter", &ContactRelay2D::tagFilter);
    t.field("layerMask", &ContactRelay2D::layerMask);
}

}  // namespace engine
