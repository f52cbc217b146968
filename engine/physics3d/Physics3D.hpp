#pragma once
// Queries and settings of the 3D world. Transforms are synced before each query.
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "engine/core/Types.hpp"
#include "engine/render/Camera.hpp"

namespace engine {

class Collider;
class Object;

struct RaycastHit {
    Collider* collider = nullptr;  // a compound's child collider
    Object* object = nullptr;
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};
    float distance = 0;
    // On mesh colliders: the triangle hit (its index in the collider's triangle list, else -1), the
    // point's barycentric weights of its three corners and the interpolated uv0 (zero without uvs).
    int triangleIndex = -1;
    Vec3 barycentricCoordinate{0, 0, 0};
    Vec2 textureCoord{0, 0};
};

class Physics3D {
  public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // All layers but "Ignore Raycast" (layer 2).
    static constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);

    static Vec3 gravity();
    // Reaches and wakes every body.
    static void setGravity(Vec3 g);

    // The nearest hit within maxDistance on the layers of mask; triggers hit unless hitTriggers is false.
    static std::optional<RaycastHit> raycast(const Ray& ray, float maxDistance = kInfinity,
                                             uint32_t mask = kDefaultRaycastLayers, bool hitTriggers = true);
    // Every hit by distance, ties by collider creation order.
    static std::vector<RaycastHit> raycastAll(const Ray& ray, float maxDistance = kInfinity,
                                              uint32_t mask = kDefaultRaycastLayers, bool hitTriggers = true);
    // Colliders overlapping a sphere, in creation order.
    static std::vector<Collider*> overlapSphere(Vec3 center, float radius, uint32_t mask = 0xFFFFFFFFu);
    static std::vector<Collider*> overlapBox(Vec3 center, Vec3 halfExtents, Quat rotation = Quat(1, 0, 0, 0),
                                             uint32_t mask = 0xFFFFFFFFu);
    // A capsule between the centres of its two end spheres.
    static std::vector<Collider*> overlapCapsule(Vec3 point0, Vec3 point1, float radius,
                                                 uint32_t mask = 0xFFFFFFFFu);

    // Whether a and b, placed at the given poses of their transforms, overlap; if so the direction and
    // distance that move a out of b.
    static bool computePenetration(const Collider& a, Vec3 positionA, Quat rotationA, const Collider& b,
                                   Vec3 positionB, Quat rotationB, Vec3& direction, float& distance);

    // The project's 3D layer matrix: pairs of layers it turns off never meet.
    static bool getIgnoreLayerCollision(int a, int b);
    static void ignoreLayerCollision(int a, int b, bool ignore = true);

    // Pushes moved transforms and changed fields to the world now (queries and steps do it too).
    static void syncTransforms();

    // Runs one step now (tests); the fixed-step system calls it each fixed step.
    static void step(float dt);
};

}  // namespace engine
