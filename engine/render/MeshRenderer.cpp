#include "engine/render/MeshRenderer.hpp"

#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"

namespace engine {

Bounds MeshRenderer::bounds() const {
    if (!mesh || mesh->vertices.empty()) return {transform().position(), {0, 0, 0}};
    Mat4 m = transform().localToWorldMatrix();
    Vec3 lo(1e30f), hi(-1e30f);
    for (const Vec3& v : mesh->vertices) {
        Vec3 w = Vec3(m * Vec4(v, 1));
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    return {(lo + hi) * 0.5f, hi - lo};
}

void MeshRenderer::collect(DrawList& list, const Camera&) {
    if (!mesh || mesh->triangles.empty()) return;
    const Mesh& m = *mesh;
    // Checked every frame (meshes are edited in place); logged once per mesh and revision.
    bool ok = (m.uv.empty() || m.uv.size() == m.vertices.size()) &&
              (m.colors.empty() || m.colors.size() == m.vertices.size()) && m.triangles.size() % 3 == 0;
    for (uint32_t i : m.triangles) ok = ok && i < m.vertices.size();
    if (!ok) {
        if (checked_ != mesh.get() || checkedRevision_ != m.revision) m.validate();
        checked_ = mesh.get();
        checkedRevision_ = m.revision;
        return;
    }
    verts_.resize(m.vertices.size());
    for (size_t i = 0; i < m.vertices.size(); ++i)
        verts_[i] = {m.vertices[i], m.uv.empty() ? Vec2{0, 0} : m.uv[i],
                     m.colors.empty() ? Color{1, 1, 1, 1} : m.colors[i]};
    DrawItem& item = list.add(verts_, m.triangles);
    fillCommon(item);
    item.world = transform().localToWorldMatrix();
    item.color = color;
    item.maskInteraction = maskInteraction;
}

ENGINE_COMPONENT(MeshRenderer, "MeshRenderer") {
    t.base<Renderer>();
    t.field("color", &MeshRenderer::color);
    t.field("maskInteraction", &MeshRenderer::maskInteraction);
}

}  // namespace engine
