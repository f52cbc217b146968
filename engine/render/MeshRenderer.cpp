/*
 * Turns the object's mesh into draw items each time collect runs. The mesh arrives through
 * takeHolderMesh, and collect first checks it: mismatched vertex lists, broken triangles or
 * indices out of range mean that nothing is added. The material that would draw submesh 0 then
 * picks one of two paths. With a 3D shader, collect3D adds an item per non-empty submesh that has
 * a material, pointing at the mesh itself; otherwise the vertices are copied into verts_ and the
 * whole mesh becomes a single item. Content's references to materials are kept in a second list
 * beside the materials.
 */
#include "engine/render/MeshRenderer.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/render/MeshFilter.hpp"
#include "engine/render/Shader.hpp"

namespace engine {

bool MeshRenderer::is3DMaterial(const Material* m) {
    const Shader* s = m ? m->shader() : nullptr;
    return s && (s->name() == "Mesh/Lit" || s->name() == "Mesh/Unlit");
}

const Material* MeshRenderer::submeshMaterial(int i) const {
    // Submesh 0 draws with the renderer's material (its own copy once made), else the list's first.
    if (i == 0 && drawMaterial()) return drawMaterial();
    if (i >= 0 && static_cast<size_t>(i) < materials.size() && materials[static_cast<size_t>(i)])
        return materials[static_cast<size_t>(i)].get();
    return nullptr;
}

void MeshRenderer::awake() {
    Renderer::awake();
    if (auto* holder = object().getComponent<MeshFilter>(); holder && holder->current())
        takeHolderMesh(holder->current());
}

// Code can fill materials directly, so the list of references may be shorter; entries past its end
// get an empty reference.
std::vector<AssetRef<Material>> MeshRenderer::materialRefs() const {
    std::vector<AssetRef<Material>> out;
    for (size_t i = 0; i < materials.size(); ++i)
        out.emplace_back(materials[i],
                         i < materialReferences_.size() ? materialReferences_[i] : std::string());
    return out;
}

void MeshRenderer::setMaterialRefs(const std::vector<AssetRef<Material>>& list) {
    materials.clear();
    materialReferences_.clear();
    for (const auto& m : list) {
        materials.push_back(m.asset);
        materialReferences_.push_back(m.reference);
    }
}

Bounds MeshRenderer::bounds() const {
    // Nothing to draw gives a box of zero size at the object's position.
    if (!mesh || mesh->vertices.empty()) return {transform().position(), {0, 0, 0}};
    Vec3 lmin, lsize;
    mesh->bounds(lmin, lsize);
    Mat4 m = transform().localToWorldMatrix();
    Vec3 lo(1e30f), hi(-1e30f);
    for (int c = 0; c < 8; ++c) {
        // Each bit of c picks the low or high side of one axis: c = 5 takes high x, low y and high
        // z.
        Vec3 corner = lmin + lsize * Vec3(c & 1 ? 1.f : 0.f, c & 2 ? 1.f : 0.f, c & 4 ? 1.f : 0.f);
        Vec3 w = Vec3(m * Vec4(corner, 1));
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    return {(lo + hi) * 0.5f, hi - lo};
}

void MeshRenderer::collect3D(DrawList& list, const Mesh& m) {
    static const int kTransparent = PropertySet::propertyToId("_Transparent");
    static const int kDoubleSided = PropertySet::propertyToId("_DoubleSided");
    Mat4 world = transform().localToWorldMatrix();
    uint32_t first = 0;
    for (int s = 0; s < m.subMeshCount(); ++s) {
        uint32_t count = static_cast<uint32_t>(m.submesh(s).size());
        const Material* mat = submeshMaterial(s);
        if (!mat && count > 0 && !warnedMissing_) {
            log::warning(format("{0}: submesh {1} of mesh {2} has no material; not drawn", object().name(), s,
                                m.name));
            warnedMissing_ = true;
        }
        if (mat && count > 0) {
            DrawItem& item = list.add({}, {});
            fillCommon(item);
            item.material = mat;
            // The item keeps bare pointers to the mesh and the material, so both must stay alive
            // until the list has been drawn.
            item.mesh = &m;
            item.firstIndex = first;
            item.indexCount = count;
            item.world = world;
            item.color = color;
            item.opaque3D = mat->getFloat(kTransparent) <= 0.5f;
            item.doubleSided = mat->getFloat(kDoubleSided) > 0.5f;
        }
        // Moves past undrawn submeshes too, because first counts through the mesh's whole index
        // list: sizes 6, 3 and 12 start at 0, 6 and 9.
        first += count;
    }
}

void MeshRenderer::collect(DrawList& list, const Camera&) {
    if (!mesh) return;
    const Mesh& m = *mesh;
    // Checked every frame (meshes are edited in place); logged once per mesh and revision.
    bool ok = (m.uv.empty() || m.uv.size() == m.vertices.size()) &&
              (m.colors.empty() || m.colors.size() == m.vertices.size()) &&
              (m.normals.empty() || m.normals.size() == m.vertices.size());
    for (int s = 0; s < m.subMeshCount() && ok; ++s) {
        ok = m.submesh(s).size() % 3 == 0;
        for (uint32_t i : m.submesh(s)) ok = ok && i < m.vertices.size();
    }
    if (!ok) {
        if (checked_ != mesh.get() || checkedRevision_ != m.revision) m.validate();
        checked_ = mesh.get();
        checkedRevision_ = m.revision;
        return;
    }
    if (is3DMaterial(drawMaterial()) || (!materials.empty() && is3DMaterial(submeshMaterial(0)))) {
        collect3D(list, m);
        return;
    }
    if (m.triangles.empty()) return;
    verts_.resize(m.vertices.size());
    // An absent uv list reads as 0, 0 and absent colours as white; lists that are present have
    // passed the length check above, so i is in range for them.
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
    t.property("materials", &MeshRenderer::materialRefs, &MeshRenderer::setMaterialRefs);
}

}  // namespace engine
