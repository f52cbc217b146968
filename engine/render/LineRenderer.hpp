#pragma once
// A line through points (world or local space, optionally closed), facing the camera in the XY plane,
// with widths and colours along it. Appending a point costs O(1) amortised.
#include <span>
#include <vector>

#include "engine/render/LineGeometry.hpp"
#include "engine/render/Renderer.hpp"

namespace engine {

class LineRenderer : public Renderer, public LineStyle {
  public:
    bool useWorldSpace = true;
    bool loop = false;
    void setWidth(float w) { startWidth = endWidth = w; }

    int positionCount() const { return static_cast<int>(points_.size()); }
    // Growing fills new points with the last point (or the origin).
    void setPositionCount(int n);
    Vec3 getPosition(int i) const;
    void setPosition(int i, Vec3 p);
    void setPositions(std::span<const Vec3> points);
    const std::vector<Vec3>& positions() const { return points_; }
    void addPosition(Vec3 p) { points_.push_back(p); }

    Bounds bounds() const override;
    void collect(DrawList& list, const Camera& camera) override;

  private:
    std::vector<Vec3> points_;
    std::vector<Vertex> verts_;
    std::vector<uint32_t> idx_;
};

}  // namespace engine
