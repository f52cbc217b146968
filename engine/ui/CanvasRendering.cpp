/*
 * Walks the tree of each root canvas to collect its graphics with their clip rect and sorting
 * canvas, builds their meshes and adds them to the draw list in world space. Overlay canvases are
 * added without a camera, the others once for each camera that shows them, and isOverlay decides
 * which path a canvas takes. Sort values come from the sorting canvas, and a running sequence
 * number records the hierarchy order.
 */
#include "engine/ui/CanvasRendering.hpp"

#include <algorithm>
#include <limits>

#include "engine/core/CheckedCast.hpp"
#include "engine/core/Object.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/DrawList.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"

namespace engine::ui {

namespace {

// Must agree with the overlay test in Canvas::overlayDrawOrder and with updateRootRect, which also
// treats a camera canvas without a camera as an overlay.
bool isOverlay(const Canvas& c) {
    return c.renderMode == RenderMode::ScreenSpaceOverlay ||
           (c.renderMode == RenderMode::ScreenSpaceCamera && !c.worldCamera);
}

// Padding x and y move the left and bottom edges, z and w the right and top. A rect from 0 to 100
// with x 10 and z 20 becomes 10 to 80. All four corners are projected because in a rotated rect
// any of them can be the extreme one, so the result is the bounding box.
Rect screenRectOf(const RectTransform& rt, const Camera* cam, Vec4 padding) {
    Rect r = rt.rect();
    r.x += padding.x;
    r.y += padding.y;
    r.width -= padding.x + padding.z;
    r.height -= padding.y + padding.w;
    Vec2 mn(std::numeric_limits<float>::max()), mx(std::numeric_limits<float>::lowest());
    for (Vec2 p : {Vec2(r.x, r.y), Vec2(r.x, r.yMax()), Vec2(r.xMax(), r.yMax()), Vec2(r.xMax(), r.y)}) {
        Vec2 s = Canvas::worldToScreenPoint(cam, rt.localPointToWorld(p));
        mn = glm::min(mn, s);
        mx = glm::max(mx, s);
    }
    return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y};
}

Rect intersectRect(Rect a, Rect b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    // Rects that do not meet get size zero, not a negative one: 0..10 and 20..30 give x 20, width
    // 0. addItems then skips the graphic.
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// Sorting canvas and clip are passed by value, so a mask or nested canvas affects its own subtree
// and not its siblings.
void visit(Object& o, Canvas* sorting, bool clipped, Rect clip, const Camera* cam, bool isRoot,
           std::vector<GraphicEntry>& out) {
    // Returning here drops the whole subtree, not just this object.
    if (!o.activeInHierarchy() || o.isMarkedDestroyed()) return;
    if (!isRoot)
        if (auto* c = o.getComponent<Canvas>(); c && c->isActiveAndEnabled() && c->overrideSorting)
            sorting = c;
    if (auto* mask = o.getComponent<RectMask2D>(); mask && mask->isActiveAndEnabled())
        if (auto* rt = dynamic_cast<RectTransform*>(&o.transform())) {
            Rect r = screenRectOf(*rt, cam, mask->padding);
            // Nested masks can only narrow the clip. The first one replaces the initial rect,
            // which is no real clip and must not be intersected.
            clip = clipped ? intersectRect(clip, r) : r;
            clipped = true;
        }
    // An object's graphics go in before its children, so parents draw behind them. They are also
    // clipped by a mask on the same object.
    for (Graphic* g : o.getComponents<Graphic>())
        if (g->isActiveAndEnabled()) out.push_back({g, sorting, clipped, clip});
    for (Transform* t : o.transform().children()) visit(t->object(), sorting, clipped, clip, cam, false, out);
}

uint64_t& sequenceCounter() {
    static uint64_t n = 0;
    return n;
}

void addItems(DrawList& list, Canvas& root, const Camera* cam, bool overlay) {
    std::vector<UiMesh> meshes;
    std::vector<Vertex> verts;
    Vec3 rootPos = root.transform().position();
    for (const GraphicEntry& e : collectGraphics(root)) {
        if (e.clipped && (e.clip.width <= 0 || e.clip.height <= 0)) continue;
        meshes.clear();
        buildMeshes(*e.graphic, meshes);
        RectTransform* rt = e.graphic->rectTransform();
        if (!rt) continue;
        Mat4 m = rt->localToWorldMatrix();
        const Material* material = nullptr;
        if (auto* img = dynamic_cast<Image*>(e.graphic)) material = img->drawMaterial();
        for (const UiMesh& mesh : meshes) {
            if (mesh.indices.empty()) continue;
            // Both buffers are reused between graphics and meshes to save allocations.
            verts.clear();
            verts.reserve(mesh.vertices.size());
            for (const UiVertex& v : mesh.vertices) {
                Vec3 w = Vec3(m * Vec4(v.position, 1));
                // Overlays are flat, so depth left over from rotated or shifted rects is removed.
                if (overlay) w.z = 0;
                verts.push_back({w, v.uv, v.color});
            }
            DrawItem& item = list.add(verts, mesh.indices);
            item.mainTexture = mesh.texture.get();
            item.material = material;
            item.owner = &e.graphic->object();
            item.layer = e.graphic->object().layer();
            Canvas* sc = e.sortingCanvas ? e.sortingCanvas : &root;
            SortLevel& lv = item.own();
            lv.layer = overlay ? 0 : sc->sortingLayerValue();
            lv.order = sc->sortingOrder;
            // Every item carries the root's position instead of its own, so distance cannot
            // reorder graphics within one canvas.
            lv.position = rootPos;
            // The counter runs on across canvases and frames, so where layer, order and position
            // tie, an item added later has the higher number.
            lv.sequence = (uint64_t{1} << 40) + ++sequenceCounter();
            if (e.clipped) {
                item.hasScissor = true;
                // Anchors far off screen give clip rectangles beyond the int range: clamped, with
                // room left so that x + width cannot overflow either.
                auto px = [](double v) {
                    int i = 0;
                    checkedToInt(v, i);
                    return std::clamp(i, -(1 << 28), 1 << 28);
                };
                // The origin rounds down and the size rounds up: x 10.4 with width 20.2 becomes 10
                // and 21.
                item.scissor = {px(std::floor(double(e.clip.x))), px(std::floor(double(e.clip.y))),
                                px(std::ceil(double(e.clip.width))), px(std::ceil(double(e.clip.height)))};
            }
            (void)cam;
        }
    }
}

}  // namespace

std::vector<GraphicEntry> collectGraphics(Canvas& root) {
    std::vector<GraphicEntry> out;
    Camera* cam = root.eventCamera();
    if (root.renderMode == RenderMode::ScreenSpaceOverlay) cam = nullptr;
    visit(root.object(), &root, false, {}, cam, true, out);
    return out;
}

void buildMeshes(Graphic& g, std::vector<UiMesh>& out) {
    // The output may already hold other meshes; starting here applies the effects to this
    // graphic's own. Effects run in component order, each on the result of the one before.
    size_t first = out.size();
    g.buildMeshes(out);
    for (Component* c : g.object().components())
        if (auto* fx = dynamic_cast<BaseMeshEffect*>(c); fx && fx->isActiveAndEnabled())
            for (size_t i = first; i < out.size(); ++i) fx->modifyMesh(out[i]);
}

// The nearest canvas is only the way to the root, whose render mode and camera decide for
// everything below it.
Camera* eventCameraOf(const Component& c) {
    Canvas* canvas = c.object().getComponentInParent<Canvas>();
    if (!canvas) return nullptr;
    Canvas* root = canvas->rootCanvas();
    if (root->renderMode == RenderMode::ScreenSpaceOverlay) return nullptr;
    return root->eventCamera();
}

void addOverlayItems(DrawList& list, Vec2) {
    for (Canvas* c : Canvas::overlayDrawOrder())
        if (isOverlay(*c)) addItems(list, *c, nullptr, true);
}

void addCameraItems(const Camera& camera, DrawList& list) {
    for (Canvas* c : Canvas::overlayDrawOrder()) {
        if (isOverlay(*c)) continue;
        // A camera canvas shows in its own camera only; a world canvas passes this test for each
        // camera.
        if (c->renderMode == RenderMode::ScreenSpaceCamera && c->worldCamera.get() != &camera) continue;
        addItems(list, *c, &camera, false);
    }
}

}  // namespace engine::ui
