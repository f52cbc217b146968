#pragma once
// A mesh renderer with blend shapes: weights (0..100) by index or name, applied on the CPU to the
// renderer's own copy of the shared mesh when one changes. No bones: characters are rigid parts moved by
// node clips.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/render/MeshRenderer.hpp"

namespace engine {

class SkinnedMeshRenderer : public MeshRenderer {
  public:
    // The unshaped mesh; `mesh` is this renderer's shaped copy, made on first use.
    std::shared_ptr<Mesh> sharedMesh;

    int blendShapeCount() const;
    // -1 when the mesh has no shape of that name.
    int blendShapeIndex(std::string_view name) const;
    float getBlendShapeWeight(int index) const;
    void setBlendShapeWeight(int index, float weight);
    bool setBlendShapeWeight(std::string_view name, float weight);

    // A new unshaped mesh: shaped again with the current weights on the next draw.
    void setSharedMesh(std::shared_ptr<Mesh> m);
    void takeHolderMesh(const std::shared_ptr<Mesh>& m) override { setSharedMesh(m); }

    void collect(DrawList& list, const Camera& camera) override;

  private:
    void apply();
    std::vector<float> weights_;
    bool dirty_ = true;
};

}  // namespace engine
