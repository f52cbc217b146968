#pragma once
// A run-time mesh: positions, texture coordinates, colours and triangles. Drawn in the 2D sort by a
// mesh renderer with its material.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Types.hpp"

namespace engine {

class Mesh {
  public:
    std::string name;
    std::vector<Vec3> vertices;
    std::vector<Vec2> uv;       // empty: (0, 0) everywhere
    std::vector<Color> colors;  // empty: white
    std::vector<uint32_t> triangles;

    void clear();
    // Min corner and size of the vertices (zero when empty).
    void bounds(Vec3& min, Vec3& size) const;
    // False (with a log line) when an index is out of range or the counts do not match.
    bool validate() const;
    // Bumped by callers after editing so renderers may cache derived data.
    uint32_t revision = 0;
};

}  // namespace engine
