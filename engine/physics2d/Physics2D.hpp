#pragma once
// 2D physics queries and settings. Queries first pick up transforms moved by code.
// Single-result queries give the nearest hit along the ray, then the lowest z, then the newest collider;
// multi-result overlaps give collider creation order; ray casts with all hits are sorted by distance.
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/Handle.hpp"
#include "engine/core/Types.hpp"

namespace engine {

class Collider2D;
class Rigidbody2D;
class Transform;

constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
constexpr float kNoDepth = std::numeric_limits<float>::infinity();

struct RaycastHit2D {
    Ref<Collider2D> collider;
    Vec2 point{0, 0};
    Vec2 normal{0, 0};
    Vec2 centroid{0, 0};
    float distance = 0.f;
    float fraction = 0.f;

    explicit operator bool() const { return static_cast<bool>(collider); }
    Rigidbody2D* rigidbody() const;
    Transform* transform() const;
};

struct ContactFilter2D {
    bool useTriggers = true;
    bool useLayerMask = false;
    uint32_t layerMask = kAllLayers;
    bool useDepth = false;
    float minDepth = -kNoDepth;
    float maxDepth = kNoDepth;

    static ContactFilter2D noFilter() { return {}; }
    ContactFilter2D& setLayerMask(uint32_t m) {
        useLayerMask = true;
        layerMask = m;
        return *this;
    }
    ContactFilter2D& setDepth(float lo, float hi) {
        useDepth = true;
        minDepth = lo;
        maxDepth = hi;
        return *this;
    }
    bool accepts(const Collider2D& c) const;
};

class Physics2D {
  public:
    static Vec2 gravity();
    static void setGravity(Vec2 g);
    // Whether queries see triggers by default (on).
    static bool queriesHitTriggers();
    static void setQueriesHitTriggers(bool on);

    static RaycastHit2D raycast(Vec2 origin, Vec2 direction, float distance = kNoDepth,
                                uint32_t layerMask = kAllLayers, float minDepth = -kNoDepth,
                                float maxDepth = kNoDepth);
    static std::vector<RaycastHit2D> raycastAll(Vec2 origin, Vec2 direction, float distance = kNoDepth,
                                                uint32_t layerMask = kAllLayers, float minDepth = -kNoDepth,
                                                float maxDepth = kNoDepth);
    static RaycastHit2D linecast(Vec2 from, Vec2 to, uint32_t layerMask = kAllLayers);

    static Collider2D* overlapPoint(Vec2 p, uint32_t layerMask = kAllLayers, float minDepth = -kNoDepth,
                                    float maxDepth = kNoDepth);
    static std::vector<Collider2D*> overlapPointAll(Vec2 p, uint32_t layerMask = kAllLayers,
                                                    float minDepth = -kNoDepth, float maxDepth = kNoDepth);
    static Collider2D* overlapCircle(Vec2 c, float r, uint32_t layerMask = kAllLayers,
                                     float minDepth = -kNoDepth, float maxDepth = kNoDepth);
    static std::vector<Collider2D*> overlapCircleAll(Vec2 c, float r, uint32_t layerMask = kAllLayers,
                                                     float minDepth = -kNoDepth, float maxDepth = kNoDepth);
    // Box with its centre, size and rotation in degrees.
    static Collider2D* overlapBox(Vec2 c, Vec2 size, float angle, uint32_t layerMask = kAllLayers);
    static std::vector<Collider2D*> overlapBoxAll(Vec2 c, Vec2 size, float angle,
                                                  uint32_t layerMask = kAllLayers);
    static std::vector<Collider2D*> overlapArea(Vec2 a, Vec2 b, uint32_t layerMask = kAllLayers);
    // Every collider overlapping the given one under the filter, in creation order.
    static std::vector<Collider2D*> overlapCollider(const Collider2D& c, const ContactFilter2D& filter);
    static std::vector<Collider2D*> overlapPoint(Vec2 p, const ContactFilter2D& filter);
    static std::vector<Collider2D*> overlapCircle(Vec2 c, float r, const ContactFilter2D& filter);

    static bool isTouching(const Collider2D& a, const Collider2D& b);
    static bool isTouchingLayers(const Collider2D& c, uint32_t layerMask = kAllLayers);
    // Whether two layers' colliders interact (the project's 2D matrix).
    static bool getIgnoreLayerCollision(int a, int b);
    static void ignoreLayerCollision(int a, int b, bool ignore = true);

    // Pushes transforms moved by code into bodies and colliders (queries and steps do this themselves).
    static void syncTransforms();
    // One simulation step of dt seconds with callbacks (the fixed-step phase calls this).
    static void simulate(float dt);
    // Number of colliders currently in the simulation.
    static int colliderCount();
    // Colliders in the simulation in creation order, synced to their transforms (for ray casters).
    static const std::vector<Collider2D*>& colliders();
};

}  // namespace engine
