#pragma once
// 3D colliders. A collider joins the body of its nearest ancestor (itself included); descendants of one
// body form a compound. Without a body a collider is static and follows its transform. Shapes scale with
// the transform (spheres and capsule radii by the largest axis).
#include <cstdint>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Types.hpp"

namespace engine {

class Rigidbody;

struct Bounds3D {
    Vec3 center{0, 0, 0};
    Vec3 size{0, 0, 0};
};

class Collider : public Component {
  public:
    Collider();
    ~Collider() override;

    bool isTrigger = false;
    Vec3 center{0, 0, 0};
    float friction = 0.6f;
    float bounciness = 0.f;

    Rigidbody* attachedRigidbody() const;
    Bounds3D bounds() const;

    // Every live collider in creation order.
    static const std::vector<Collider*>& all();

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    struct Runtime;
    Runtime* runtime() const { return rt_; }

  protected:
    // A hash of what shapes the collider (not its pose): a change rebuilds its shape.
    virtual uint64_t shapeKey() const;

  private:
    friend class PhysicsWorld3D;
    Runtime* rt_ = nullptr;
};

class BoxCollider : public Collider {
  public:
    Vec3 size{1, 1, 1};  // a zero axis stays a thin shape that rays hit from either side

  protected:
    uint64_t shapeKey() const override;
};

class SphereCollider : public Collider {
  public:
    float radius = 0.5f;

  protected:
    uint64_t shapeKey() const override;
};

// A triangle mesh, owning a copy of its vertices and indices (set them, then rebuild). Convex meshes use
// their hull; a non-convex mesh on a dynamic body is used as its hull too (one warning). An empty mesh,
// or a hull of fewer than four points off one plane, disables the collider with one log line. A rebuild
// that keeps the triangles (only vertices moved) refits the mesh in place and wakes the bodies near the
// change.
class MeshCollider : public Collider {
  public:
    bool convex = false;
    std::vector<Vec3> vertices;
    std::vector<uint32_t> triangles;
    std::vector<Vec2> uv0;  // optional, one per vertex: ray hits report the uv at the hit
    // Takes the mesh's current vertices, uv0 and indices (every submesh) and rebuilds now.
    void setMesh(const class Mesh& mesh);
    void rebuild() { ++revision_; }
    uint32_t revision() const { return revision_; }

  protected:
    uint64_t shapeKey() const override;

  private:
    uint32_t revision_ = 0;
};

// Axis: 0 x, 1 y, 2 z. A height below twice the radius is a sphere.
class CapsuleCollider : public Collider {
  public:
    float radius = 0.5f;
    float height = 2.f;
    int direction = 1;

  protected:
    uint64_t shapeKey() const override;
};

}  // namespace engine
