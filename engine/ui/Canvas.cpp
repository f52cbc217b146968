/*
 * Keeps the list of enabled canvases and, at the start of each render phase, scales, places and
 * lays out the root ones. The first canvas to awake installs that system together with the draw
 * sources. The scale factor comes from the scaler: it divides the root rect's size and multiplies
 * its local scale, so everything below works in canvas units. Nested canvases are not placed here;
 * they matter for sorting.
 */
#include "engine/ui/Canvas.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.hpp"
#include "engine/core/ProjectSettings.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/ui/CanvasRendering.hpp"
#include "engine/ui/CanvasScaler.hpp"
#include "engine/ui/GraphicRaycaster.hpp"
#include "engine/ui/Layout.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiFields.hpp"

namespace engine {

namespace {
std::vector<Canvas*>& canvases() {
    // Built on first use, so it does not depend on the initialisation order of other statics.
    static std::vector<Canvas*> list;
    return list;
}
}  // namespace

const std::vector<Canvas*>& Canvas::all() { return canvases(); }

void Canvas::awake() {
    ui::ensureSystems();
    // An existing rect transform is kept with its values; rectTransform() returns null for a plain
    // transform.
    if (!dynamic_cast<RectTransform*>(&transform()))
        object().replaceTransform(std::make_unique<RectTransform>());
}

void Canvas::start() {
    // Root canvases take pointers unless content gave them a caster of their own.
    if (isRootCanvas() && !object().getComponent<GraphicRaycaster>())
        object().addComponent<GraphicRaycaster>();
}

void Canvas::onEnable() {
    // Appending gives enable order, which settles ties in overlayDrawOrder.
    canvases().push_back(this);
    if (isRootCanvas()) updateRootRect();
}

void Canvas::onDisable() { std::erase(canvases(), this); }

RectTransform* Canvas::rectTransform() const { return dynamic_cast<RectTransform*>(&transform()); }

// The search starts at the parent object so that this canvas does not find itself.
bool Canvas::isRootCanvas() const {
    const Object* p = object().parentObject();
    return !p || !p->getComponentInParent<Canvas>();
}

// Keeps climbing after a match, so the topmost enabled canvas wins. A disabled canvas in between
// is passed over without ending the walk.
Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    for (const Object* p = object().parentObject(); p; p = p->parentObject())
        if (auto* c = p->getComponent<Canvas>(); c && c->isActiveAndEnabled()) root = c;
    return root;
}

Canvas* Canvas::sortingCanvas() {
    if (isRootCanvas() || overrideSorting) return this;
    Object* p = object().parentObject();
    Canvas* parentCanvas = p ? p->getComponentInParent<Canvas>() : nullptr;
    return parentCanvas ? parentCanvas->sortingCanvas() : this;
}

int Canvas::sortingLayerValue() const { return ProjectSettings::get().sortingLayerIndex(sortingLayerName); }

void Canvas::setRenderMode(RenderMode m) {
    renderMode = m;
    if (isRootCanvas()) updateRootRect();
}

void Canvas::setWorldCamera(Camera* cam) {
    worldCamera = cam;
    if (isRootCanvas()) updateRootRect();
}

// A camera canvas without a camera returns null, the same answer as an overlay, while a world
// canvas falls back to the main camera.
Camera* Canvas::eventCamera() const {
    switch (renderMode) {
        case RenderMode::ScreenSpaceOverlay:
            return nullptr;
        case RenderMode::ScreenSpaceCamera:
            return worldCamera.get();
        case RenderMode::WorldSpace:
            return worldCamera ? worldCamera.get() : Camera::main();
    }
    return nullptr;
}

void Canvas::setScaleFactor(float f) {
    // The factor is a divisor in updateRootRect, so zero, negative, infinite and NaN values are
    // dropped and the last good one stays.
    if (f <= 0 || !std::isfinite(f)) return;
    scaleFactor_ = f;
    if (isRootCanvas()) updateRootRect();
}

void Canvas::updateRootRect() {
    RectTransform* rt = rectTransform();
    // World canvases keep their own placement. A camera canvas without a camera goes on as an
    // overlay sized to the screen.
    if (!rt || renderMode == RenderMode::WorldSpace) return;
    Camera* cam = renderMode == RenderMode::ScreenSpaceCamera ? worldCamera.get() : nullptr;
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    if (cam) {
        w = static_cast<float>(cam->pixelWidth());
        h = static_cast<float>(cam->pixelHeight());
    }
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({0, 0});
    rt->setPivot({0.5f, 0.5f});
    // With both anchors at one point the size delta is the size itself. A 1920x1080 screen at
    // factor 2 gives a 960x540 rect, which the local scale of 2 brings back to 1920x1080 pixels.
    rt->setSizeDelta({w / scaleFactor_, h / scaleFactor_});
    if (!cam) {
        rt->setLocalRotation(Quat(1, 0, 0, 0));
        rt->setLocalScale(Vec3(scaleFactor_));
        rt->setPosition({w * 0.5f, h * 0.5f, 0});
        return;
    }
    // In front of the camera at the plane distance, one canvas unit covering scaleFactor pixels.
    float worldHeight = cam->orthographic
                            ? 2.f * cam->orthographicSize
                            : 2.f * planeDistance * std::tan(glm::radians(cam->fieldOfView) * 0.5f);
    // Orthographic size 5 sees 10 world units; over 1000 pixels at factor 2 that gives 0.02 per
    // canvas unit, so the 500 unit high rect spans exactly 10. In perspective the visible height
    // is taken at the plane distance. A zero pixel height falls back to 1 instead of dividing by
    // zero.
    float s = h > 0 ? worldHeight / h * scaleFactor_ : 1.f;
    const Transform& ct = cam->transform();
    rt->setRotation(ct.rotation());
    rt->setLocalScale(Vec3(s));
    rt->setPosition(ct.position() + ct.forward() * planeDistance);
}

Vec2 Canvas::worldToScreenPoint(const Camera* cam, Vec3 world) {
    if (!cam) return Vec2(world);
    return Vec2(cam->worldToScreenPoint(world));
}

bool Canvas::screenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screen, const Camera* cam,
                                                Vec2& local) {
    return rect.screenPointToLocal(screen, cam, local);
}

bool Canvas::screenPointToWorldPointInRectangle(const RectTransform& rect, Vec2 screen, const Camera* cam,
                                                Vec3& world) {
    Vec2 local;
    // On failure world is left untouched, so callers must check the result before using it.
    if (!rect.screenPointToLocal(screen, cam, local)) return false;
    world = rect.localPointToWorld(local);
    return true;
}

bool Canvas::rectangleContainsScreenPoint(const RectTransform& rect, Vec2 screen, const Camera* cam) {
    return rect.containsScreenPoint(screen, cam);
}

std::vector<Canvas*> Canvas::overlayDrawOrder() {
    std::vector<Canvas*> roots;
    for (Canvas* c : canvases())
        if (c->isRootCanvas()) roots.push_back(c);
    // Compares overlay flag, then layer, then order. An overlay of order -5 still comes after a
    // camera canvas of order 100, and overlays share layer 0 so that their layer name has no
    // effect.
    auto key = [](Canvas* c) {
        bool overlay = c->renderMode == RenderMode::ScreenSpaceOverlay ||
                       (c->renderMode == RenderMode::ScreenSpaceCamera && !c->worldCamera);
        return std::tuple(overlay ? 1 : 0, overlay ? 0 : c->sortingLayerValue(), c->sortingOrder);
    };
    // Stable, so canvases with equal keys stay in enable order.
    std::stable_sort(roots.begin(), roots.end(), [&](Canvas* a, Canvas* b) { return key(a) < key(b); });
    return roots;
}

namespace ui {

void updateCanvases() {
    // Collects the roots first, so a canvas enabled or disabled during the work below does not
    // disturb the loop.
    std::vector<Canvas*> roots;
    for (Canvas* c : canvases())
        if (c->isRootCanvas()) roots.push_back(c);
    for (Canvas* c : roots) {
        if (auto* scaler = c->object().getComponent<CanvasScaler>(); scaler && scaler->isActiveAndEnabled())
            scaler->refresh();
        // Follows the scaler so that it uses this frame's factor, and runs even when the factor is
        // unchanged because the screen size or the camera may have changed.
        c->updateRootRect();
        if (RectTransform* rt = c->rectTransform()) {
            rt->refreshHierarchy();
            LayoutRebuilder::rebuild(*rt);
        }
    }
}

void ensureSystems() {
    // The initialiser of a static runs once, which makes repeated calls harmless; registering the
    // sources again would add every canvas's items twice.
    static bool installed = [] {
        World::get().addSystem(Phase::Render, SystemOrder::Canvases, "ui.canvases", [] { updateCanvases(); });
        render::addOverlaySource([](DrawList& list, Vec2 size) { addOverlayItems(list, size); });
        render::addDrawSource([](const Camera& cam, DrawList& list) { addCameraItems(cam, list); });
        // Answers with the screen position of the rect's centre, and false for objects without a
        // rect transform.
        input::setUIScreenPointResolver([](const Object& o, Vec2& out) {
            auto* rt = dynamic_cast<const RectTransform*>(&o.transform());
            if (!rt) return false;
            Rect r = rt->rect();
            Vec3 w = rt->localPointToWorld({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
            out = Canvas::worldToScreenPoint(eventCameraOf(*rt), w);
            return true;
        });
        return true;
    }();
    (void)installed;
}

}  // namespace ui

// The numbers follow the order of the enumerators, so reordering the enum means changing them too.
[[maybe_unused]] static const bool kRenderModeRegistered =
    registerEnum<RenderMode>({{"ScreenSpaceOverlay", 0}, {"ScreenSpaceCamera", 1}, {"WorldSpace", 2}});

// The scale factor is left out because it is derived: an enabled scaler writes it again each
// frame.
ENGINE_COMPONENT(Canvas, "Canvas") {
    t.field("renderMode", &Canvas::renderMode);
    t.field("worldCamera", &Canvas::worldCamera);
    t.field("planeDistance", &Canvas::planeDistance);
    t.field("sortingOrder", &Canvas::sortingOrder);
    t.field("sortingLayerName", &Canvas::sortingLayerName);
    t.field("overrideSorting", &Canvas::overrideSorting);
    t.field("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit);
}

}  // namespace engine
