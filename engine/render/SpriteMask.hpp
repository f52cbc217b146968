#pragma once
// A sprite mask: its sprite's texels above the alpha cut-off mark the stencil. Renderers whose mask
// interaction is "inside" show only where a mask covering their sort key is; "outside" the reverse.
#include <memory>
#include <string>

#include "engine/core/AssetRef.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/Sprite.hpp"

namespace engine {

class SpriteMask : public Renderer {
  public:
    AssetRef<Sprite> sprite;  // set from code (a shared sprite) or from content by reference
    float alphaCutoff = 0.2f;
    // Custom range: masks only renderers whose (layer, order) lies between back and front (inclusive).
    bool isCustomRangeActive = false;
    std::string frontSortingLayerName = "Default";
    int frontSortingOrder = 0;
    std::string backSortingLayerName = "Default";
    int backSortingOrder = 0;

    Bounds bounds() const override;
    void collect(DrawList& list, const Camera& camera) override;
};

}  // namespace engine
