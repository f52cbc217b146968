#pragma once
// Private to engine/physics2d: the Box2D world behind the 2D physics components, their run-time state and
// the helpers the physics sources share. Only physics sources include it (Box2D stays inside the engine).
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/PoseWatch.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/physics2d/Geometry2D.hpp"
#include "engine/physics2d/Joint2D.hpp"
#include "engine/physics2d/Physics2D.hpp"
#include "engine/physics2d/PhysicsCallbacks2D.hpp"
#include "engine/physics2d/Rigidbody2D.hpp"

namespace engine {

namespace physics2d {
constexpr float kDeg = 3.14159265358979f / 180.f;

using engine::PoseWatch;

inline float angleOf(const Transform& t) {
    Vec3 r = t.rotation() * Vec3(1, 0, 0);
    return std::atan2(r.y, r.x);
}

inline Mat4 poseMatrix(Vec2 p, float angle) {
    Mat4 m = glm::translate(Mat4(1.f), Vec3(p, 0.f));
    return glm::rotate(m, angle, Vec3(0, 0, 1));
}

inline bool nearlyEqual(const Mat4& a, const Mat4& b) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (std::fabs(a[c][r] - b[c][r]) > 1e-5f) return false;
    return true;
}

inline Vec2 xy(const Mat4& m, Vec2 p) {
    Vec4 v = m * Vec4(p, 0.f, 1.f);
    return {v.x, v.y};
}

inline void transformShape(const Shape2D& local, const Mat4& m, Shape2D& out) {
    out.kind = local.kind;
    out.center = xy(m, local.center);
    float sx = glm::length(Vec3(m[0])), sy = glm::length(Vec3(m[1]));
    out.radius = local.radius * std::max(sx, sy);
    out.paths = local.paths;
    for (auto& p : out.paths)
        for (auto& v : p) v = xy(m, v);
    out.z = m[3].z;
    out.computeBounds();
}

inline b2Vec2 b2(Vec2 v) { return {v.x, v.y}; }
// In the simulation: active, enabled and not marked for destruction (marked ones leave at once).
inline bool inSim(const Component& c) {
    return c.isActiveAndEnabled() && !c.isMarkedDestroyed() && !c.object().isMarkedDestroyed();
}
inline Vec2 ev(const b2Vec2& v) { return {v.x, v.y}; }
}  // namespace physics2d

struct Collider2D::Runtime {
    size_t index = 0;  // position in the world's collider list
    physics2d::PoseWatch watch;
    bool registered = false;
    uint64_t key = ~0ull;
    bool trigger = false;
    int layer = -1;
    Shape2D local;
    Shape2D world;
    Ref<Rigidbody2D> body;
    uint64_t attachEpoch = ~0ull;
    b2Body* own = nullptr;
    b2Body* fixtureBody = nullptr;
    std::vector<b2Fixture*> fixtures;
    bool fixturesDirty = true;
    Mat4 relative{1.f};
    float friction = -1, bounciness = -1, density = -1;
};

struct Rigidbody2D::Runtime {
    b2Body* body = nullptr;
    physics2d::PoseWatch watch;
    bool registered = false;
    bool massDirty = true;
    RigidbodyType2D type = RigidbodyType2D::Dynamic;
    float mass = -1;
    bool autoMass = false;
    bool freeze = false;
    bool hasMove = false, hasMoveRot = false;
    Vec2 movePos{0, 0};
    float moveRot = 0;
};

struct Joint2D::Runtime {
    b2Joint* joint = nullptr;
    bool registered = false;
    bool dirty = true;
    b2Body* a = nullptr;
    b2Body* b = nullptr;
};

// The bodies a joint connects: a is the joint's own body, b the connected body or the world's ground.
struct JointBodies2D {
    b2World& world;
    b2Body* a;
    b2Body* b;
    b2Body* ground;
};

// The connected anchor in b's space: derived from the own anchor while auto-configured.
b2Vec2 connectedAnchorLocal(const AnchoredJoint2D& j, const JointBodies2D& bodies);

// The fields every anchored joint definition shares.
template <class Def>
void fillAnchored(Def& d, const AnchoredJoint2D& j, const JointBodies2D& bodies) {
    d.bodyA = bodies.a;
    d.bodyB = bodies.b;
    d.localAnchorA = physics2d::b2(j.anchor);
    d.localAnchorB = connectedAnchorLocal(j, bodies);
    d.collideConnected = j.enableCollision;
}

class PhysicsWorld2D : public b2ContactListener, public b2ContactFilter, public b2DestructionListener {
  public:
    static PhysicsWorld2D& get() {
        static PhysicsWorld2D w;
        return w;
    }

    std::unique_ptr<b2World> world;
    b2Body* ground = nullptr;
    std::vector<Collider2D*> colliders;  // creation order
    // World bounds (min x, min y, max x, max y) parallel to colliders, for fast query rejection.
    std::vector<Vec4> boxes;
    void reindex();
    void updateBox(Collider2D& c);
    std::vector<Rigidbody2D*> bodies;
    std::vector<Joint2D*> joints;
    uint64_t attachEpoch = 1;
    bool hitTriggers = true;
    bool inStep = false;
    bool gravityOverride = false;
    Vec2 gravity{0, -9.81f};

    struct Pair {
        Ref<Collider2D> a, b;
        bool trigger = false;
        bool now = false, was = false;
        Vec2 relVel{0, 0}, point{0, 0}, normal{0, 0};
        int contacts = 0;
    };
    std::vector<Pair> pairs;
    std::map<std::pair<uint64_t, uint64_t>, size_t> pairIndex;
    std::map<std::pair<uint64_t, uint64_t>, Vec2> impacts;

    void ensure();

    void resetAll();

    // --- Box2D callbacks ---
    void SayGoodbye(b2Joint* j) override;
    void SayGoodbye(b2Fixture* f) override;
    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override;
    void BeginContact(b2Contact* contact) override;

    static std::pair<uint64_t, uint64_t> pairKey(const Collider2D* a, const Collider2D* b);

    // --- Registration ---
    void add(Collider2D* c);
    void remove(Collider2D* c);
    void clearCollider(Collider2D::Runtime& rt, bool destroyBodies);
    void markMass(b2Body* b);
    void add(Rigidbody2D* b);
    void remove(Rigidbody2D* b);
    void add(Joint2D* j);
    void remove(Joint2D* j);

    // --- Sync ---
    static b2BodyType typeOf(RigidbodyType2D t);

    void syncBody(Rigidbody2D& r);

    void applyMass(Rigidbody2D& r);

    Rigidbody2D* resolveBody(Collider2D& c);

    void destroyFixtures(Collider2D::Runtime& rt);

    void buildFixtures(Collider2D& c, b2Body* body, const Mat4& worldM);

    void syncCollider(Collider2D& c);

    // Brings one collider (and its body) up to date, for accessors called from game code.
    void syncOne(Collider2D& c);

    void sync();

    // --- Joints ---
    void syncJoint(Joint2D& j);

    // --- Step ---
    void step(float dt);

    void refreshWorldShape(Collider2D& c);

    Pair& touch(Collider2D* a, Collider2D* b, bool trigger);

    void collectContacts();

    void collectTriggers();

    static void deliver(Collider2D* self, const std::function<void(IPhysicsCallbacks2D&)>& fn,
                        const char* hook);

    static Collision2D collisionFor(const Pair& p, bool sideA);

    void dispatch();

    bool touchingNow(const Collider2D& a, const Collider2D& b) const;
    bool touchingLayers(const Collider2D& c, uint32_t mask) const;
};

}  // namespace engine
