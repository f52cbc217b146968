#pragma once
// A filled shape bounded by a closed spline of cubic segments (each point has left and right tangents,
// relative to the point). The fill tiles its texture in world space; an optional edge sprite runs along
// the outline. The outline and fill are rebuilt on request; outline() feeds edge or polygon colliders.
#include <memory>
#include <vector>

#include "engine/render/Renderer.hpp"
#include "engine/render/Sprite.hpp"

namespace engine {

struct SplineControlPoint {
    Vec2 position{0, 0};
    Vec2 leftTangent{0, 0};
    Vec2 rightTangent{0, 0};
};

class SplineShape : public Renderer {
  public:
    std::vector<SplineControlPoint> points;
    int segmentsPerCurve = 12;  // straight segments per curve (curves with zero tangents use one)

    std::shared_ptr<Texture> fillTexture;  // tiled in world space (its wrap mode is set to repeat)
    float fillPixelsPerUnit = 100.f;
    Color color{1, 1, 1, 1};

    std::shared_ptr<Sprite> edgeSprite;  // drawn along the outline, tiled by its world width
    float edgeWidth = 0.5f;

    // Samples the spline and triangulates the fill. False (with a log line) when the outline is not a
    // usable polygon (fewer than three points, or it cannot be triangulated).
    bool rebuild();
    void rebuildOp() { rebuild(); }
    // The sampled outline in local space, counter-clockwise.
    const std::vector<Vec2>& outline() const { return outline_; }
    const std::vector<uint32_t>& triangles() const { return triangles_; }

    // Shapes loaded from content build themselves when created.
    void awake() override;
    Bounds bounds() const override;
    void collect(DrawList& list, const Camera& camera) override;

  private:
    std::vector<Vec2> outline_;
    std::vector<uint32_t> triangles_;
    std::vector<Vertex> verts_;
    std::vector<uint32_t> idx_;
};

// Ear-clipping triangulation of a simple polygon (either winding). Empty when it fails.
std::vector<uint32_t> triangulatePolygon(const std::vector<Vec2>& polygon);

}  // namespace engine
