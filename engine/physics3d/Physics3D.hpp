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

    // Runs one step now (tests); the fixed-step system calls it each fixed step.
    static void step(float dt);
};

}  // namespace engine
