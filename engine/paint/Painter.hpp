#pragma once
// The painter of one paintable layer on a scene object: an PaintLayer shown by the object's
// sprite renderer (its main-texture override, uploaded by dirty rect), a per-painter input switch, and
// touch-driven strokes fed by the object's pointer events. Screen points go through the main camera
// (or are taken as world points when there is none) and the object's transform into layer pixels.
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Types.hpp"
#include "engine/image/Picture.hpp"
#include "engine/paint/PaintLayer.hpp"
#include "engine/render/Texture.hpp"

namespace engine {

class SpriteRenderer;

class Painter : public Component {
  public:
    Painter();
    ~Painter() override;

    // The painters of the controller's layers, in registration order (layers of other owners skipped).
    static std::vector<Painter*> registered();
    // The painter that owns layer, or null.
    static Painter* ofLayer(const PaintLayer* layer);

    PaintLayer& layer() { return *layer_; }
    const PaintLayer& layer() const { return *layer_; }

    // Initialises the layer from a picture (mask: its own alpha when none) with its bottom-left pixel at
    // origin on the page, and shows it on the object's sprite renderer when it has one.
    bool initialise(const Picture& source, const Picture* mask = nullptr, Vec2i origin = {0, 0});
    // Shows the given texture and starts the layer as a copy of its picture, clipped by its alpha.
    bool initialise(std::shared_ptr<Texture> display, Vec2i origin = {0, 0});
    // Paints into a window of a shared canvas texture (see PaintLayer::initialiseShared): the texture is
    // the canvas itself, so painting only marks it dirty, and every painter of a page uploads into one
    // texture once per frame.
    bool initialiseShared(std::shared_ptr<Texture> canvas, const PaintSurface& surface, RectInt bounds,
                          Vec2i origin);
    // Initialises from the sprite of the object's renderer (its picture, its own alpha as the mask).
    bool initialiseFromSprite();
    bool initialised() const { return layer_->initialised(); }

    // The per-painter input switch: touches become strokes only while it and the library's input
    // controller are on.
    bool inputEnabled() const { return input_; }
    void setInputEnabled(bool on);

    // Touches on this painter's object (from its pointer events).
    void touchDown(Vec2 screen, int finger);
    void touchMove(Vec2 screen, int finger);
    void touchUp(int finger);

    // Screen point to layer pixel (pixel centres at integers).
    std::optional<Vec2> screenToLayer(Vec2 screen) const;
    // The texture the renderer draws (null before initialise).
    const std::shared_ptr<Texture>& displayTexture() const { return texture_; }
    // Uploads painted pixels now (done every frame in lateUpdate).
    void flush();

    void awake() override;
    void update() override;
    void lateUpdate() override;
    void onDestroy() override;

  private:
    std::unique_ptr<PaintLayer> layer_;
    std::shared_ptr<Texture> texture_;
    bool input_ = true;
    int touchFinger_ = -1;
    Vec2 lastTouch_{0, 0};
    bool movedThisFrame_ = false;
};

}  // namespace engine
