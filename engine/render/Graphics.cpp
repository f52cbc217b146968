/*
 * Turns cameras, renderers and registered draw sources into passes for the current backend. A
 * frame first marks which renderers are visible, then for each camera fills the shared draw list,
 * turns it into ordered commands and submits them between beginPass and endPass. Overlays follow
 * in one pass over the whole screen, and present ends the frame. The list and command buffers live
 * in a single shared state, so gathering for one pass must finish before another starts. The same
 * state tracks live textures, targets and meshes, so that a backend switch can reset their ids.
 */
#include "engine/render/Graphics.hpp"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <unordered_set>

#include "engine/core/Object.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/World.hpp"
#include "engine/image/Png.hpp"
#include "engine/render/BloomEffect.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/RenderBackend.hpp"
#include "engine/render/RenderTexture.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/Texture.hpp"
#include "engine/render/TextureRegistry.hpp"

namespace engine {
namespace render {

namespace {

struct State {
    std::unique_ptr<RenderBackend> backend = makeNullBackend();
    std::vector<std::pair<int, DrawSource>> sources;
    std::vector<std::pair<int, OverlaySource>> overlays;
    int nextSourceId = 0;
    // The raw pointer is paired with activeRef, which shows whether the target still exists. Read
    // it through activeTarget(), which compares the two.
    RenderTexture* activeTarget = nullptr;
    Ref<RenderTexture> activeRef;
    FrameRecord last;
    DrawList list;
    std::vector<DrawCommand> commands;
    // These three sets own nothing. Objects are entered on creation and must be taken out before
    // they are freed, because forgetBackendResources writes to every one of them.
    std::unordered_set<Texture*> textures;
    std::unordered_set<RenderTexture*> targets;
    std::unordered_set<Mesh*> meshes;
    PresentTarget present;
    int probed = -1;  // offscreen GL availability: -1 unknown
};

// Never destroyed: textures held by statics may be released after main returns.
State& state() {
    static State* s = new State();
    return *s;
}

void switchBackend(std::unique_ptr<RenderBackend> next) {
    State& s = state();
    // The old backend goes first, while its context still exists. Then the ids it handed out are
    // cleared, so the next backend can't mistake them for its own. In between the pointer is null,
    // which is why the release functions test it.
    s.backend.reset();
    detail::forgetBackendResources();
    s.backend = std::move(next);
}

bool covers(const MaskRange& r, const SortLevel& l) {
    if (r.all) return true;
    // Puts the layer above the order in one number, so a plain comparison sorts by layer first.
    // Negative orders work: layer 1 with order -1 gives 4294967295, still above layer 0 with the
    // largest order, 2147483647.
    auto key = [](int layer, int order) { return (static_cast<int64_t>(layer) << 32) + order; };
    int64_t k = key(l.layer, l.order);
    return k >= key(r.backLayer, r.backOrder) && k <= key(r.frontLayer, r.frontOrder);
}

bool sameRange(const MaskRange& a, const MaskRange& b) {
    // Two ranges that cover everything are equal whatever their other fields hold, as covers
    // ignores those fields.
    if (a.all || b.all) return a.all == b.all;
    return a.backLayer == b.backLayer && a.backOrder == b.backOrder && a.frontLayer == b.frontLayer &&
           a.frontOrder == b.frontOrder;
}

// Orders the items, gives each distinct mask range a stencil bit, puts mask writers first and drops
// items that a mask would hide entirely.
void buildCommands(const DrawList& list, uint32_t cullingMask, bool cull, Vec3 camPos, Vec3 forward,
                   std::vector<DrawCommand>& out) {
    out.clear();
    const auto& items = list.items();
    std::vector<const DrawItem*> sorted;
    sorted.reserve(items.size());
    // Layers wrap at 32 to keep the shift in range, so layer 33 is tested as bit 1. Without
    // culling each item is kept.
    for (const DrawItem& it : items)
        if (!cull || ((cullingMask >> (it.layer & 31)) & 1u)) sorted.push_back(&it);
    std::stable_sort(sorted.begin(), sorted.end(), [&](const DrawItem* a, const DrawItem* b) {
        return drawsBefore(*a, *b, camPos, forward);
    });

    struct MaskBit {
        MaskRange range;
        uint8_t bit;
    };
    std::vector<MaskBit> bits;
    for (const DrawItem* it : sorted) {
        if (!it->isMask) continue;
        // Zero means no bit yet. Masks with an equal range reuse the same bit, so they add up to
        // one mask.
        uint8_t bit = 0;
        for (const MaskBit& m : bits)
            if (sameRange(m.range, it->maskRange)) bit = m.bit;
        if (!bit) {
            if (bits.size() >= 8) {
                log::warning(
                    "More than 8 distinct sprite mask ranges in one camera; extra masks share the last bit");
                bit = bits.back().bit;
            } else {
                // The third distinct range finds two entries and gets 1 << 2 = 4. Eight ranges
                // fill the byte.
                bit = static_cast<uint8_t>(1u << bits.size());
                bits.push_back({it->maskRange, bit});
            }
        }
        // For a mask writer the second value is its own bit, while for the ordinary items below it
        // is the set of bits to test.
        out.push_back({it, bit});
    }
    // Canvas groups: a whole run of unchanged members is drawn as the group's one quad.
    std::vector<std::pair<const void*, const DrawItem*>> quads;
    for (const DrawItem* it : sorted)
        if (it->canvasGroupQuad) quads.emplace_back(it->canvasGroup, it);
    for (size_t k = 0; k < sorted.size(); ++k) {
        const DrawItem* it = sorted[k];
        if (it->isMask || it->canvasGroupQuad) continue;
        if (it->canvasGroup && it->canvasGroupStandard) {
            const DrawItem* quad = nullptr;
            for (const auto& [g, q] : quads)
                if (g == it->canvasGroup) quad = q;
            // Counts the unchanged members that sort next to each other. The group's quad may lie
            // among them, so it is stepped over without being counted.
            size_t j = k;
            int run = 0;
            for (; j < sorted.size() && sorted[j]->canvasGroup == it->canvasGroup && !sorted[j]->isMask &&
                   (sorted[j]->canvasGroupQuad || sorted[j]->canvasGroupStandard);
                 ++j)
                run += !sorted[j]->canvasGroupQuad;
            // The quad stands in only for a complete group. If a member was culled or changed, or
            // a foreign item sorts in between, the count falls short: with four members split two
            // and two, the scan finds 2, then 1, and each is drawn singly.
            if (quad && run == it->canvasGroupMembers) {
                out.push_back({quad, 0});
                // The loop's own increment then lands on j, the first item after the run.
                k = j - 1;
                continue;
            }
        }
        uint8_t test = 0;
        // Tests the item's own innermost level, so layers and orders of enclosing sorting groups
        // play no part in masking.
        if (it->maskInteraction != SpriteMaskInteraction::None)
            for (const MaskBit& m : bits)
                if (covers(m.range, it->own())) test |= m.bit;
        // With no mask covering it, an item shown only inside masks would be invisible, so it is
        // dropped. One shown outside masks stays, with nothing to test.
        if (it->maskInteraction == SpriteMaskInteraction::VisibleInsideMask && test == 0) continue;
        out.push_back({it, test});
    }
    // Opaque 3D items draw first, writing the depth the rest is tested against.
    std::stable_partition(out.begin(), out.end(), [](const DrawCommand& c) { return c.item->opaque3D; });
}

void postRenderHooks(Camera& cam) {
    World& w = World::get();
    // Iterates a local copy, because a hook may add or remove components on the camera's object.
    std::vector<Component*> comps = cam.object().components();
    for (Component* c : comps) {
        if (!(c->hookMask() & hook::PostRender) || !c->isActiveAndEnabled()) continue;
        w.runHook(c, "onPostRender", [c] { c->onPostRender(); });
    }
}

void renderPass(Camera& cam, bool recordIt) {
    State& s = state();
    RenderTexture* target = cam.targetTexture.get();
    PassSetup pass;
    pass.target = target;
    int tw = target ? target->width() : Screen::width();
    int th = target ? target->height() : Screen::height();
    pass.viewport = {static_cast<int>(std::lround(cam.rect.x * static_cast<float>(tw))),
                     static_cast<int>(std::lround(cam.rect.y * static_cast<float>(th))), cam.pixelWidth(),
                     cam.pixelHeight()};
    pass.clear = cam.clearFlags;
    pass.clearColor = cam.backgroundColor;
    pass.viewProjection = cam.projectionMatrix() * cam.viewMatrix();
    if (const Light* light = Light::mainDirectional()) {
        pass.lighting.hasLight = true;
        pass.lighting.direction = light->transform().forward();
        // Intensity is multiplied in here, so components can exceed 1: colour (1, 0.5, 0) at
        // intensity 2 becomes (2, 1, 0).
        pass.lighting.color = {light->color.r * light->intensity, light->color.g * light->intensity,
                               light->color.b * light->intensity, 1};
    }
    pass.lighting.ambient = RenderSettings::ambient();
    if (const BloomEffect* b = BloomEffect::activeFor(cam)) {
        pass.bloom = true;
        pass.bloomSettings = {b->threshold, b->thresholdLdr, b->intensity, b->iterations};
    }

    s.list.clear();
    std::vector<Renderer*> renderers = Renderer::all();
    for (Renderer* r : renderers) {
        if (!r->isActiveAndEnabled() || r->isMarkedDestroyed()) continue;
        // The object's layer is checked before the bounds to skip the costlier work. buildCommands
        // checks again per item, since items carry their own layer and those from draw sources
        // don't pass through this loop.
        if (!((cam.cullingMask >> (r->object().layer() & 31)) & 1u)) continue;
        if (r->cullsByBounds()) {
            Bounds b = r->bounds();
            if (!cam.boxVisible(b.center, b.size)) continue;
        }
        r->collect(s.list, cam);
    }
    // Loops over a copy so that a source may add or remove sources while it runs. One removed
    // meanwhile is still called in this pass.
    for (auto& [id, src] : std::vector(s.sources)) src(cam, s.list);
    buildCommands(s.list, cam.cullingMask, true, cam.transform().position(), cam.transform().forward(),
                  s.commands);

    s.backend->beginPass(pass);
    s.backend->draw(s.list, s.commands);
    s.backend->endPass();
    // Only passes of the regular frame are recorded. A camera rendered on demand leaves
    // lastFrame() untouched.
    if (recordIt) {
        CameraPass rec;
        rec.camera = &cam;
        rec.bloom = pass.bloom;
        for (const DrawCommand& c : s.commands) rec.drawn.push_back(c.item->owner);
        s.last.drawCalls += static_cast<int>(s.commands.size());
        s.last.cameras.push_back(std::move(rec));
    }
}

}  // namespace

namespace {
// Runs during static initialisation and connects both ways into the renderer: the frame system and
// Camera::render. The hook pointer is constant-initialised to null, so that can't overwrite this
// assignment later. A static reset clears the frame record and the active target but keeps the
// backend and the registered sources.
[[maybe_unused]] const bool kRegistered = [] {
    Camera::renderHook = [](Camera& c) { renderCamera(c); };
    World::get().addSystem(Phase::Render, SystemOrder::RenderFrame, "render", [] { renderFrame(); });
    registerStaticReset([] {
        State& s = state();
        s.last = FrameRecord{};
        s.activeTarget = nullptr;
        s.activeRef.reset();
    });
    return true;
}();
}  // namespace

void useNullBackend() {
    if (state().backend && state().backend->kind() == BackendKind::Null) return;
    // The backend is replaced before its context is destroyed, so it can still release its
    // resources.
    switchBackend(makeNullBackend());
    destroyOffscreenContext();
}

bool useOffscreenGL() {
    State& s = state();
    if (s.backend && s.backend->kind() == BackendKind::OffscreenGL) return true;
    // Starting from the null backend means that each failure below leaves a working backend
    // installed.
    switchBackend(makeNullBackend());
    if (!createOffscreenContext()) return false;
    auto gl = makeGlBackend(BackendKind::OffscreenGL);
    if (!gl) {
        destroyOffscreenContext();
        return false;
    }
    switchBackend(std::move(gl));
    return true;
}

bool useWindowGL() {
    State& s = state();
    if (s.backend && s.backend->kind() == BackendKind::WindowGL) return true;
    switchBackend(makeNullBackend());
    // Comes after the switch, so that an offscreen backend is gone before its context.
    destroyOffscreenContext();
    auto gl = makeGlBackend(BackendKind::WindowGL);
    if (!gl) return false;
    switchBackend(std::move(gl));
    return true;
}

BackendKind backendKind() { return state().backend->kind(); }
bool hasPixels() { return state().backend->hasPixels(); }

bool offscreenGLAvailable() {
    State& s = state();
    if (s.probed < 0) {
        // A backend other than the null one settles the answer without a probe. The probe ends by
        // destroying the offscreen context, which a running offscreen backend would still need.
        // The result is kept for later calls.
        if (s.backend->kind() != BackendKind::Null) {
            s.probed = 1;
        } else {
            s.probed = createOffscreenContext() ? 1 : 0;
            destroyOffscreenContext();
        }
    }
    return s.probed == 1;
}

void shutdown() { useNullBackend(); }

int addDrawSource(DrawSource source) {
    State& s = state();
    // Draw sources and overlays share one counter, so an id is unique across both lists. The first
    // is 1, which leaves 0 free to mean none.
    s.sources.emplace_back(++s.nextSourceId, std::move(source));
    return s.nextSourceId;
}
void removeDrawSource(int id) {
    std::erase_if(state().sources, [id](const auto& p) { return p.first == id; });
}
int addOverlaySource(OverlaySource source) {
    State& s = state();
    s.overlays.emplace_back(++s.nextSourceId, std::move(source));
    return s.nextSourceId;
}
void removeOverlaySource(int id) {
    std::erase_if(state().overlays, [id](const auto& p) { return p.first == id; });
}

void renderFrame() {
    State& s = state();
    s.last = FrameRecord{};
    int w = Screen::width(), h = Screen::height();
    s.backend->beginFrame(w, h);
    // The order is fixed here, so a camera that a hook creates during the loop waits for the next
    // frame.
    std::vector<Camera*> cameras = Camera::renderOrder();
    // Visibility for "visible to any camera", read until the next render phase.
    for (Renderer* r : Renderer::all()) {
        bool visible = false;
        // Inactive renderers are marked not visible, replacing the value of the previous frame.
        // For the others the search stops at the first camera that sees them.
        if (r->isActiveAndEnabled() && !r->isMarkedDestroyed()) {
            Bounds b = r->bounds();
            for (Camera* cam : cameras)
                if (((cam->cullingMask >> (r->object().layer() & 31)) & 1u) &&
                    cam->boxVisible(b.center, b.size)) {
                    visible = true;
                    break;
                }
        }
        r->setVisibleThisFrame(visible);
    }
    for (Camera* cam : cameras) {
        if (cam->isMarkedDestroyed() || !cam->isActiveAndEnabled())
            continue;  // a hook may have turned it off
        renderPass(*cam, true);
        postRenderHooks(*cam);
    }
    if (!s.overlays.empty()) {
        s.list.clear();
        Vec2 size{static_cast<float>(w), static_cast<float>(h)};
        for (auto& [id, src] : std::vector(s.overlays)) src(s.list, size);
        // The culling mask of 0 is ignored because culling is off. The zero forward vector makes
        // all depths equal, leaving layer, order and sequence to sort the overlays.
        buildCommands(s.list, 0, false, {0, 0, 0}, {0, 0, 0}, s.commands);
        PassSetup pass;
        pass.viewport = {0, 0, w, h};
        pass.clear = CameraClearFlags::Nothing;
        // One unit is one pixel with the origin at the bottom left, so on an 800 by 600 screen
        // (400, 300) is the centre. Nothing is cleared, which keeps the cameras' picture
        // underneath.
        pass.viewProjection = glm::ortho(0.f, size.x, 0.f, size.y, -1000.f, 1000.f);
        s.backend->beginPass(pass);
        s.backend->draw(s.list, s.commands);
        s.backend->endPass();
        for (const DrawCommand& c : s.commands) s.last.overlay.push_back(c.item->owner);
        s.last.drawCalls += static_cast<int>(s.commands.size());
    }
    s.backend->present();
}

void renderCamera(Camera& camera) {
    if (camera.isMarkedDestroyed()) return;
    renderPass(camera, false);
    postRenderHooks(camera);
}

Capture captureScreen() { return state().backend->read(nullptr, {}); }

bool captureScreenToPng(const std::string& path) {
    Capture c = captureScreen();
    if (!c.ok()) {
        log::error(format("Screen capture {0}: nothing was rendered", path));
        return false;
    }
    return writePngFile(path, c.picture);
}

Capture readPixels(RenderTexture* target, RectInt rect) {
    // A null target passes this check and reaches the backend as null, the form captureScreen
    // uses.
    if (target && !target->handleAlive()) {
        log::error("Read-back from a released render texture");
        return {};
    }
    return state().backend->read(target, rect);
}

RenderTexture* activeTarget() {
    State& s = state();
    // Compares addresses only and doesn't dereference the raw pointer, which may already dangle.
    if (s.activeTarget && s.activeRef.get() != s.activeTarget)
        s.activeTarget = nullptr;  // released meanwhile
    return s.activeTarget;
}
void setActiveTarget(RenderTexture* target) {
    state().activeTarget = target;
    state().activeRef = target;
}
Capture readActive(RectInt rect) { return readPixels(activeTarget(), rect); }

const FrameRecord& lastFrame() { return state().last; }

void setPresentTarget(PresentTarget target) { state().present = std::move(target); }
const PresentTarget& presentTarget() { return state().present; }

}  // namespace render

namespace detail {
void textureCreated(Texture* t) { render::state().textures.insert(t); }
void textureDestroyed(Texture* t) {
    auto& s = render::state();
    // The erase comes first so the texture is always forgotten, even with no backend id. For an
    // unknown texture it returns 0 and nothing is released.
    if (s.textures.erase(t) && t->backendId && s.backend) s.backend->releaseTexture(*t);
}
// Unlike textureDestroyed, this keeps the texture in the set, as the object lives on and only its
// backend copy goes. Clearing the id prevents a second release.
void textureReleased(Texture* t) {
    auto& s = render::state();
    if (t->backendId && s.backend) s.backend->releaseTexture(*t);
    t->backendId = 0;
}
void targetCreated(RenderTexture* t) { render::state().targets.insert(t); }
void targetDestroyed(RenderTexture* t) {
    auto& s = render::state();
    if (s.activeTarget == t) s.activeTarget = nullptr;
    if (t->backendId && s.backend) s.backend->releaseTarget(*t);
    t->backendId = 0;
    s.targets.erase(t);
}
void meshCreated(Mesh* m) { render::state().meshes.insert(m); }
void meshDestroyed(Mesh* m) {
    auto& s = render::state();
    if (s.meshes.erase(m) && m->backendId && s.backend) s.backend->releaseMesh(*m);
}
// Only resets ids and releases nothing, because switchBackend has already destroyed the backend
// that owned them. Textures are also marked as fully changed, pixels and sampler alike, so that
// the next backend uploads them again.
void forgetBackendResources() {
    auto& s = render::state();
    for (Mesh* m : s.meshes) m->backendId = 0;
    for (Texture* t : s.textures) {
        t->backendId = 0;
        t->pending().whole = true;
        t->pending().samplerChanged = true;
    }
    for (RenderTexture* t : s.targets) t->backendId = 0;
}
}  // namespace detail

}  // namespace engine
