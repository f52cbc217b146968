#pragma once
// A model read from a glTF 2.0 binary file (.glb): its node tree with poses, meshes (a primitive per
// submesh over one vertex list), materials ("Mesh/Lit", or "Mesh/Unlit" for unlit ones) and blend
// shapes. Read into the engine's left-handed frame: x mirrored, windings reversed, so a model facing +z
// in the file faces +z here with its left on its left.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Types.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Mesh.hpp"

namespace engine {

class Object;
class Transform;

struct ModelNode {
    std::string name;  // unnamed nodes are "Node<i>"
    int parent = -1;
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1, 1, 1};
    int mesh = -1;
};

struct ModelMesh {
    std::shared_ptr<Mesh> mesh;
    std::vector<std::shared_ptr<Material>> materials;  // one per submesh; null: none
    std::vector<float> weights;                        // starting shape weights (0..100), or empty
};

class Model : public HandleBase {
  public:
    std::string name;
    std::vector<ModelNode> nodes;  // parents before children
    std::vector<ModelMesh> meshes;
    std::vector<std::shared_ptr<Material>> materials;
    // Clips of the node tree, for an animator on the instance's root (tracks by node path from it).
    std::vector<std::shared_ptr<AnimationClip>> clips;

    // Parses a .glb from memory; `label` names the file in log lines. Null (error filled) when the
    // file is refused whole; items that do not fit are skipped with one log line each.
    static std::shared_ptr<Model> fromGlb(std::span<const uint8_t> bytes, const std::string& label,
                                          std::string& error);

    // Builds the nodes under `parent` (root named "<name>(Clone)" unless `rootName` is given): a mesh
    // holder and a renderer per mesh node (a blend-shape renderer where the mesh has shapes, at the mesh's
    // starting weights). Returns the root.
    Object* instantiate(Transform* parent = nullptr, const std::string& rootName = {}) const;

    // Sub-assets, which content names as "<model address>#mesh/<name>", "#material/<name>" or
    // "#clip/<name>": the first of the name (a repeat warns at load); null when missing.
    std::shared_ptr<Mesh> findMesh(const std::string& name) const;
    std::shared_ptr<Material> findMaterial(const std::string& name) const;
    std::shared_ptr<AnimationClip> findClip(const std::string& name) const;
};

}  // namespace engine
