/*
 * Connects a paint layer to a scene object: pointer events become layer strokes, and the painted
 * pixels reach the texture that the sprite renderer shows. A touch is projected to layer pixels,
 * opens a stroke on the layer and stamps at once; update repeats the stamp for a resting finger,
 * and lateUpdate flushes the dirty rectangle. One of the initialise calls must succeed before
 * flush has a texture to update. A file-wide map leads from a layer back to its painter, filled in
 * awake and emptied in onDestroy or the destructor.
 */
#include "engine/paint/Painter.hpp"

#include <unordered_map>

#include "engine/core/Object.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/paint/PaintController.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/SpriteRenderer.hpp"

namespace engine {

namespace {
std::unordered_map<const PaintLayer*, Painter*>& owners() {
    // Never destroyed: painters may outlive static destruction order.
    static auto* m = new std::unordered_map<const PaintLayer*, Painter*>();
    return *m;
}
}  // namespace

Painter::Painter() : layer_(std::make_unique<PaintLayer>()) {
    layer_->setScreenProjection([this](Vec2 s) { return screenToLayer(s); });
}

// Erases again in case onDestroy did not run, so no entry outlives its painter; erasing an absent
// key does nothing.
Painter::~Painter() { owners().erase(layer_.get()); }

Painter* Painter::ofLayer(const PaintLayer* layer) {
    auto it = owners().find(layer);
    return it == owners().end() ? nullptr : it->second;
}

std::vector<Painter*> Painter::registered() {
    std::vector<Painter*> out;
    for (const PaintLayer* l : PaintController::instance().layers())
        if (Painter* p = ofLayer(l)) out.push_back(p);
    return out;
}

void Painter::awake() {
    owners()[layer_.get()] = this;
    PaintController::instance().registerLayer(layer_.get());
}

void Painter::onDestroy() {
    PaintController::instance().unregisterLayer(layer_.get());
    owners().erase(layer_.get());
}

bool Painter::initialise(const Picture& source, const Picture* mask, Vec2i origin) {
    if (!layer_->initialise(source, mask, origin)) return false;
    texture_ = Texture::create(layer_->picture(), object().name() + " paint");
    if (texture_) {
        // The texture was just created from these pixels, so the pending rectangle is dropped to
        // spare the next flush a repeat upload.
        layer_->takeDirtyRect();
        if (auto* r = object().getComponent<SpriteRenderer>()) r->mainTextureOverride = texture_;
    }
    return true;
}

bool Painter::initialise(std::shared_ptr<Texture> display, Vec2i origin) {
    if (!display || !layer_->initialise(display->picture(), nullptr, origin)) return false;
    texture_ = std::move(display);
    layer_->takeDirtyRect();
    if (auto* r = object().getComponent<SpriteRenderer>()) r->mainTextureOverride = texture_;
    return true;
}

bool Painter::initialiseShared(std::shared_ptr<Texture> canvas, const PaintSurface& surface, RectInt bounds,
                               Vec2i origin) {
    // The surface must point at this texture's own pixels, because flush only marks the texture
    // dirty and copies nothing for a shared layer.
    if (!canvas || surface.canvas != &canvas->pixels()) {
        log::error(
            format("Painter: {0} was given a surface that is not on its canvas texture", object().path()));
        return false;
    }
    if (!layer_->initialiseShared(surface, bounds, origin)) return false;
    texture_ = std::move(canvas);
    layer_->takeDirtyRect();
    if (auto* r = object().getComponent<SpriteRenderer>()) r->mainTextureOverride = texture_;
    return true;
}

bool Painter::initialiseFromSprite() {
    auto* r = object().getComponent<SpriteRenderer>();
    if (!r || !r->sprite || !r->sprite->texture()) {
        log::error(format("Painter: {0} has no sprite to paint on", object().path()));
        return false;
    }
    // Only the sprite's rectangle is cut out, so the layer has the sprite's size even when its
    // texture holds more.
    Rect rc = r->sprite->rect();
    Picture pic =
        r->sprite->texture()->picture().subPicture({int(rc.x), int(rc.y), int(rc.width), int(rc.height)});
    return initialise(pic);
}

void Painter::setInputEnabled(bool on) { input_ = on; }

std::optional<Vec2> Painter::screenToLayer(Vec2 screen) const {
    Vec3 world{screen.x, screen.y, 0};
    if (Camera* cam = Camera::main()) {
        Vec3 camPos = cam->transform().position();
        // The z passed is the object's distance from the camera along z: camera at -10 and object
        // at 0 give 10.
        world = cam->screenToWorldPoint({screen.x, screen.y, transform().position().z - camPos.z});
    }
    Vec3 local = transform().inverseTransformPoint(world);
    float ppu = 100.f;
    const Vec2i sz = layer_->size();
    Vec2 pivot{sz.x * 0.5f, sz.y * 0.5f};
    if (auto* r = object().getComponent<SpriteRenderer>(); r && r->sprite) {
        ppu = r->sprite->pixelsPerUnit();
        pivot = r->sprite->pivotPixels();
    }
    // Pixel centres sit at integer layer coordinates.
    return Vec2{local.x * ppu + pivot.x - 0.5f, local.y * ppu + pivot.y - 0.5f};
}

void Painter::touchDown(Vec2 screen, int finger) {
    if (!input_ || !PaintController::instance().inputEnabled() || touchFinger_ >= 0) return;
    auto p = screenToLayer(screen);
    // A refused stroke leaves the finger unclaimed, so its later moves and release are ignored.
    if (!p || !layer_->down(*p, StrokeSource::Touch)) return;
    touchFinger_ = finger;
    lastTouch_ = *p;
    // A tap paints: down and held at the same point on the frame the finger goes down.
    layer_->held(*p, 1.f, StrokeSource::Touch);
    movedThisFrame_ = true;
}

void Painter::touchMove(Vec2 screen, int finger) {
    if (finger != touchFinger_) return;
    if (!input_ || !PaintController::instance().inputEnabled()) return;
    auto p = screenToLayer(screen);
    if (!p) return;
    layer_->held(*p, 1.f, StrokeSource::Touch);
    lastTouch_ = *p;
    movedThisFrame_ = true;
}

// Does not look at the input switches, so a stroke begun before input was turned off still gets
// closed.
void Painter::touchUp(int finger) {
    if (finger != touchFinger_) return;
    layer_->up(StrokeSource::Touch);
    touchFinger_ = -1;
}

// The repeat works because held stamps without spacing when the point equals the previous one;
// movedThisFrame_ prevents a second stamp in a frame that already had one.
void Painter::update() {
    // A finger held still keeps stamping, once per frame.
    if (touchFinger_ >= 0 && !movedThisFrame_ && input_ && PaintController::instance().inputEnabled())
        layer_->held(lastTouch_, 1.f, StrokeSource::Touch);
    // The stroke may have been ended on the layer directly; letting go of the finger lets
    // touchDown accept a new one.
    if (touchFinger_ >= 0 && !layer_->strokeOpen()) touchFinger_ = -1;
    movedThisFrame_ = false;
}

void Painter::flush() {
    if (!texture_) return;
    RectInt d = layer_->takeDirtyRect();
    if (d.empty()) return;
    // Shared pixels are already in the canvas, so the rectangle is only shifted: (3, 4) with
    // window offset (100, 200) becomes (103, 204).
    if (layer_->shared()) {
        const Vec2i o = layer_->surface().offset;
        texture_->markDirty({d.x + o.x, d.y + o.y, d.width, d.height});
    } else {
        texture_->updateFrom(layer_->picture(), d);
    }
}

void Painter::lateUpdate() { flush(); }

ENGINE_COMPONENT(Painter, "Painter") {}

}  // namespace engine
