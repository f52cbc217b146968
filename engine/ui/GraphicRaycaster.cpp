#include "engine/ui/GraphicRaycaster.hpp"

#include "engine/core/Object.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasRendering.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiFields.hpp"

namespace engine {

Camera* GraphicRaycaster::eventCamera() const {
    auto* canvas = object().getComponent<Canvas>();
    if (!canvas || canvas->renderMode == RenderMode::ScreenSpaceOverlay) return nullptr;
    return canvas->eventCamera();
}

void GraphicRaycaster::raycast(const PointerEventData& e, std::vector<RaycastResult>& out) {
    auto* canvas = object().getComponent<Canvas>();
    // Nested canvases are cast by their root's caster.
    if (!canvas || !canvas->isActiveAndEnabled() || !canvas->isRootCanvas()) return;
    Camera* cam = eventCamera();
    auto entries = ui::collectGraphics(*canvas);
    bool overlay = cam == nullptr;
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& en = entries[i];
        if (en.clipped && !en.clip.contains(e.position)) continue;
        Graphic* g = en.graphic;
        if (!g->raycast(e.position, cam)) continue;
        RectTransform* rt = g->rectTransform();
        if (ignoreReversedGraphics && rt) {
            // A graphic seen from behind is not hit.
            Vec3 fwd = rt->rotation() * Vec3(0, 0, 1);
            Vec3 view = cam ? cam->transform().forward() : Vec3(0, 0, 1);
            if (glm::dot(fwd, view) < 0) continue;
        }
        RaycastResult r;
        r.object = &g->object();
        r.module = this;
        r.kind = RaycasterKind::UI;
        r.screenPosition = e.position;
        Vec2 local;
        if (rt && rt->screenPointToLocal(e.position, cam, local))
            r.worldPosition = rt->localPointToWorld(local);
        r.distance =
            cam ? glm::dot(r.worldPosition - cam->transform().position(), cam->transform().forward()) : 0.f;
        Canvas* sc = en.sortingCanvas ? en.sortingCanvas : canvas;
        r.sortOrder =
            overlay ? 1000000 + sc->sortingOrder : sc->sortingLayerValue() * 40000 + sc->sortingOrder;
        r.depth = static_cast<int>(i);
        r.sequence = g->sequence();
        r.layer = g->object().layer();
        r.cameraDepth = cam ? cam->depth : 0.f;
        out.push_back(r);
    }
}

ENGINE_COMPONENT(GraphicRaycaster, "GraphicRaycaster") {
    t.field("ignoreReversedGraphics", &GraphicRaycaster::ignoreReversedGraphics);
}

}  // namespace engine
