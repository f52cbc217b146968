/*
 * Packs the triangles of many items into one shared vertex array and one index array, and decides
 * which of two items draws first. Each add records the slice its item occupies, and quads take the
 * same path.
 */
#include "engine/render/DrawList.hpp"

namespace engine {

DrawItem& DrawList::add(std::span<const Vertex> vertices, std::span<const uint32_t> indices) {
    DrawItem item;
    item.firstVertex = static_cast<uint32_t>(vertices_.size());
    item.vertexCount = static_cast<uint32_t>(vertices.size());
    item.firstIndex = static_cast<uint32_t>(indices_.size());
    item.indexCount = static_cast<uint32_t>(indices.size());
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
    // Stored absolute, so a backend can draw any item from one shared buffer.
    for (uint32_t i : indices) indices_.push_back(item.firstVertex + i);
    items_.push_back(item);
    return items_.back();
}

DrawItem& DrawList::addQuad(Rect r, Vec4 uv, Color c) {
    const Vertex v[4] = {
        {{r.x, r.y, 0}, {uv.x, uv.y}, c},
        {{r.x + r.width, r.y, 0}, {uv.z, uv.y}, c},
        {{r.x + r.width, r.y + r.height, 0}, {uv.z, uv.w}, c},
        {{r.x, r.y + r.height, 0}, {uv.x, uv.w}, c},
    };
    // Two triangles share the diagonal from corner 0 to corner 2, both counter-clockwise when
    // width and height are positive.
    static constexpr uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
    return add(v, idx);
}

void DrawList::clear() {
    items_.clear();
    vertices_.clear();
    indices_.clear();
}

bool drawsBefore(const DrawItem& a, const DrawItem& b, Vec3 cam, Vec3 forward) {
    int n = a.levelCount < b.levelCount ? a.levelCount : b.levelCount;
    for (int i = 0; i < n; ++i) {
        const SortLevel& x = a.levels[i];
        const SortLevel& y = b.levels[i];
        if (x.layer != y.layer) return x.layer < y.layer;
        if (x.order != y.order) return x.order < y.order;
        // Only the distance along forward counts. With a zero forward vector, as the overlay pass
        // uses, both distances are 0 and sequence decides.
        float dx = glm::dot(x.position - cam, forward);
        float dy = glm::dot(y.position - cam, forward);
        if (dx != dy) return dx > dy;  // farther first
        if (x.sequence != y.sequence) return x.sequence < y.sequence;
    }
    // Identical chains compare false both ways, as sorting requires.
    return a.levelCount < b.levelCount;
}

}  // namespace engine
