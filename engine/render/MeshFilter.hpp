#pragma once
// The mesh holder of an object: the shared mesh (content names it by reference, "Models/Cow#mesh/Body")
// and the object's own copy, made on first ask so edits never reach other users of the shared one. The
// object's mesh renderer draws what it holds: the copy once made, else the shared mesh.
#include <memory>

#include "engine/core/AssetRef.hpp"
#include "engine/core/Component.hpp"
#include "engine/render/Mesh.hpp"

namespace engine {

class MeshFilter : public Component {
  public:
    const AssetRef<Mesh>& sharedMesh() const { return shared_; }
    // Drops the own copy and hands the mesh to the object's renderer.
    void setSharedMesh(AssetRef<Mesh> mesh);
    void setSharedMesh(std::shared_ptr<Mesh> mesh) { setSharedMesh(AssetRef<Mesh>(std::move(mesh))); }

    // The object's own copy of the shared mesh (an empty mesh when there is none), made on first ask.
    Mesh* mesh();
    // What the renderer draws: the own copy once made, else the shared mesh.
    const std::shared_ptr<Mesh>& current() const { return own_ ? own_ : shared_.asset; }

    void awake() override;

  private:
    void handToRenderer();
    AssetRef<Mesh> shared_;
    std::shared_ptr<Mesh> own_;
};

}  // namespace engine
