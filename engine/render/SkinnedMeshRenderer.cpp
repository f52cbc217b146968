/*
 * Draws a mesh deformed by weighted blend shapes. The shared mesh stays untouched as the source,
 * and the shaped result goes into a private copy held in mesh. Changing a weight reshapes that
 * copy at once, while changing the shared mesh only marks it dirty, and the next collect does the
 * work. Animation clips reach the weights through a track registered at static initialisation,
 * which uses the same setter as other code.
 */
#include "engine/render/SkinnedMeshRenderer.hpp"

#include <algorithm>

#include "engine/anim/AnimatableProperty.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"

namespace engine {

int SkinnedMeshRenderer::blendShapeCount() const {
    return sharedMesh ? static_cast<int>(sharedMesh->blendShapes.size()) : 0;
}

int SkinnedMeshRenderer::blendShapeIndex(std::string_view name) const {
    for (int i = 0; i < blendShapeCount(); ++i)
        if (sharedMesh->blendShapes[static_cast<size_t>(i)].name == name) return i;
    return -1;
}

// The weight list may be empty or shorter than the shape list until a weight is set; missing
// entries read as 0.
float SkinnedMeshRenderer::getBlendShapeWeight(int i) const {
    return i >= 0 && static_cast<size_t>(i) < weights_.size() ? weights_[static_cast<size_t>(i)] : 0.f;
}

void SkinnedMeshRenderer::setBlendShapeWeight(int i, float w) {
    if (i < 0 || i >= blendShapeCount()) {
        log::warning(format("{0}: no blend shape {1}", object().path(), i));
        return;
    }
    // Only grows, with new entries at 0. After a switch to a mesh with fewer shapes, the surplus
    // weights stay stored and apply() ignores them.
    if (weights_.size() < static_cast<size_t>(blendShapeCount()))
        weights_.resize(static_cast<size_t>(blendShapeCount()));
    float c = std::clamp(w, 0.f, 100.f);
    // Compared after clamping to 0..100, so setting 120 on a shape already at 100 does not rebuild
    // the mesh.
    if (weights_[static_cast<size_t>(i)] != c) {
        weights_[static_cast<size_t>(i)] = c;
        apply();
    }
}

bool SkinnedMeshRenderer::setBlendShapeWeight(std::string_view name, float w) {
    int i = blendShapeIndex(name);
    if (i < 0) return false;
    setBlendShapeWeight(i, w);
    return true;
}

void SkinnedMeshRenderer::setSharedMesh(std::shared_ptr<Mesh> m) {
    if (m == sharedMesh) return;
    sharedMesh = std::move(m);
    mesh = sharedMesh;  // drawn unshaped until the next draw shapes a copy
    dirty_ = true;
}

void SkinnedMeshRenderer::apply() {
    dirty_ = false;
    if (!sharedMesh) return;
    // Right after setSharedMesh both pointers name the same mesh, and shaping it in place would
    // alter the source for its other users. Later calls reuse the copy.
    if (!mesh || mesh == sharedMesh) mesh = std::make_shared<Mesh>(*sharedMesh);
    Mesh& m = *mesh;
    // Starts again from the unshaped data each time; adding to the previous result would pile the
    // deltas up.
    m.vertices = sharedMesh->vertices;
    m.normals = sharedMesh->normals;
    for (size_t s = 0; s < sharedMesh->blendShapes.size() && s < weights_.size(); ++s) {
        // A weight of 50 gives k = 0.5, so a delta of 0.2 moves a vertex by 0.1. Active shapes
        // simply add up.
        float k = weights_[s] / 100.f;
        if (k == 0) continue;
        const BlendShape& b = sharedMesh->blendShapes[s];
        for (size_t v = 0; v < b.deltaVertices.size() && v < m.vertices.size(); ++v)
            m.vertices[v] += b.deltaVertices[v] * k;
        for (size_t v = 0; v < b.deltaNormals.size() && v < m.normals.size(); ++v)
            m.normals[v] += b.deltaNormals[v] * k;
    }
    for (Vec3& n : m.normals) {
        // Summed deltas change a normal's length, so it is scaled back to 1. A normal of zero
        // length is left alone to avoid dividing by zero.
        float l = glm::length(n);
        if (l > 0) n /= l;
    }
    ++m.revision;
}

void SkinnedMeshRenderer::collect(DrawList& list, const Camera& camera) {
    if (dirty_) apply();
    MeshRenderer::collect(list, camera);
}

ENGINE_COMPONENT(SkinnedMeshRenderer, "SkinnedMeshRenderer") { t.base<MeshRenderer>(); }

namespace {
// Clip tracks "SkinnedMeshRenderer.blendShape.<shape name>" drive one weight (0..100) of the object's
// blend-shape renderer; a model's morph-weight channels become these.
[[maybe_unused]] const bool kShapeWeightTrack = [] {
    static constexpr std::string_view kPrefix = "SkinnedMeshRenderer.blendShape.";
    registerAnimatableFloat(std::string(kPrefix),
                            [](Object& o, std::string_view property) -> AnimFloatSetter {
                                // An object without this renderer, or a shape name its mesh lacks,
                                // yields an empty setter. The name is resolved to an index once,
                                // here, not on each animation step.
                                auto* r = o.getComponent<SkinnedMeshRenderer>();
                                if (!r) return {};
                                const int index = r->blendShapeIndex(property.substr(kPrefix.size()));
                                if (index < 0) return {};
                                Ref<SkinnedMeshRenderer> ref(r);
                                return [ref, index](const float* v, int) {
                                    // The setter can outlive the renderer or see its mesh
                                    // replaced, so both are checked on each call. The index is
                                    // kept, so after a mesh swap it drives whichever shape sits at
                                    // that position.
                                    if (ref && index < ref->blendShapeCount())
                                        ref->setBlendShapeWeight(index, v[0]);
                                };
                            });
    return true;
}();
}  // namespace

}  // namespace engine
