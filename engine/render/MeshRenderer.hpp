#pragma once
// Draws a run-time mesh. With a 3D material ("Mesh/Lit", "Mesh/Unlit") each submesh is a 3D item drawn
// from the mesh's own GPU buffers with its own material (opaque first, depth tested; transparent ones in
// the 2D sort); with any other material the mesh is drawn in the 2D sort (sorting layer and order).
#include <memory>
#include <vector>

#include "engine/render/Mesh.hpp"
#include "engine/render/Renderer.hpp"

namespace engine {

class MeshRenderer : public Renderer {
  public:
    std::shared_ptr<Mesh> mesh;
    Color color{1, 1, 1, 1};
    SpriteMaskInteraction maskInteraction = SpriteMaskInteraction::None;
    // Materials per submesh; submesh 0 draws with the renderer's material when it has one.
    std::vector<std::shared_ptr<Material>> materials;
    // Content sets the list by reference ("Models/Cow#material/Hide"); a missing entry stays empty.
    std::vector<AssetRef<Material>> materialRefs() const;
    void setMaterialRefs(const std::vector<AssetRef<Material>>& list);

    // The object's mesh holder hands over what it holds (at awake and when it changes).
    virtual void takeHolderMesh(const std::shared_ptr<Mesh>& m) { mesh = m; }
    void awake() override;

    // The material drawing submesh i, or null (nothing drawn, one warning).
    const Material* submeshMaterial(int i) const;
    // True for the shaders drawn as 3D items.
    static bool is3DMaterial(const Material* m);

    // From the mesh's local bounds' corners.
    Bounds bounds() const override;
    void collect(DrawList& list, const Camera& camera) override;
    bool cullsByBounds() const override { return is3DMaterial(drawMaterial()); }

  private:
    void collect3D(DrawList& list, const Mesh& m);
    std::vector<Vertex> verts_;
    const Mesh* checked_ = nullptr;
    uint32_t checkedRevision_ = ~0u;
    bool warnedMissing_ = false;
    std::vector<std::string> materialReferences_;
};

}  // namespace engine
