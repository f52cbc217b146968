#include "engine/physics3d/Physics3DRaycaster.hpp"

#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/physics3d/Collider.hpp"
#include "engine/physics3d/Physics3D.hpp"
#include "engine/render/Camera.hpp"

namespace engine {

void Physics3DRaycaster::raycast(const PointerEventData& e, std::vector<RaycastResult>& out) {
    Camera* cam = eventCamera();
    if (!cam || !cam->isActiveAndEnabled()) return;
    Vec3 vp = cam->screenToViewportPoint(Vec3(e.position, 0));
    if (vp.x < cam->rect.x || vp.y < cam->rect.y || vp.x > cam->rect.x + cam->rect.width ||
        vp.y > cam->rect.y + cam->rect.height)
        return;
    Ray ray = cam->screenPointToRay(e.position);
    float reach = cam->farClipPlane - cam->nearClipPlane;
    Vec3 fwd = cam->transform().forward();
    for (const RaycastHit& h : Physics3D::raycastAll(ray, reach, eventMask & cam->cullingMask, true)) {
        RaycastResult r;
        r.object = h.object;
        r.kind = RaycasterKind::Physics3D;
        r.worldPosition = h.point;
        r.worldNormal = h.normal;
        r.distance = glm::dot(h.point - cam->transform().position(), fwd);
        r.screenPosition = e.position;
        r.cameraDepth = cam->depth;
        r.sequence = h.collider->sequence();
        r.layer = h.object->layer();
        out.push_back(r);
    }
}

ENGINE_COMPONENT(Physics3DRaycaster, "EventSystems.PhysicsRaycaster") {
    t.field("eventMask", &Physics3DRaycaster::eventMask);
}

}  // namespace engine
