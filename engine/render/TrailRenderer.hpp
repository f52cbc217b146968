#pragma once
// A trail behind a moving object: a point is added when the object has moved at least the minimum
// vertex distance since the last point, and points older than the lifetime vanish. The first point is
// where the object is when the trail first updates in a frame's render phase, so an object created and
// moved within one frame draws no streak from where it was created.
#include <span>
#include <vector>

#include "engine/render/LineGeometry.hpp"
#include "engine/render/Renderer.hpp"

namespace engine {

class TrailRenderer : public Renderer, public LineStyle {
  public:
    float time = 5.f;  // lifetime of a point in seconds (scaled time)
    float minVertexDistance = 0.1f;
    bool emitting = true;
    bool autodestruct = false;  // destroys the object once it stopped emitting and every point faded

    void clear();
    int positionCount() const { return static_cast<int>(points_.size() - head_); }
    Vec3 getPosition(int i) const;
    std::vector<Vec3> getPositions() const;
    // Adds points by code, stamped now, without emission rules (restored strokes).
    void addPosition(Vec3 p);
    void addPositions(std::span<const Vec3> points);

    Bounds bounds() const override;
    void collect(DrawList& list, const Camera& camera) override;

    // Emission and ageing; the render phase runs it once per frame for every live trail.
    void advance(double now);
    static void advanceAll();

    void onEnable() override;

  private:
    struct Point {
        Vec3 position;
        double born;
    };
    std::vector<Point> points_;
    size_t head_ = 0;  // points_[head_..] are alive; the dead front is compacted in batches
    bool placed_ = false;
    std::vector<Vec3> scratch_;
    std::vector<Vertex> verts_;
    std::vector<uint32_t> idx_;
    void compact();
};

}  // namespace engine
