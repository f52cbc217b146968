#pragma once
// Draws a sprite: colour (multiplied), flips, draw mode (simple, sliced, tiled), mask interaction and an
// optional main-texture override that draws another texture (a painted layer) with the sprite's geometry.
#include <memory>

#include "engine/core/AssetRef.hpp"
#include "engine/render/RenderTexture.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteCanvasGroup.hpp"

namespace engine {

enum class SpriteDrawMode { Simple, Sliced, Tiled };

class SpriteRenderer : public Renderer {
  public:
    AssetRef<Sprite> sprite;  // set from code (a shared sprite) or from content by reference
    Color color{1, 1, 1, 1};
    bool flipX = false;
    bool flipY = false;
    SpriteDrawMode drawMode = SpriteDrawMode::Simple;
    // Drawn size in world units for sliced and tiled modes.
    Vec2 size{1, 1};
    SpriteMaskInteraction maskInteraction = SpriteMaskInteraction::None;
    // Drawn instead of the sprite's texture, with the same rect (same pixel size expected).
    std::shared_ptr<Texture> mainTextureOverride;
    // Shows a render target's contents with the sprite's geometry (uv 0..1 of the whole target).
    Ref<RenderTexture> renderTextureOverride;
    // Set by code that draws many sprites from one canvas texture (see SpriteCanvasGroup.hpp).
    SpriteCanvasGroupMember canvasGroup;

    // The drawn size in world units (sprite size for simple mode), before the transform's scale.
    Vec2 drawnSize() const;
    Bounds bounds() const override;
    void collect(DrawList& list, const Camera& camera) override;

  private:
    void finish(DrawItem& item) const;
    void addCanvasGroup(DrawList& list, DrawItem& item) const;
};

}  // namespace engine
