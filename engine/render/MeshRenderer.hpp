#pragma once
// Draws a run-time mesh with the renderer's material inside the 2D sort (sorting layer and order).
#include <memory>

#include "engine/render/Mesh.hpp"
#include "engine/render/Renderer.hpp"

namespace engine {

class MeshRenderer : public Renderer {
  public:
    std::shared_ptr<Mesh> mesh;
    Color color{1, 1, 1, 1};
    SpriteMaskInteraction maskInteraction = SpriteMaskInteraction::None;

    Bounds bounds() const override;
    void collect(DrawList& list, const Camera& camera) override;

  private:
    std::vector<Vertex> verts_;
    const Mesh* checked_ = nullptr;
    uint32_t checkedRevision_ = ~0u;
};

}  // namespace engine
