#pragma once
// Base of everything drawn in the 2D sort: sorting layer and order, material (shared or own copy), a
// property block, and the draw items it adds for a camera.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/AssetRef.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Types.hpp"
#include "engine/render/DrawList.hpp"
#include "engine/render/Material.hpp"

namespace engine {

class Camera;

struct Bounds {
    Vec3 center{0, 0, 0};
    Vec3 size{0, 0, 0};
    Vec3 min() const { return center - size * 0.5f; }
    Vec3 max() const { return center + size * 0.5f; }
    Vec3 extents() const { return size * 0.5f; }
    bool contains(Vec3 p) const;
};

class Renderer : public Component {
  public:
    Renderer();
    ~Renderer() override;

    // Sorting layer by name (the project's list) or index.
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    int sortingLayerID() const;
    void setSortingLayerID(int index);

    // The shared material (null: the default sprite material); content sets it by reference.
    AssetRef<Material> sharedMaterial;
    // This renderer's own copy, made from the shared material on first use.
    Material* material();
    void setMaterial(std::shared_ptr<Material> m) {
        sharedMaterial = std::move(m);
        ownMaterial_ = false;
    }
    const Material* drawMaterial() const { return sharedMaterial.get(); }

    void setPropertyBlock(const MaterialPropertyBlock& block) {
        block_ = block;
        hasBlock_ = !block.empty();
    }
    void getPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
    void clearPropertyBlock() {
        block_.clear();
        hasBlock_ = false;
    }
    const MaterialPropertyBlock* propertyBlock() const { return hasBlock_ ? &block_ : nullptr; }

    // World-space axis-aligned bounds (z extent 0 for flat renderers).
    virtual Bounds bounds() const { return {}; }
    // Adds this renderer's items for the camera (called only when active and enabled).
    virtual void collect(DrawList& list, const Camera& camera) = 0;
    // 3D renderers are left out of a camera whose frustum their bounds miss.
    virtual bool cullsByBounds() const { return false; }

    // Whether the bounds met the frustum of an enabled camera whose mask holds the layer, as of the last
    // render phase (set by the frame renderer in every backend).
    bool isVisible() const { return visible_; }
    void setVisibleThisFrame(bool v) { visible_ = v; }

    // Live renderers in creation order.
    static const std::vector<Renderer*>& all();

    void awake() override;
    void onDestroy() override;

  protected:
    // Fills the item's sorting levels (sorting groups included), layer, material and owner.
    void fillCommon(DrawItem& item) const;

  private:
    MaterialPropertyBlock block_;
    bool hasBlock_ = false;
    bool ownMaterial_ = false;
    bool visible_ = false;
};

}  // namespace engine
