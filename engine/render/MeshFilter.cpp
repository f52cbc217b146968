#include "engine/render/MeshFilter.hpp"

#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/render/SkinnedMeshRenderer.hpp"

namespace engine {

void MeshFilter::setSharedMesh(AssetRef<Mesh> mesh) {
    shared_ = std::move(mesh);
    own_.reset();
    handToRenderer();
}

Mesh* MeshFilter::mesh() {
    if (!own_) {
        own_ = shared_ ? std::make_shared<Mesh>(*shared_) : std::make_shared<Mesh>();
        handToRenderer();
    }
    return own_.get();
}

void MeshFilter::awake() { handToRenderer(); }

void MeshFilter::handToRenderer() {
    if (!current()) return;  // an empty holder leaves a mesh set on the renderer by code
    // The blend-shape renderer shapes its own copy of what it is given.
    for (MeshRenderer* r : object().getComponents<MeshRenderer>()) {
        if (auto* shaped = dynamic_cast<SkinnedMeshRenderer*>(r)) {
            shaped->setSharedMesh(current());
        } else {
            r->mesh = current();
        }
    }
}

ENGINE_COMPONENT(MeshFilter, "MeshFilter") {
    t.property("mesh", &MeshFilter::sharedMesh,
               [](MeshFilter& f, const AssetRef<Mesh>& m) { f.setSharedMesh(m); });
}

}  // namespace engine
