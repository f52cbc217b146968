#include "engine/ui/Graphic.hpp"

#include "engine/core/Object.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiFields.hpp"

namespace engine {

void UiMesh::addQuad(Vec2 mn, Vec2 mx, Vec2 uvMin, Vec2 uvMax, Color c) {
    auto base = static_cast<uint32_t>(vertices.size());
    vertices.push_back({Vec3(mn.x, mn.y, 0), Vec2(uvMin.x, uvMin.y), c});
    vertices.push_back({Vec3(mn.x, mx.y, 0), Vec2(uvMin.x, uvMax.y), c});
    vertices.push_back({Vec3(mx.x, mx.y, 0), Vec2(uvMax.x, uvMax.y), c});
    vertices.push_back({Vec3(mx.x, mn.y, 0), Vec2(uvMax.x, uvMin.y), c});
    for (uint32_t i : {0u, 1u, 2u, 2u, 3u, 0u}) indices.push_back(base + i);
}

namespace {
std::vector<Graphic*>& graphics() {
    static std::vector<Graphic*> list;
    return list;
}
}  // namespace

const std::vector<Graphic*>& Graphic::all() { return graphics(); }

void Graphic::awake() {
    if (!dynamic_cast<RectTransform*>(&transform()))
        object().replaceTransform(std::make_unique<RectTransform>());
}
void Graphic::onEnable() { graphics().push_back(this); }
void Graphic::onDisable() { std::erase(graphics(), this); }

RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(&transform()); }

Canvas* Graphic::canvas() const { return object().getComponentInParent<Canvas>(); }

Color Graphic::finalColor() const {
    float a = CanvasGroup::effectiveAlpha(object());
    return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a * a};
}

bool Graphic::raycast(Vec2 screen, const Camera* cam) const {
    if (!raycastTarget || !isActiveAndEnabled()) return false;
    if (!CanvasGroup::effectiveBlocksRaycasts(object())) return false;
    RectTransform* rt = rectTransform();
    return rt && rt->containsScreenPoint(screen, cam);
}

void Graphic::populateMesh(UiMesh& mesh) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    mesh.addQuad({r.x, r.y}, {r.xMax(), r.yMax()}, {0, 0}, {1, 1}, finalColor());
}

void Graphic::buildMeshes(std::vector<UiMesh>& out) {
    out.emplace_back();
    populateMesh(out.back());
}

ENGINE_COMPONENT(Graphic, "Graphic") {
    t.field("color", &Graphic::color);
    t.field("raycastTarget", &Graphic::raycastTarget);
    t.op("set_color", &Graphic::setColor);
    t.op("SetAlpha", &Graphic::setAlpha);
}

}  // namespace engine
