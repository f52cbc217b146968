#pragma once
// Internal to the GL backend: each mesh's own vertex and index buffers, uploaded again only on a new
// revision (or vertex count) and freed when the mesh goes.
#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace engine {
class Mesh;
}

namespace engine::render::gl {

class GlMeshes {
  public:
    GlMeshes() = default;
    GlMeshes(const GlMeshes&) = delete;
    GlMeshes& operator=(const GlMeshes&) = delete;
    ~GlMeshes();

    // Binds the mesh's vertex array (uploading when stale); false when the mesh is invalid (logged once
    // per revision) or empty.
    bool bind(const Mesh& mesh);
    void release(Mesh& mesh);
    // GPU buffers held (vertex and index buffers).
    size_t bufferCount() const { return meshes_.size() * 2; }

  private:
    struct Entry {
        GLuint vao = 0, vbo = 0, ibo = 0;
        uint32_t revision = ~0u;
        size_t vertexCount = 0, indexCount = 0;
        bool valid = false;
    };
    void upload(const Mesh& mesh, Entry& e);
    std::unordered_map<uint32_t, Entry> meshes_;
    uint32_t nextId_ = 0;
};

}  // namespace engine::render::gl
