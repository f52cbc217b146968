#pragma once
// A run-time mesh: positions, normals, tangents, two texture coordinate sets, colours, blend shapes and
// submeshes of triangles. Drawn in the 2D sort or, with a 3D material, as an opaque 3D item by a mesh
// renderer. The CPU data always stays; a backend keeps GPU buffers per revision.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Types.hpp"

namespace engine {

struct BlendShape {
    std::string name;
    std::vector<Vec3> deltaVertices;  // one per vertex
    std::vector<Vec3> deltaNormals;   // empty or one per vertex
};

class Mesh {
  public:
    Mesh();
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);
    ~Mesh();

    std::string name;
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;   // empty: no lighting
    std::vector<Vec4> tangents;  // xyz and handedness w
    std::vector<Vec2> uv;        // uv0; empty: (0, 0) everywhere
    std::vector<Vec2> uv1;
    std::vector<Color> colors;        // empty: white
    std::vector<uint32_t> triangles;  // submesh 0
    std::vector<BlendShape> blendShapes;
    // A hint that the mesh is rewritten most frames (its buffers are streamed).
    bool changesOften = false;

    int subMeshCount() const { return 1 + static_cast<int>(moreSubmeshes_.size()); }
    const std::vector<uint32_t>& submesh(int i) const { return i <= 0 ? triangles : moreSubmeshes_[i - 1]; }
    void setSubMeshCount(int n);
    void setSubmesh(int i, std::vector<uint32_t> indices);

    void clear();
    // Per-vertex normals from the area-weighted face normals of every submesh.
    void recalculateNormals();
    // Min corner and size of the vertices (zero when empty), or the bounds set by hand.
    void bounds(Vec3& min, Vec3& size) const;
    // Holds until the next vertex write (a new revision).
    void setBounds(Vec3 min, Vec3 size);
    // False (with a log line) when an index is out of range or the counts do not match.
    bool validate() const;
    // Bumped by callers after editing so renderers and backends may cache derived data.
    uint32_t revision = 0;

    // Set by the backend that holds this mesh's buffers.
    mutable uint32_t backendId = 0;

  private:
    std::vector<std::vector<uint32_t>> moreSubmeshes_;
    uint32_t boundsRevision_ = ~0u;
    Vec3 boundsMin_{0}, boundsSize_{0};
    bool boundsByHand_ = false;
};

}  // namespace engine
