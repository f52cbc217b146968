#pragma once
// A bounding-volume tree over one mesh's triangles in its local space, built once per mesh revision (on
// the worker pool beside the paint bake) and shared by every paintable part of that mesh. The paint ray
// and the dab's texel search go through it instead of every triangle. Built by splitting at the median
// centroid on the longest axis, at most four triangles a leaf; about 40 bytes a triangle (its copy of
// the positions, uv0 and indices, the order and the nodes). Immutable once built, so any thread may read it.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Types.hpp"

namespace engine {

class Mesh;

struct MeshPaintTriangle {
    uint32_t a, b, c;
};

class MeshPaintTree {
  public:
    // Triangles of every submesh in order (the bake's triangle numbers); indices past the vertices skip
    // the triangle.
    // uv0 is kept beside the positions (empty or one per vertex) so painting reads one snapshot.
    static std::shared_ptr<const MeshPaintTree> build(std::vector<Vec3> vertices, std::vector<Vec2> uv,
                                                      std::vector<MeshPaintTriangle> triangles);
    // The triangles of a mesh's submeshes in order.
    static std::vector<MeshPaintTriangle> trianglesOf(const Mesh& mesh);

    struct Hit {
        int triangle = -1;
        float t = 0;         // along the ray as given (origin + direction x t)
        float u = 0, v = 0;  // barycentrics of b and c
    };
    // The nearest front or back hit with t in (0, maxT]; ties go to the lower triangle number.
    std::optional<Hit> raycast(Vec3 origin, Vec3 direction, float maxT = 3.4e38f) const;
    // Appends every triangle whose bounds meet the box [lo, hi] (unordered).
    void overlapping(Vec3 lo, Vec3 hi, std::vector<int32_t>& out) const;

    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<Vec2>& uv() const { return uv_; }
    const std::vector<MeshPaintTriangle>& triangles() const { return triangles_; }
    size_t nodeCount() const { return nodes_.size(); }

  private:
    struct Node {
        Vec3 lo, hi;
        int32_t first = 0;  // leaf: first entry of order_; inner: the left child (the right is first + 1)
        int32_t count = 0;  // 0 for an inner node
    };
    std::vector<Vec3> vertices_;
    std::vector<Vec2> uv_;
    std::vector<MeshPaintTriangle> triangles_;
    std::vector<int32_t> order_;
    std::vector<Node> nodes_;
};

}  // namespace engine
