/*
 * Copies, edits and checks the CPU arrays of a mesh, and reports each mesh's creation and
 * destruction through the detail hooks. The revision counter ties the parts together: methods that
 * change geometry raise it, and bounds set by hand count only while it stays the same. Code that
 * writes the public arrays directly has to raise it itself. Submesh 0 lives in triangles and
 * submesh i in moreSubmeshes_[i - 1].
 */
#include "engine/render/Mesh.hpp"

#include "engine/core/Log.hpp"
#include "engine/render/TextureRegistry.hpp"

namespace engine {

Mesh::Mesh() { detail::meshCreated(this); }

// backendId and hand-set bounds are left out: the copy starts with id 0, so it does not claim the
// source's buffers, and computes its bounds from the vertices.
Mesh::Mesh(const Mesh& other)
    : name(other.name),
      vertices(other.vertices),
      normals(other.normals),
      tangents(other.tangents),
      uv(other.uv),
      uv1(other.uv1),
      colors(other.colors),
      triangles(other.triangles),
      blendShapes(other.blendShapes),
      changesOften(other.changesOften),
      revision(other.revision),
      moreSubmeshes_(other.moreSubmeshes_) {
    detail::meshCreated(this);
}

Mesh& Mesh::operator=(const Mesh& other) {
    if (this == &other) return *this;
    // The target keeps its own buffers' id and counts on from its own revision. Taking the
    // source's number could hide the change: with both at 5, the result must be 6, not 5.
    uint32_t id = backendId;
    uint32_t rev = revision;
    name = other.name;
    vertices = other.vertices;
    normals = other.normals;
    tangents = other.tangents;
    uv = other.uv;
    uv1 = other.uv1;
    colors = other.colors;
    triangles = other.triangles;
    blendShapes = other.blendShapes;
    changesOften = other.changesOften;
    moreSubmeshes_ = other.moreSubmeshes_;
    boundsByHand_ = false;
    backendId = id;
    revision = rev + 1;
    return *this;
}

Mesh::~Mesh() { detail::meshDestroyed(this); }

void Mesh::setSubMeshCount(int n) {
    // Submesh 0 always exists, so 3 leaves two extra lists, and 0 or less leaves none without
    // emptying triangles.
    moreSubmeshes_.resize(static_cast<size_t>(std::max(0, n - 1)));
    ++revision;
}

void Mesh::setSubmesh(int i, std::vector<uint32_t> indices) {
    if (i < 0) return;
    // Skipped submeshes come out empty: setting 3 on a mesh with one submesh also creates 1 and 2.
    if (i >= subMeshCount()) setSubMeshCount(i + 1);
    if (i == 0)
        triangles = std::move(indices);
    else
        moreSubmeshes_[static_cast<size_t>(i - 1)] = std::move(indices);
    ++revision;
}

void Mesh::clear() {
    vertices.clear();
    normals.clear();
    tangents.clear();
    uv.clear();
    uv1.clear();
    colors.clear();
    triangles.clear();
    blendShapes.clear();
    moreSubmeshes_.clear();
    boundsByHand_ = false;
    ++revision;
}

void Mesh::recalculateNormals() {
    normals.assign(vertices.size(), Vec3(0));
    for (int s = 0; s < subMeshCount(); ++s) {
        const auto& t = submesh(s);
        for (size_t i = 0; i + 2 < t.size(); i += 3) {
            // Triangles with a bad index are skipped, which keeps the reads and sums inside the
            // arrays.
            if (t[i] >= vertices.size() || t[i + 1] >= vertices.size() || t[i + 2] >= vertices.size())
                continue;
            Vec3 a = vertices[t[i]], b = vertices[t[i + 1]], c = vertices[t[i + 2]];
            // Clockwise front faces: (b - a) x (c - a) points out in a left-handed frame.
            Vec3 n = glm::cross(b - a, c - a);
            normals[t[i]] += n;
            normals[t[i + 1]] += n;
            normals[t[i + 2]] += n;
        }
    }
    for (Vec3& n : normals) {
        float l = glm::length(n);
        // Vertices used by no triangle, or whose face normals cancel out, get straight up instead
        // of a division by zero.
        n = l > 0 ? n / l : Vec3(0, 1, 0);
    }
    ++revision;
}

void Mesh::setBounds(Vec3 min, Vec3 size) {
    boundsMin_ = min;
    boundsSize_ = size;
    boundsByHand_ = true;
    // Call this after the other edits: a later recalculateNormals or setSubmesh raises the
    // revision, and bounds() goes back to the vertices.
    boundsRevision_ = revision;
}

void Mesh::bounds(Vec3& min, Vec3& size) const {
    // Computed each call: callers may edit the vertices in place without a new revision.
    if (boundsByHand_ && boundsRevision_ == revision) {
        min = boundsMin_;
        size = boundsSize_;
        return;
    }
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

// Stops at the first problem and logs only that one. Empty optional arrays pass; filled ones need
// one entry per vertex.
bool Mesh::validate() const {
    auto perVertex = [&](size_t n, const char* what) {
        if (n != 0 && n != vertices.size()) {
            log::error(format("Mesh {0}: {1} {2} for {3} vertices", name, n, what, vertices.size()));
            return false;
        }
        return true;
    };
    if (!perVertex(uv.size(), "texture coordinates") || !perVertex(colors.size(), "colours") ||
        !perVertex(normals.size(), "normals") || !perVertex(tangents.size(), "tangents") ||
        !perVertex(uv1.size(), "second texture coordinates"))
        return false;
    for (int s = 0; s < subMeshCount(); ++s) {
        const auto& t = submesh(s);
        if (t.size() % 3 != 0) {
            log::error(format("Mesh {0}: {1} triangle indices is not a multiple of 3", name, t.size()));
            return false;
        }
        for (uint32_t i : t)
            if (i >= vertices.size()) {
                log::error(format("Mesh {0}: triangle index {1} out of range ({2} vertices)", name, i,
                                  vertices.size()));
                return false;
            }
    }
    return true;
}

}  // namespace engine
