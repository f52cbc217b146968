#include "engine/render/Mesh.hpp"

#include "engine/core/Log.hpp"

namespace engine {

void Mesh::clear() {
    vertices.clear();
    uv.clear();
    colors.clear();
    triangles.clear();
    ++revision;
}

void Mesh::bounds(Vec3& min, Vec3& size) const {
    if (vertices.empty()) {
        min = size = Vec3(0);
        return;
    }
    Vec3 lo = vertices[0], hi = vertices[0];
    for (const Vec3& v : vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    min = lo;
    size = hi - lo;
}

bool Mesh::validate() const {
    if (!uv.empty() && uv.size() != vertices.size()) {
        log::error(
            format("Mesh {0}: {1} texture coordinates for {2} vertices", name, uv.size(), vertices.size()));
        return false;
    }
    if (!colors.empty() && colors.size() != vertices.size()) {
        log::error(format("Mesh {0}: {1} colours for {2} vertices", name, colors.size(), vertices.size()));
        return false;
    }
    if (triangles.size() % 3 != 0) {
        log::error(format("Mesh {0}: {1} triangle indices is not a multiple of 3", name, triangles.size()));
        return false;
    }
    for (uint32_t i : triangles)
        if (i >= vertices.size()) {
            log::error(
                format("Mesh {0}: triangle index {1} out of range ({2} vertices)", name, i, vertices.size()));
            return false;
        }
    return true;
}

}  // namespace engine
