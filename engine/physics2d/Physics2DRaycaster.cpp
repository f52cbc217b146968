/*
 * Turns a pointer position into raycast results for the 2D colliders seen by the event camera. A
 * position inside the viewport becomes one ray, which is met with the z plane of each collider
 * that passes the state and layer checks. Results are appended to out unsorted, carrying the depth
 * and sorting values needed to order them later.
 */
#include "engine/physics2d/Physics2DRaycaster.hpp"

#include <cmath>

#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/input/SortingKey.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/physics2d/Physics2D.hpp"
#include "engine/render/Camera.hpp"

namespace engine {

void Physics2DRaycaster::raycast(const PointerEventData& e, std::vector<RaycastResult>& out) {
    Camera* cam = eventCamera();
    if (!cam || !cam->isActiveAndEnabled()) return;
    // Points outside the camera's viewport see nothing through it.
    Vec3 vp = cam->screenToViewportPoint(Vec3(e.position, 0));
    if (vp.x < cam->rect.x || vp.y < cam->rect.y || vp.x > cam->rect.x + cam->rect.width ||
        vp.y > cam->rect.y + cam->rect.height)
        return;
    Ray ray = cam->screenPointToRay(e.position);
    // A ray parallel to the collider planes has no single meeting point, and the division by
    // direction.z below would blow up.
    if (std::fabs(ray.direction.z) < 1e-6f) return;
    uint32_t mask = eventMask & cam->cullingMask;
    Vec3 fwd = cam->transform().forward();
    Vec3 camPos = cam->transform().position();
    for (Collider2D* c : Physics2D::colliders()) {
        const Object& o = c->object();
        if (!c->isActiveAndEnabled() || c->isMarkedDestroyed() || o.isMarkedDestroyed()) continue;
        if (!((mask >> o.layer()) & 1u)) continue;
        const Shape2D& s = c->syncedWorldShape();
        // From z -10 with direction z 0.5, the plane z 0 is met at t 20. A negative t lies behind
        // the ray's origin.
        float t = (s.z - ray.origin.z) / ray.direction.z;
        if (t < 0) continue;
        Vec3 p = ray.point(t);
        if (!s.contains({p.x, p.y})) continue;
        RaycastResult r;
        r.object = const_cast<Object*>(&o);
        r.kind = RaycasterKind::Physics2D;
        r.worldPosition = p;
        r.worldNormal = {0, 0, -1};
        // Measured along the camera's forward axis, not along the ray.
        r.distance = glm::dot(p - camPos, fwd);
        r.screenPosition = e.position;
        r.cameraDepth = cam->depth;
        SortingKey k = sortingKeyOf(o);
        r.sortingLayer = k.layerValue;
        r.sortingOrder = k.order;
        r.sequence = c->sequence();
        r.layer = o.layer();
        out.push_back(r);
    }
}

ENGINE_COMPONENT(Physics2DRaycaster, "EventSystems.Physics2DRaycaster") {
    t.field("eventMask", &Physics2DRaycaster::eventMask);
}

}  // namespace engine
