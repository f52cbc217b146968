/*
 * Keeps a GPU copy of each mesh, keyed by the id stored in the mesh's backendId. bind() creates
 * the GL objects on first use, calls upload() when the recorded revision or counts differ from the
 * mesh, and leaves the mesh's vertex array bound for drawing. release() frees one mesh's objects,
 * and the destructor those that remain.
 */
#if ENGINE_RENDER_GL
#include "engine/render/gl/GlMeshes.hpp"

#include <cstddef>
#include <vector>

#include "engine/render/Mesh.hpp"

namespace engine::render::gl {

namespace {
// Interleaved layout whose four members feed shader locations 0 to 3 in this order; bind()
// describes it to GL.
struct MeshVertex {
    Vec3 position;
    Vec2 uv;
    Color color;
    Vec3 normal;
};
}  // namespace

GlMeshes::~GlMeshes() {
    for (auto& [id, e] : meshes_) {
        glDeleteBuffers(1, &e.vbo);
        glDeleteBuffers(1, &e.ibo);
        glDeleteVertexArrays(1, &e.vao);
    }
}

void GlMeshes::upload(const Mesh& m, Entry& e) {
    // Recorded before validation, so an invalid mesh is not checked again until its revision or
    // counts change.
    e.revision = m.revision;
    e.vertexCount = m.vertices.size();
    size_t indices = 0;
    for (int s = 0; s < m.subMeshCount(); ++s) indices += m.submesh(s).size();
    e.indexCount = indices;
    e.valid = m.validate();
    if (!e.valid) return;
    std::vector<MeshVertex> v(m.vertices.size());
    // Missing attributes get neutral values: UV 0, white, and a normal along -Z.
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = {m.vertices[i], m.uv.empty() ? Vec2(0) : m.uv[i],
                m.colors.empty() ? Color{1, 1, 1, 1} : m.colors[i],
                m.normals.empty() ? Vec3(0, 0, -1) : m.normals[i]};
    std::vector<uint32_t> idx;
    idx.reserve(indices);
    // Submeshes are joined in order into one index buffer. With submeshes of 6 and 12 indices, the
    // second starts at index 6.
    for (int s = 0; s < m.subMeshCount(); ++s)
        idx.insert(idx.end(), m.submesh(s).begin(), m.submesh(s).end());
    GLenum usage = m.changesOften ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    // The vertex array must be bound first, because the element buffer binding is stored in it.
    glBindVertexArray(e.vao);
    glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(MeshVertex)), v.data(), usage);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                 usage);
}

bool GlMeshes::bind(const Mesh& m) {
    if (!m.backendId) {
        // Ids start at 1, as 0 means the mesh has no GL objects yet.
        m.backendId = ++nextId_;
        Entry& e = meshes_[m.backendId];
        glGenVertexArrays(1, &e.vao);
        glGenBuffers(1, &e.vbo);
        glGenBuffers(1, &e.ibo);
        glBindVertexArray(e.vao);
        glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.ibo);
        for (GLuint a = 0; a < 4; ++a) glEnableVertexAttribArray(a);
        // Described once: later uploads refill the same buffer, so the pointers stay valid.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, color)));
        glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    }
    Entry& e = meshes_[m.backendId];
    size_t indices = 0;
    for (int s = 0; s < m.subMeshCount(); ++s) indices += m.submesh(s).size();
    // The counts catch arrays that were resized without a new revision. An edit that keeps both
    // sizes is noticed only through the revision.
    if (e.revision != m.revision || e.vertexCount != m.vertices.size() || e.indexCount != indices)
        upload(m, e);
    glBindVertexArray(e.vao);
    return e.valid && e.vertexCount > 0;
}

void GlMeshes::release(Mesh& m) {
    auto it = meshes_.find(m.backendId);
    if (it != meshes_.end()) {
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ibo);
        glDeleteVertexArrays(1, &it->second.vao);
        meshes_.erase(it);
    }
    // With the id back at 0, a later bind() builds new objects.
    m.backendId = 0;
}

}  // namespace engine::render::gl

#endif
