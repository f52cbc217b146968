// The 3D world on Bullet: one world, one thread, exactly one Bullet step per fixed step. Each step pushes
// moved transforms (teleporting the bodies below a moved ancestor), steps, writes the poses back and
// raises the contact callbacks in pair creation order.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtx/quaternion.hpp>
#include <map>
#include <memory>
#include <unordered_map>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/PoseWatch.hpp"
#include "engine/core/ProjectSettings.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/physics3d/CharacterController.hpp"
#include "engine/physics3d/Collider.hpp"
#include "engine/physics3d/Physics3D.hpp"
#include "engine/physics3d/PhysicsCallbacks3D.hpp"
#include "engine/physics3d/Rigidbody.hpp"
#include "engine/render/Mesh.hpp"

namespace engine {

namespace {
btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 gv(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Quat gq(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(Quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
float maxAbs(Vec3 s) { return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}); }

std::vector<Collider*>& colliderList() {
    static std::vector<Collider*> c;
    return c;
}
std::vector<Rigidbody*>& bodyList() {
    static std::vector<Rigidbody*> b;
    return b;
}
}  // namespace

// A triangle mesh shape that owns its vertex and index copy.
struct OwnedTriangleMesh {
    Vec3 scale{1};
    std::vector<Vec3> vertices;  // scaled
    std::vector<int> indices;
    btTriangleIndexVertexArray array;
};
struct MeshHolder {
    std::unique_ptr<OwnedTriangleMesh> data;
};
class MeshShape : private MeshHolder, public btBvhTriangleMeshShape {
  public:
    explicit MeshShape(std::unique_ptr<OwnedTriangleMesh> d)
        : MeshHolder{std::move(d)}, btBvhTriangleMeshShape(&data->array, true) {}
    OwnedTriangleMesh& mesh() { return *data; }
    // Refits the tree to moved vertices within lo..hi, which become the shape's bounds (Bullet's own
    // refit would also walk every triangle six times to find them).
    void refitWithin(const btVector3& lo, const btVector3& hi) {
        getOptimizedBvh()->refit(m_meshInterface, lo, hi);
        m_localAabbMin = lo;
        m_localAabbMax = hi;
    }
};

// Whether an object has a callback component, kept while its component list is unchanged.
struct ListenCache {
    const void* data = nullptr;
    size_t size = 0;
    const Component* last = nullptr;
    bool listens = false;
    bool check(const Object& o) {
        const std::vector<Component*>& list = o.components();
        if (list.data() != data || list.size() != size || (size && list.back() != last)) {
            data = list.data();
            size = list.size();
            last = size ? list.back() : nullptr;
            listens = std::any_of(list.begin(), list.end(), [](Component* c) {
                return dynamic_cast<IPhysicsCallbacks3D*>(c) != nullptr;
            });
        }
        return listens;
    }
};

struct Collider::Runtime {
    // What the world last saw (read first for every collider before every query: kept together).
    uint64_t attachEpoch = ~0ull;
    uint64_t key = 0;
    Rigidbody* owner = nullptr;  // resolved nearest ancestor body
    bool keyed = false;
    int layer = -1;
    std::unique_ptr<btCollisionObject> object;  // static colliders only
    std::unique_ptr<btCollisionShape> shape;
    Rigidbody* body = nullptr;  // the body whose compound holds the shape
    int child = -1;
    PoseWatch watch;
    Vec3 scale{1};
    Vec3 relPos{0};  // pose in the owner's space
    Quat relRot{1, 0, 0, 0};
    bool controller = false;
    ListenCache listen;
};

struct Rigidbody::Runtime {
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<Collider*> colliders;  // compound children in order
    PoseWatch watch;
    bool dirty = true;  // the compound or the mass properties need a rebuild
    bool kinematic = false;
    float mass = 1;
    bool useGravity = true;
    uint32_t constraints = 0;
    float drag = -1, angularDrag = -1;
    int layer = -1;
    bool hasMove = false;
    Vec3 movePos{0};
    Quat moveRot{1, 0, 0, 0};
    Vec3 velocityBefore{0};
    ListenCache listen;
    bool single = false;  // one collider at the body's own pose: its shape is the body's, no compound
    bool nested = false;  // below another body: its parent's motion moves it
    uint64_t nestEpoch = ~0ull;
};

class PhysicsWorld3D {
  public:
    static PhysicsWorld3D& get() {
        static PhysicsWorld3D* w = new PhysicsWorld3D();
        return *w;
    }

    PhysicsWorld3D() { makeWorld(); }

    // A fresh Bullet world: its caches and solver state start anew, so a run repeats exactly.
    void makeWorld() {
        if (world_) {
            for (int i = world_->getNumCollisionObjects() - 1; i >= 0; --i)
                world_->removeCollisionObject(world_->getCollisionObjectArray()[i]);
        }
        world_.reset();
        solver_.reset();
        broadphase_.reset();
        dispatcher_.reset();
        dispatcher_ = std::make_unique<btCollisionDispatcher>(&config_);
        broadphase_ = std::make_unique<btDbvtBroadphase>();
        solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
        world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                           solver_.get(), &config_);
        world_->setGravity(bt(gravity_));
        world_->getPairCache()->setOverlapFilterCallback(&filter_);
        // Only moving objects get new bounds each step; sync updates the ones it moves by hand.
        world_->setForceUpdateAllAabbs(false);
    }

    Vec3 gravity() const { return gravity_; }
    void setGravity(Vec3 g) {
        gravity_ = g;
        world_->setGravity(bt(g));
        // Bullet's world gravity skips sleeping bodies: reach and wake each one.
        for (Rigidbody* b : bodyList())
            if (Rigidbody::Runtime* rt = b->rt_; rt && rt->body) {
                if (b->useGravity) rt->body->setGravity(bt(g));
                rt->body->activate(true);
            }
    }

    void removeBody(Rigidbody& b) {
        if (!b.rt_) return;
        if (b.rt_->body) {
            b.velocity_ = gv(b.rt_->body->getLinearVelocity());
            b.angularVelocity_ = gv(b.rt_->body->getAngularVelocity());
            if (b.rt_->body->isInWorld()) world_->removeRigidBody(b.rt_->body.get());
        }
        for (Collider* c : b.rt_->colliders)
            if (c->rt_) c->rt_->body = nullptr, c->rt_->child = -1;
        delete b.rt_;
        b.rt_ = nullptr;
        ++attachEpoch_;
    }

    void removeCollider(Collider& c) {
        if (!c.rt_) return;
        if (c.rt_->object && c.rt_->object->getBroadphaseHandle())
            world_->removeCollisionObject(c.rt_->object.get());
        // The body's compound holds this shape: the body leaves until the next sync rebuilds it.
        if (Rigidbody* b = c.rt_->body) removeBody(*b);
        delete c.rt_;
        c.rt_ = nullptr;
        ++attachEpoch_;
    }

    // Enabling, disabling or destroying a body or collider may change which body a collider joins.
    void attachmentsChanged() { ++attachEpoch_; }

    void reset() {
        pairs_.clear();
        pairOrder_ = 0;
        gravity_ = {0, -9.81f, 0};
        makeWorld();
        // Whatever survives starts anew in the new world.
        for (Collider* c : colliderList()) delete c->rt_, c->rt_ = nullptr;
        for (Rigidbody* b : bodyList()) delete b->rt_, b->rt_ = nullptr;
        ++attachEpoch_;
    }
    // The layer matrix changed: every object is added again so its pairs are filtered anew.
    void refilterAll() { ++filterEpoch_; }

    // Queries pass forQuery: body fields that only the simulation reads (mass, gravity, drag, freezes)
    // wait for the next step while no pose changed.
    void sync(bool forQuery = false);
    void step(float dt);
    std::vector<RaycastHit> raycast(const Ray& ray, float maxDistance, uint32_t mask, bool triggers,
                                    bool all);
    std::vector<Collider*> overlap(btCollisionShape& shape, const btTransform& pose, uint32_t mask);
    bool penetration(const Collider& a, Vec3 pa, Quat ra, const Collider& b, Vec3 pb, Quat rb, Vec3& dir,
                     float& dist);
    // The first blocking hit of the controller's capsule swept from -> to (static and kinematic only).
    bool sweep(CharacterController& cc, Vec3 from, Vec3 to, float& fraction, Vec3& normal, Vec3& point);
    bool probeDown(Vec3 from, float length, float& hitY, Vec3& normal);

  private:
    // Our broadphase filter: the project's 3D layer matrix (carried in the proxies' group and mask), and
    // kinematic objects meet static and kinematic ones (Bullet's default groups never pair them); two
    // static objects never meet.
    struct Filter : btOverlapFilterCallback {
        bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
            if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
                !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
                return false;
            auto* oa = static_cast<btCollisionObject*>(a->m_clientObject);
            auto* ob = static_cast<btCollisionObject*>(b->m_clientObject);
            bool staticA = oa->isStaticObject() && !oa->isKinematicObject();
            bool staticB = ob->isStaticObject() && !ob->isKinematicObject();
            return !(staticA && staticB);
        }
    };

    struct PairState {
        std::pair<uint64_t, uint64_t> key;  // the two colliders' creation numbers, lower first
        Ref<Collider> a, b;
        bool trigger = false;
        uint64_t order = 0;
        bool touching = false;
        Vec3 point{0}, normal{0}, relVel{0};
    };

    std::unique_ptr<btCollisionShape> makeShape(Collider& c, Vec3 scale);
    std::unique_ptr<btCollisionShape> makeMeshShape(MeshCollider& c, Vec3 scale);
    bool refitMesh(MeshCollider& c);
    void syncCollider(Collider& c, bool posesSeen);
    void syncStatic(Collider& c, bool moved, bool reshaped);
    void syncBody(Rigidbody& b, const std::vector<Collider*>* cols, bool posesSeen);
    void rebuildBody(Rigidbody& b, const std::vector<Collider*>& cols);
    void addObject(btCollisionObject& o, int layer);
    void addBody(btRigidBody& b, int layer);
    void applyConstraints(Rigidbody& b);
    void contacts();

    Vec3 gravity_{0, -9.81f, 0};
    btDefaultCollisionConfiguration config_;
    Filter filter_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::vector<PairState> pairs_;  // by key
    std::vector<Ref<Collider>> disableLater_;
    uint64_t pairOrder_ = 0;
    uint64_t attachEpoch_ = 1;
    uint64_t filterEpoch_ = 0, syncedFilterEpoch_ = 0;
    bool anyBodyDirty_ = false;
    // The transform change count at which every watched pose was last seen.
    uint64_t seenTransformChanges_ = ~0ull;
    int nestedBodies_ = 0;
};

std::unique_ptr<btCollisionShape> PhysicsWorld3D::makeShape(Collider& c, Vec3 s) {
    Vec3 as = glm::abs(s);
    if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
        Vec3 h = glm::max(glm::abs(box->size) * as * 0.5f, Vec3(0));
        // A zero axis stays a thin box a ray meets from either side.
        auto shape = std::make_unique<btBoxShape>(bt(glm::max(h, Vec3(1e-4f))));
        shape->setMargin(std::min(0.04f, std::max(1e-4f, std::min({h.x, h.y, h.z}) * 0.5f)));
        return shape;
    }
    if (auto* sp = dynamic_cast<SphereCollider*>(&c))
        return std::make_unique<btSphereShape>(std::fabs(sp->radius) * maxAbs(s));
    if (auto* mc = dynamic_cast<MeshCollider*>(&c)) return makeMeshShape(*mc, s);
    if (auto* cc = dynamic_cast<CharacterController*>(&c)) {
        float r = std::fabs(cc->radius) * maxAbs(s);
        float h = std::max(2 * r, cc->height * as.y);
        return std::make_unique<btCapsuleShape>(r, h - 2 * r);
    }
    if (auto* cap = dynamic_cast<CapsuleCollider*>(&c)) {
        float r = std::fabs(cap->radius) * maxAbs(s);
        int axis = std::clamp(cap->direction, 0, 2);
        float h = std::fabs(cap->height) * as[axis];
        if (h <= 2 * r) return std::make_unique<btSphereShape>(r);
        float mid = h - 2 * r;
        if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, mid);
        if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, mid);
        return std::make_unique<btCapsuleShape>(r, mid);
    }
    return nullptr;
}

std::unique_ptr<btCollisionShape> PhysicsWorld3D::makeMeshShape(MeshCollider& c, Vec3 s) {
    bool dynamicBody = false;
    if (Rigidbody* rb = c.attachedRigidbody()) dynamicBody = !rb->isKinematic;
    auto refuse = [&](const char* why) -> std::unique_ptr<btCollisionShape> {
        log::warning(format("{0}: mesh collider {1}; it is disabled", c.object().path(), why));
        disableLater_.push_back(Ref<Collider>(&c));  // not while the world walks its colliders
        return nullptr;
    };
    size_t n = c.vertices.size();
    bool validIndices = c.triangles.size() % 3 == 0 && std::all_of(c.triangles.begin(), c.triangles.end(),
                                                                   [n](uint32_t i) { return i < n; });
    if (n == 0 || c.triangles.empty() || !validIndices) return refuse("has no triangles");
    if (c.convex || dynamicBody) {
        if (!c.convex)
            log::warning(format("{0}: a non-convex mesh collider on a dynamic body is used as its hull",
                                c.object().path()));
        // A hull needs four points off one plane.
        Vec3 a = c.vertices[0], far = a;
        for (const Vec3& v : c.vertices)
            if (glm::length(v - a) > glm::length(far - a)) far = v;
        Vec3 third = a;
        float best = 0;
        for (const Vec3& v : c.vertices)
            if (float d = glm::length(glm::cross(far - a, v - a)); d > best) best = d, third = v;
        Vec3 normal = glm::cross(far - a, third - a);
        float off = 0;
        for (const Vec3& v : c.vertices) off = std::max(off, std::fabs(glm::dot(normal, v - a)));
        if (best < 1e-8f || off < 1e-8f) return refuse("has fewer than four points off one plane");
        auto hull = std::make_unique<btConvexHullShape>();
        for (const Vec3& v : c.vertices) hull->addPoint(bt(v * s), false);
        hull->recalcLocalAabb();
        return hull;
    }
    auto owned = std::make_unique<OwnedTriangleMesh>();
    owned->scale = s;
    owned->vertices = c.vertices;
    for (Vec3& v : owned->vertices) v *= s;
    owned->indices.assign(c.triangles.begin(), c.triangles.end());
    btIndexedMesh im;
    im.m_numTriangles = static_cast<int>(owned->indices.size() / 3);
    im.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(owned->indices.data());
    im.m_triangleIndexStride = 3 * sizeof(int);
    im.m_numVertices = static_cast<int>(owned->vertices.size());
    im.m_vertexBase = reinterpret_cast<const unsigned char*>(owned->vertices.data());
    im.m_vertexStride = sizeof(Vec3);
    owned->array.addIndexedMesh(im, PHY_INTEGER);
    auto shape = std::make_unique<MeshShape>(std::move(owned));
    return shape;
}

namespace {
// Mixes what shapes a collider, four bytes at a time. It runs for every collider before every query, so
// the words are weighed independently (no chain of dependent multiplies).
struct KeyHash {
    uint64_t s = 0;
    unsigned n = 0;
    KeyHash& word(uint32_t w) {
        static constexpr uint64_t k[8] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                                          0xD6E8FEB86659FD93ull, 0xFF51AFD7ED558CCDull, 0xC4CEB9FE1A85EC53ull,
                                          0x94D049BB133111EBull, 0xBF58476D1CE4E5B9ull};
        s += (static_cast<uint64_t>(w) + 1 + (static_cast<uint64_t>(n) << 32)) * k[n & 7];
        ++n;
        return *this;
    }
    KeyHash& add(float f) {
        uint32_t w;
        std::memcpy(&w, &f, 4);
        return word(w);
    }
    KeyHash& add(Vec3 v) { return add(v.x).add(v.y).add(v.z); }
    KeyHash& add(bool b) { return word(b ? 0x9e3779b9u : 0x7f4a7c15u); }
    KeyHash& add(int i) { return word(static_cast<uint32_t>(i)); }
    KeyHash& add(uint32_t i) { return word(i); }
    KeyHash& add(uint64_t v) { return word(static_cast<uint32_t>(v)).word(static_cast<uint32_t>(v >> 32)); }
};
bool near(Vec3 a, Vec3 b) { return glm::all(glm::lessThanEqual(glm::abs(a - b), Vec3(1e-5f))); }
bool near(Quat a, Quat b) { return std::fabs(std::fabs(glm::dot(a, b)) - 1.f) < 1e-7f; }
uint32_t layerBit(int layer) { return 1u << (static_cast<unsigned>(layer) & 31u); }
}  // namespace

uint64_t Collider::shapeKey() const { return KeyHash().add(isTrigger).add(center).s; }
uint64_t BoxCollider::shapeKey() const { return KeyHash().add(Collider::shapeKey()).add(size).s; }
uint64_t SphereCollider::shapeKey() const { return KeyHash().add(Collider::shapeKey()).add(radius).s; }
uint64_t MeshCollider::shapeKey() const {
    return KeyHash().add(Collider::shapeKey()).add(convex).add(revision_).s;
}
uint64_t CapsuleCollider::shapeKey() const {
    return KeyHash().add(Collider::shapeKey()).add(radius).add(height).add(direction).s;
}
uint64_t CharacterController::shapeKey() const {
    return KeyHash().add(Collider::shapeKey()).add(radius).add(height).s;
}

void PhysicsWorld3D::addObject(btCollisionObject& o, int layer) {
    const auto& m = ProjectSettings::get().collision3D;
    world_->addCollisionObject(&o, static_cast<int>(layerBit(layer)),
                               static_cast<int>(m[static_cast<size_t>(layer & 31)]));
}
void PhysicsWorld3D::addBody(btRigidBody& b, int layer) {
    const auto& m = ProjectSettings::get().collision3D;
    world_->addRigidBody(&b, static_cast<int>(layerBit(layer)),
                         static_cast<int>(m[static_cast<size_t>(layer & 31)]));
}

void PhysicsWorld3D::applyConstraints(Rigidbody& b) {
    btRigidBody* body = b.rt_->body.get();
    uint32_t f = b.constraints;
    btVector3 lin(f & RigidbodyConstraints::FreezePositionX ? 0.f : 1.f,
                  f & RigidbodyConstraints::FreezePositionY ? 0.f : 1.f,
                  f & RigidbodyConstraints::FreezePositionZ ? 0.f : 1.f);
    btVector3 ang(f & RigidbodyConstraints::FreezeRotationX ? 0.f : 1.f,
                  f & RigidbodyConstraints::FreezeRotationY ? 0.f : 1.f,
                  f & RigidbodyConstraints::FreezeRotationZ ? 0.f : 1.f);
    body->setLinearFactor(lin);
    body->setAngularFactor(ang);
    // Frozen axes keep no velocity of their own either.
    body->setLinearVelocity(body->getLinearVelocity() * lin);
    body->setAngularVelocity(body->getAngularVelocity() * ang);
    b.rt_->constraints = f;
}

void PhysicsWorld3D::rebuildBody(Rigidbody& b, const std::vector<Collider*>& cols) {
    if (!b.rt_) b.rt_ = new Rigidbody::Runtime();
    Rigidbody::Runtime& rt = *b.rt_;
    Vec3 vel = b.velocity_, ang = b.angularVelocity_;
    if (rt.body) {
        vel = gv(rt.body->getLinearVelocity());
        ang = gv(rt.body->getAngularVelocity());
        if (rt.body->isInWorld()) world_->removeRigidBody(rt.body.get());
    }
    rt.body.reset();
    rt.compound = std::make_unique<btCompoundShape>();
    rt.colliders.clear();
    const Transform& bt_ = b.transform();
    Quat bodyRot = bt_.rotation();
    Vec3 bodyPos = bt_.position();
    bool allTriggers = !cols.empty();
    for (Collider* c : cols) {
        Collider::Runtime& crt = *c->rt_;
        if (crt.object) {
            if (crt.object->getBroadphaseHandle()) world_->removeCollisionObject(crt.object.get());
            crt.object.reset();
        }
        crt.shape = makeShape(*c, crt.scale);
        crt.body = &b;
        if (!crt.shape) continue;
        crt.child = rt.compound->getNumChildShapes();
        rt.compound->addChildShape(btTransform(bt(crt.relRot), bt(crt.relPos)), crt.shape.get());
        rt.colliders.push_back(c);
        allTriggers = allTriggers && c->isTrigger;
    }
    float mass = b.mass > 0 ? b.mass : 1.f;
    rt.kinematic = b.isKinematic;
    rt.mass = b.mass;
    rt.useGravity = b.useGravity;
    // A compound of one child at the body's pose costs more in every pair test than the child alone.
    const Collider::Runtime* only = rt.colliders.size() == 1 ? rt.colliders[0]->rt_ : nullptr;
    rt.single = only && near(only->relPos, Vec3(0)) && near(only->relRot, Quat(1, 0, 0, 0));
    btCollisionShape* shape = rt.single ? only->shape.get() : rt.compound.get();
    btVector3 inertia(0, 0, 0);
    if (!rt.kinematic && rt.compound->getNumChildShapes() > 0) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(rt.kinematic ? 0.f : mass, nullptr, shape, inertia);
    info.m_startWorldTransform = btTransform(bt(bodyRot), bt(bodyPos));
    float fr = 0, bo = 0;
    for (Collider* c : rt.colliders) fr += c->friction, bo += c->bounciness;
    if (!rt.colliders.empty()) {
        info.m_friction = fr / static_cast<float>(rt.colliders.size());
        info.m_restitution = bo / static_cast<float>(rt.colliders.size());
    }
    info.m_linearDamping = std::clamp(b.drag, 0.f, 1.f);
    info.m_angularDamping = std::clamp(b.angularDrag, 0.f, 1.f);
    rt.drag = b.drag;
    rt.angularDrag = b.angularDrag;
    rt.body = std::make_unique<btRigidBody>(info);
    rt.body->setUserPointer(&b);
    int flags = rt.body->getCollisionFlags();
    if (rt.kinematic) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        rt.body->setActivationState(DISABLE_DEACTIVATION);
    }
    if (allTriggers) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    rt.body->setCollisionFlags(flags);
    rt.layer = b.object().layer();
    if (!rt.colliders.empty() && finite(bodyPos) && finite(bodyRot)) {
        addBody(*rt.body, rt.layer);
        rt.body->setGravity(b.useGravity ? bt(gravity_) : btVector3(0, 0, 0));
        if (!rt.kinematic) {
            rt.body->setLinearVelocity(bt(vel));
            rt.body->setAngularVelocity(bt(ang));
        }
    }
    applyConstraints(b);
    rt.watch.snap(bt_);
    rt.dirty = false;
}

// Same triangles, moved vertices: the mesh's tree is refitted in place (no new shape, no new pairs) and
// the sleeping bodies near the change wake. False when it must be rebuilt.
bool PhysicsWorld3D::refitMesh(MeshCollider& c) {
    Collider::Runtime& rt = *c.rt_;
    auto* shape = dynamic_cast<MeshShape*>(rt.shape.get());
    if (!shape || c.convex) return false;
    OwnedTriangleMesh& m = shape->mesh();
    if (m.scale != rt.scale || m.vertices.size() != c.vertices.size() ||
        m.indices.size() != c.triangles.size() ||
        !std::equal(m.indices.begin(), m.indices.end(), c.triangles.begin(),
                    [](int a, uint32_t b) { return static_cast<uint32_t>(a) == b; }))
        return false;
    constexpr float inf = std::numeric_limits<float>::infinity();
    Vec3 lo(inf), hi(-inf), changedLo(inf), changedHi(-inf);
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        Vec3 v = c.vertices[i] * m.scale;
        if (!finite(v)) return false;
        if (v != m.vertices[i]) {
            changedLo = glm::min(changedLo, glm::min(v, m.vertices[i]));
            changedHi = glm::max(changedHi, glm::max(v, m.vertices[i]));
            m.vertices[i] = v;
        }
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    if (changedLo.x == inf) return true;
    shape->refitWithin(bt(lo), bt(hi));
    if (rt.object && rt.object->getBroadphaseHandle()) {
        world_->updateSingleAabb(rt.object.get());
        // The change's world bounds, a little grown: sleeping bodies there wake.
        btVector3 wlo, whi;
        btBoxShape region(bt((changedHi - changedLo) * 0.5f + Vec3(0.05f)));
        region.getAabb(rt.object->getWorldTransform() *
                           btTransform(btQuaternion::getIdentity(), bt((changedLo + changedHi) * 0.5f)),
                       wlo, whi);
        for (Rigidbody* b : bodyList()) {
            btRigidBody* body = b->rt_ ? b->rt_->body.get() : nullptr;
            if (!body || !body->isInWorld() || body->isActive()) continue;
            btVector3 blo, bhi;
            body->getAabb(blo, bhi);
            if (TestAabbAgainstAabb2(wlo, whi, blo, bhi)) body->activate(true);
        }
    }
    return true;
}

void PhysicsWorld3D::syncStatic(Collider& c, bool moved, bool reshaped) {
    Collider::Runtime& rt = *c.rt_;
    if (!moved && !reshaped && rt.object && rt.object->getBroadphaseHandle() &&
        rt.layer == c.object().layer())
        return;
    Vec3 pos = c.transform().transformPoint(c.center);
    Quat rot = c.transform().rotation();
    if (reshaped && rt.object && dynamic_cast<MeshCollider*>(&c) &&
        static_cast<bool>(rt.object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) ==
            c.isTrigger &&
        refitMesh(static_cast<MeshCollider&>(c)))
        reshaped = false, moved = true;
    if (!rt.object || reshaped) {
        if (rt.object && rt.object->getBroadphaseHandle()) world_->removeCollisionObject(rt.object.get());
        rt.object.reset();
        rt.shape = makeShape(c, rt.scale);
        if (!rt.shape) return;
        rt.object = std::make_unique<btCollisionObject>();
        rt.object->setCollisionShape(rt.shape.get());
        rt.object->setUserPointer(&c);
        rt.object->setFriction(c.friction);
        rt.object->setRestitution(c.bounciness);
        int flags = rt.object->getCollisionFlags();
        if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        // A character's capsule pairs with triggers as a kinematic body does, and blocks nothing.
        if (rt.controller)
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
        rt.object->setCollisionFlags(flags);
        // Static objects count as asleep (as Bullet's static bodies do), so a sleeping body on them is
        // not tested again every step; the character's capsule stays awake for the triggers it enters.
        rt.object->setActivationState(rt.controller ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        moved = true;
    }
    if (!finite(pos) || !finite(rot)) {
        if (rt.object->getBroadphaseHandle()) world_->removeCollisionObject(rt.object.get());
        return;
    }
    if (moved) rt.object->setWorldTransform(btTransform(bt(rot), bt(pos)));
    if (rt.object->getBroadphaseHandle() && rt.layer != c.object().layer())
        world_->removeCollisionObject(rt.object.get());
    rt.layer = c.object().layer();
    if (!rt.object->getBroadphaseHandle())
        addObject(*rt.object, rt.layer);
    else if (moved)
        world_->updateSingleAabb(rt.object.get());
}

// Brings one collider's shape, owner and pose up to date; untouched colliders cost a pose check.
void PhysicsWorld3D::syncCollider(Collider& c, bool posesSeen) {
    if (!c.rt_) {
        c.rt_ = new Collider::Runtime();
        c.rt_->controller = dynamic_cast<CharacterController*>(&c) != nullptr;
    }
    Collider::Runtime& rt = *c.rt_;
    const Transform& t = c.transform();
    bool moved = !rt.watch.valid || (!posesSeen && rt.watch.changed(t));
    if (moved || rt.attachEpoch != attachEpoch_) {
        Rigidbody* owner = nullptr;
        for (const Transform* x = &t; x && !owner; x = x->parent()) {
            Rigidbody* rb = x->object().getComponent<Rigidbody>();
            if (rb && rb->isActiveAndEnabled()) owner = rb;
        }
        if (owner != rt.owner || rt.attachEpoch == ~0ull) {
            // The old body's compound holds this shape: it leaves until it is rebuilt below.
            if (rt.body) removeBody(*rt.body);
            if (owner) {
                if (owner->rt_) owner->rt_->dirty = true;
                if (rt.object) {
                    if (rt.object->getBroadphaseHandle()) world_->removeCollisionObject(rt.object.get());
                    rt.object.reset();
                }
            }
            anyBodyDirty_ = true;
            rt.owner = owner;
            rt.body = nullptr;
            rt.keyed = false;
        }
        rt.attachEpoch = attachEpoch_;
    }
    uint64_t key = c.shapeKey();
    bool reshaped = !rt.keyed || key != rt.key;
    if (moved) {
        Vec3 sc = t.lossyScale();
        if (sc != rt.scale) reshaped = true, rt.scale = sc;
        rt.watch.snap(t);
    }
    rt.key = key;
    rt.keyed = true;
    if (Rigidbody* owner = rt.owner) {
        Rigidbody::Runtime* brt = owner->rt_;
        if (moved || reshaped) {
            // The pose in the body's space: a change rebuilds the compound (a body's own motion does not).
            const Transform& bt_ = owner->transform();
            Quat inv = glm::inverse(bt_.rotation());
            Vec3 lp = inv * (t.transformPoint(c.center) - bt_.position());
            Quat lr = inv * t.rotation();
            if (reshaped || !near(lp, rt.relPos) || !near(lr, rt.relRot)) {
                rt.relPos = lp;
                rt.relRot = lr;
                if (brt) brt->dirty = true;
                anyBodyDirty_ = true;
            }
        }
        return;
    }
    syncStatic(c, moved, reshaped);
}

void PhysicsWorld3D::syncBody(Rigidbody& b, const std::vector<Collider*>* cols, bool posesSeen) {
    Rigidbody::Runtime* rt = b.rt_;
    if (!rt || rt->dirty || rt->kinematic != b.isKinematic || rt->mass != b.mass ||
        rt->useGravity != b.useGravity) {
        static const std::vector<Collider*> none;
        rebuildBody(b, cols ? *cols : none);
        rt = b.rt_;
        rt->hasMove = rt->kinematic && rt->hasMove;
    }
    btRigidBody& body = *rt->body;
    if (rt->constraints != b.constraints) applyConstraints(b);
    if (rt->colliders.empty()) return;
    if (rt->drag != b.drag || rt->angularDrag != b.angularDrag) {
        body.setDamping(std::clamp(b.drag, 0.f, 1.f), std::clamp(b.angularDrag, 0.f, 1.f));
        rt->drag = b.drag;
        rt->angularDrag = b.angularDrag;
    }
    const Transform& t = b.transform();
    bool moved = !rt->watch.valid || (!posesSeen && rt->watch.changed(t));
    if (moved || rt->nestEpoch != attachEpoch_) {
        rt->nested = false;
        for (const Transform* x = t.parent(); x && !rt->nested; x = x->parent())
            if (Rigidbody* above = x->object().getComponent<Rigidbody>();
                above && above->isActiveAndEnabled())
                rt->nested = true;
        rt->nestEpoch = attachEpoch_;
    }
    nestedBodies_ += rt->nested;
    if (body.isInWorld() && b.object().layer() != rt->layer) {
        world_->removeRigidBody(&body);
        moved = true;
    }
    if (!moved && !rt->hasMove && body.isInWorld()) return;
    Vec3 pos = t.position();
    Quat rot = t.rotation();
    rt->watch.snap(t);
    if (!finite(pos) || !finite(rot)) {
        // Non-finite poses leave the simulation until they are finite again.
        if (body.isInWorld()) world_->removeRigidBody(&body);
        return;
    }
    if (!body.isInWorld()) {
        rt->layer = b.object().layer();
        addBody(body, rt->layer);
        body.setGravity(b.useGravity ? bt(gravity_) : btVector3(0, 0, 0));
    }
    if (rt->kinematic) {
        Vec3 p = rt->hasMove ? rt->movePos : pos;
        Quat r = rt->hasMove ? rt->moveRot : rot;
        body.setWorldTransform(btTransform(bt(r), bt(p)));
        rt->hasMove = false;
    } else {
        // Moved by hand (or by a moved ancestor): teleport.
        btTransform tr(bt(rot), bt(pos));
        body.setWorldTransform(tr);
        body.setInterpolationWorldTransform(tr);
        body.activate(true);
    }
    world_->updateSingleAabb(&body);
}

void PhysicsWorld3D::sync(bool forQuery) {
    if (filterEpoch_ != syncedFilterEpoch_) {
        // Re-adding makes the broadphase pair every object anew under the new matrix.
        syncedFilterEpoch_ = filterEpoch_;
        for (Collider* c : colliderList())
            if (c->rt_ && c->rt_->object && c->rt_->object->getBroadphaseHandle()) c->rt_->layer = -1;
        for (Rigidbody* b : bodyList())
            if (b->rt_) b->rt_->layer = -1;
    }
    // Nothing moved since every pose was seen: only fields and new components are checked.
    bool posesSeen = Transform::changeCount() == seenTransformChanges_;
    for (Collider* c : colliderList()) {
        if (!c->isActiveAndEnabled()) {
            if (c->rt_) removeCollider(*c);
            continue;
        }
        // Unmoved, still attached as it was and the same shape: nothing to do.
        if (const Collider::Runtime* rt = c->rt_;
            posesSeen && rt && rt->keyed && rt->attachEpoch == attachEpoch_ && rt->key == c->shapeKey() &&
            (rt->owner ||
             (rt->object && rt->object->getBroadphaseHandle() && rt->layer == c->object().layer())))
            continue;
        syncCollider(*c, posesSeen);
    }
    // The colliders of each body, in creation order: gathered only when some body is rebuilt.
    std::unordered_map<Rigidbody*, std::vector<Collider*>> byBody;
    bool gathered = false;
    nestedBodies_ = 0;
    for (Rigidbody* b : bodyList()) {
        if (!b->isActiveAndEnabled()) {
            removeBody(*b);
            continue;
        }
        const Rigidbody::Runtime* rt = b->rt_;
        if (forQuery && posesSeen && rt && !rt->dirty) {
            nestedBodies_ += rt->nested;
            continue;
        }
        if (rt && !rt->dirty && rt->kinematic == b->isKinematic && rt->mass == b->mass &&
            rt->useGravity == b->useGravity) {
            syncBody(*b, nullptr, posesSeen);
            continue;
        }
        if (!gathered) {
            for (Collider* c : colliderList())
                if (c->rt_ && c->rt_->owner && c->isActiveAndEnabled()) byBody[c->rt_->owner].push_back(c);
            gathered = true;
        }
        syncBody(*b, &byBody[b], posesSeen);
    }
    seenTransformChanges_ = Transform::changeCount();
    anyBodyDirty_ = false;
    std::vector<Ref<Collider>> off;
    off.swap(disableLater_);
    for (const Ref<Collider>& c : off)
        if (Collider* col = c.get()) col->setEnabled(false);
}

void PhysicsWorld3D::step(float dt) {
    sync();
    for (Rigidbody* b : bodyList())
        if (b->rt_ && b->rt_->body && b->rt_->body->isActive())
            b->rt_->velocityBefore = gv(b->rt_->body->getLinearVelocity());
    // Exactly one Bullet step of dt.
    world_->stepSimulation(dt, 0, dt);
    // Poses written back here are seen at once, unless a body lies below another (the parent's motion
    // moves it, which the next sync must see).
    bool allSeen = Transform::changeCount() == seenTransformChanges_ && nestedBodies_ == 0;
    for (Rigidbody* b : bodyList()) {
        Rigidbody::Runtime* rt = b->rt_;
        if (!rt || !rt->body || !rt->body->isInWorld()) continue;
        if (!rt->kinematic && !rt->body->isActive()) {
            rt->velocityBefore = Vec3(0);
            continue;
        }
        const btTransform& t = rt->body->getWorldTransform();
        b->transform().setPosition(gv(t.getOrigin()));
        b->transform().setRotation(gq(t.getRotation()));
        // The world moved these: no teleport or compound rebuild follows.
        rt->watch.snap(b->transform());
        for (Collider* c : rt->colliders)
            if (c->rt_) c->rt_->watch.snap(c->transform());
    }
    if (allSeen) seenTransformChanges_ = Transform::changeCount();
    contacts();
}

namespace {
Collider* colliderOf(const btCollisionObject* o, int child) {
    if (const btRigidBody* rb = btRigidBody::upcast(o)) {
        auto* b = static_cast<Rigidbody*>(rb->getUserPointer());
        if (!b || !b->runtime()) return nullptr;
        const auto& cols = b->runtime()->colliders;
        if (child >= 0 && static_cast<size_t>(child) < cols.size()) return cols[static_cast<size_t>(child)];
        return cols.empty() ? nullptr : cols.front();
    }
    return static_cast<Collider*>(o->getUserPointer());
}

template <class F>
void toCallbacks(Object* o, ListenCache* cache, F&& f) {
    if (!o) return;
    // Most objects listen to nothing: look (remembered per runtime) before copying the list a callback
    // may change.
    ListenCache once;
    if (!(cache ? cache : &once)->check(*o)) return;
    std::vector<Component*> comps = o->components();
    for (Component* c : comps)
        if (auto* cb = dynamic_cast<IPhysicsCallbacks3D*>(c); cb && c->isActiveAndEnabled()) f(*cb);
}
}  // namespace

void PhysicsWorld3D::contacts() {
    std::vector<PairState> now;
    int n = dispatcher_->getNumManifolds();
    now.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        int touching = -1;
        for (int k = 0; k < m->getNumContacts(); ++k)
            if (m->getContactPoint(k).getDistance() <= 0.01f) {
                touching = k;
                break;
            }
        if (touching < 0) continue;
        const btManifoldPoint& pt = m->getContactPoint(touching);
        Collider* a = colliderOf(m->getBody0(), pt.m_index0);
        Collider* b = colliderOf(m->getBody1(), pt.m_index1);
        if (!a || !b || a == b) continue;
        Rigidbody* ba = a->attachedRigidbody();
        Rigidbody* bb = b->attachedRigidbody();
        bool controllerA = a->runtime() && a->runtime()->controller;
        bool controllerB = b->runtime() && b->runtime()->controller;
        bool trigger = a->isTrigger || b->isTrigger;
        if (!trigger && (controllerA || controllerB)) continue;  // only triggers see the capsule
        if (trigger) {
            if (!ba && !bb && !controllerA && !controllerB) continue;
        } else {
            bool dynA = ba && !ba->isKinematic, dynB = bb && !bb->isKinematic;
            if (!dynA && !dynB) continue;
        }
        bool swap = a->sequence() > b->sequence();
        if (swap) std::swap(a, b), std::swap(ba, bb);
        PairState& s = now.emplace_back();
        s.key = {a->sequence(), b->sequence()};
        s.a = a;
        s.b = b;
        s.trigger = trigger;
        s.point = gv(swap ? pt.getPositionWorldOnA() : pt.getPositionWorldOnB());
        s.normal = gv(pt.m_normalWorldOnB) * (swap ? -1.f : 1.f);
        Vec3 va = ba && ba->runtime() ? ba->runtime()->velocityBefore : Vec3(0);
        Vec3 vb = bb && bb->runtime() ? bb->runtime()->velocityBefore : Vec3(0);
        s.relVel = vb - va;
        s.order = ~0ull;
    }
    // One state per pair (a compound's manifolds may repeat one): the first manifold's. The keys are
    // sorted alone, then the states taken in that order.
    std::vector<std::pair<std::pair<uint64_t, uint64_t>, uint32_t>> order(now.size());
    for (size_t i = 0; i < now.size(); ++i) order[i] = {now[i].key, static_cast<uint32_t>(i)};
    std::sort(order.begin(), order.end());
    std::vector<PairState> sorted;
    sorted.reserve(now.size());
    for (size_t i = 0; i < order.size(); ++i)
        if (i == 0 || order[i].first != order[i - 1].first) sorted.push_back(std::move(now[order[i].second]));
    now.swap(sorted);
    struct Event {
        uint64_t order;
        int kind;  // 0 enter, 1 stay, 2 exit
        PairState* s;
    };
    std::vector<Event> events;
    events.reserve(now.size() + pairs_.size());
    // Both lists are sorted by key: one merge finds the stays, enters and exits.
    size_t j = 0;
    for (PairState& s : now) {
        while (j < pairs_.size() && pairs_[j].key < s.key)
            events.push_back({pairs_[j].order, 2, &pairs_[j]}), ++j;
        if (j < pairs_.size() && pairs_[j].key == s.key) {
            s.order = pairs_[j].order;
            events.push_back({s.order, 1, &s});
            ++j;
        } else {
            events.push_back({0, 0, &s});
        }
    }
    for (; j < pairs_.size(); ++j) events.push_back({pairs_[j].order, 2, &pairs_[j]});
    // New pairs are numbered in key order, the same run to run.
    for (Event& e : events)
        if (e.kind == 0) e.s->order = e.order = ++pairOrder_;
    // Events in pair creation order: enters and stays for current pairs, exits for the rest.
    std::sort(events.begin(), events.end(), [](const Event& x, const Event& y) { return x.order < y.order; });
    std::vector<PairState> old = std::move(pairs_);
    pairs_ = std::move(now);
    for (const Event& ev : events) {
        const PairState& s = *ev.s;
        for (int side = 0; side < 2; ++side) {
            Collider* me = (side ? s.b : s.a).get();
            Collider* other = (side ? s.a : s.b).get();
            if (!me) continue;
            // The collider's object, and its body's when that is another.
            std::pair<Object*, ListenCache*> targets[2];
            int count = 0;
            targets[count++] = {&me->object(), me->rt_ ? &me->rt_->listen : nullptr};
            if (Rigidbody* rb = me->attachedRigidbody(); rb && &rb->object() != &me->object())
                targets[count++] = {&rb->object(), rb->rt_ ? &rb->rt_->listen : nullptr};
            for (int t = 0; t < count; ++t) {
                auto [o, cache] = targets[t];
                ListenCache once;
                if (!(cache ? cache : &once)->check(*o)) continue;
                if (s.trigger) {
                    toCallbacks(o, cache, [&](IPhysicsCallbacks3D& cb) {
                        if (ev.kind == 0)
                            cb.onTriggerEnter(other);
                        else if (ev.kind == 1)
                            cb.onTriggerStay(other);
                        else
                            cb.onTriggerExit(other);
                    });
                } else {
                    Collision c;
                    c.collider = other;
                    c.thisCollider = me;
                    c.rigidbody = other ? other->attachedRigidbody() : nullptr;
                    c.relativeVelocity = side ? -s.relVel : s.relVel;
                    c.contactPoint = s.point;
                    c.contactNormal = side ? -s.normal : s.normal;
                    toCallbacks(o, cache, [&](IPhysicsCallbacks3D& cb) {
                        if (ev.kind == 0)
                            cb.onCollisionEnter(c);
                        else if (ev.kind == 1)
                            cb.onCollisionStay(c);
                        else
                            cb.onCollisionExit(c);
                    });
                }
            }
        }
    }
}

namespace {
// Where Bullet has a collider's shape in the world.
btTransform shapePose(const Collider& c) {
    const Collider::Runtime* rt = c.runtime();
    if (rt->object) return rt->object->getWorldTransform();
    const Rigidbody::Runtime* brt = rt->body ? rt->body->runtime() : nullptr;
    if (!brt || !brt->body || rt->child < 0) return btTransform::getIdentity();
    if (brt->single) return brt->body->getWorldTransform();
    return brt->body->getWorldTransform() * brt->compound->getChildTransform(rt->child);
}

// The distance along the ray to triangle t of a mesh collider (its corners given), or a negative value.
float rayTriangle(Vec3 o, Vec3 d, Vec3 a, Vec3 b, Vec3 c) {
    Vec3 e1 = b - a, e2 = c - a, p = glm::cross(d, e2);
    float det = glm::dot(e1, p);
    if (std::fabs(det) < 1e-12f) return -1;
    Vec3 s = o - a;
    float u = glm::dot(s, p) / det;
    Vec3 q = glm::cross(s, e1);
    float v = glm::dot(d, q) / det;
    const float eps = 1e-4f;
    if (u < -eps || v < -eps || u + v > 1 + eps) return -1;
    return glm::dot(e2, q) / det;
}

// Fills the triangle, barycentrics and uv0 of a hit on a mesh collider: Bullet's triangle when it names
// one, else the mesh's triangle the ray meets nearest the hit.
void meshHitDetails(const MeshCollider& m, int known, const Ray& ray, Vec3 dir, RaycastHit& h) {
    if (!m.runtime() || m.triangles.size() < 3) return;
    btTransform pose = shapePose(m);
    Vec3 sc = m.runtime()->scale;
    size_t n = m.vertices.size();
    auto corner = [&](size_t t, int k) {
        uint32_t i = m.triangles[t * 3 + static_cast<size_t>(k)];
        return gv(pose * bt(m.vertices[i < n ? i : 0] * sc));
    };
    size_t count = m.triangles.size() / 3;
    long best = -1;
    if (known >= 0 && static_cast<size_t>(known) < count) {
        best = known;
    } else {
        float bestGap = std::numeric_limits<float>::infinity();
        for (size_t t = 0; t < count; ++t) {
            float d = rayTriangle(ray.origin, dir, corner(t, 0), corner(t, 1), corner(t, 2));
            if (d < 0) continue;
            float gap = std::fabs(d - h.distance);
            if (gap < bestGap) bestGap = gap, best = static_cast<long>(t);
        }
    }
    if (best < 0) return;
    size_t t = static_cast<size_t>(best);
    Vec3 a = corner(t, 0), b = corner(t, 1), c = corner(t, 2);
    Vec3 e1 = b - a, e2 = c - a, p = h.point - a;
    float d11 = glm::dot(e1, e1), d12 = glm::dot(e1, e2), d22 = glm::dot(e2, e2);
    float dp1 = glm::dot(p, e1), dp2 = glm::dot(p, e2), den = d11 * d22 - d12 * d12;
    if (std::fabs(den) < 1e-20f) return;
    float v = (d22 * dp1 - d12 * dp2) / den, w = (d11 * dp2 - d12 * dp1) / den;
    h.triangleIndex = static_cast<int>(t);
    h.barycentricCoordinate = {1 - v - w, v, w};
    if (m.uv0.size() == n) {
        auto uv = [&](int k) { return m.uv0[m.triangles[t * 3 + static_cast<size_t>(k)]]; };
        h.textureCoord = uv(0) * (1 - v - w) + uv(1) * v + uv(2) * w;
    }
}
}  // namespace

std::vector<RaycastHit> PhysicsWorld3D::raycast(const Ray& ray, float maxDistance, uint32_t mask,
                                                bool triggers, bool all) {
    sync(true);
    Vec3 dir = glm::length(ray.direction) > 0 ? glm::normalize(ray.direction) : Vec3(0, 0, 1);
    float len = std::isfinite(maxDistance) ? std::max(0.f, maxDistance) : 1e6f;
    struct Hit {
        RaycastHit h;
        uint64_t seq;
        int triangle;
    };
    struct Hits : btCollisionWorld::RayResultCallback {
        std::vector<Hit> hits;
        uint32_t mask;
        bool triggers;
        float len;
        bool all;
        // Rays filter by their own mask, not by the layer matrix.
        bool needsCollision(btBroadphaseProxy*) const override { return true; }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            const btCollisionWorld::LocalShapeInfo* info = r.m_localShapeInfo;
            // A triangle mesh names its triangle (part >= 0); a compound names its child (part -1).
            bool fromBody = btRigidBody::upcast(r.m_collisionObject) != nullptr;
            int triangle = info && info->m_shapePart >= 0 ? info->m_triangleIndex : -1;
            int child = fromBody && info && info->m_shapePart < 0 ? info->m_triangleIndex : -1;
            Collider* c = colliderOf(r.m_collisionObject, child);
            auto* b = fromBody ? static_cast<Rigidbody*>(r.m_collisionObject->getUserPointer()) : nullptr;
            if (b && b->runtime() && !b->runtime()->single && triangle >= 0) {
                // A mesh inside a compound: Bullet kept the triangle and lost the child.
                c = nullptr;
                for (Collider* col : b && b->runtime() ? b->runtime()->colliders : std::vector<Collider*>{})
                    if (dynamic_cast<MeshCollider*>(col) && !c) c = col;
                triangle = -1;
            }
            if (!c) return m_closestHitFraction;
            if (!((mask >> (c->object().layer() & 31)) & 1u)) return m_closestHitFraction;
            if (c->isTrigger && !triggers) return m_closestHitFraction;
            RaycastHit h;
            h.collider = c;
            h.object = &c->object();
            h.distance = r.m_hitFraction * len;
            btVector3 nrm = normalInWorld
                                ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            h.normal = glm::normalize(gv(nrm));
            hits.push_back({h, c->sequence(), triangle});
            // The nearest hit alone needs nothing farther.
            return all ? m_closestHitFraction : std::min(m_closestHitFraction, r.m_hitFraction + 1e-6f);
        }
    } cb;
    cb.mask = mask;
    cb.triggers = triggers;
    cb.len = len;
    cb.all = all;
    btVector3 from = bt(ray.origin), to = bt(ray.origin + dir * len);
    world_->rayTest(from, to, cb);
    std::stable_sort(cb.hits.begin(), cb.hits.end(), [](const Hit& x, const Hit& y) {
        return x.h.distance != y.h.distance ? x.h.distance < y.h.distance : x.seq < y.seq;
    });
    std::vector<RaycastHit> out;
    for (Hit& hit : cb.hits) {
        RaycastHit& h = hit.h;
        h.point = ray.origin + dir * h.distance;
        if (auto* m = dynamic_cast<MeshCollider*>(h.collider)) meshHitDetails(*m, hit.triangle, ray, dir, h);
        out.push_back(h);
        if (!all) break;
    }
    return out;
}

std::vector<Collider*> PhysicsWorld3D::overlap(btCollisionShape& shape, const btTransform& pose,
                                               uint32_t mask) {
    sync(true);
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(pose);
    struct Cb : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* probe = nullptr;
        std::vector<Collider*> found;
        bool needsCollision(btBroadphaseProxy*) const override { return true; }
        btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* a, int, int ia,
                                 const btCollisionObjectWrapper* b, int, int ib) override {
            bool aIsProbe = a->getCollisionObject() == probe;
            const btCollisionObjectWrapper* other = aIsProbe ? b : a;
            int child = aIsProbe ? ib : ia;
            if (Collider* col = colliderOf(other->getCollisionObject(), child))
                if (std::find(found.begin(), found.end(), col) == found.end()) found.push_back(col);
            return 0;
        }
    } cb;
    cb.probe = &probe;
    world_->contactTest(&probe, cb);
    std::vector<Collider*> out;
    for (Collider* col : cb.found)
        if ((mask >> (col->object().layer() & 31)) & 1u) out.push_back(col);
    std::sort(out.begin(), out.end(), [](Collider* x, Collider* y) { return x->sequence() < y->sequence(); });
    return out;
}

bool PhysicsWorld3D::penetration(const Collider& a, Vec3 pa, Quat ra, const Collider& b, Vec3 pb, Quat rb,
                                 Vec3& dir, float& dist) {
    sync(true);
    dir = Vec3(0);
    dist = 0;
    const Collider::Runtime* rta = a.runtime();
    const Collider::Runtime* rtb = b.runtime();
    if (!rta || !rtb || !rta->shape || !rtb->shape || !finite(pa) || !finite(pb) || !finite(ra) ||
        !finite(rb))
        return false;
    // The shapes sit at each collider's centre, scaled as the world has them.
    auto pose = [](const Collider& c, Vec3 p, Quat r) {
        Quat q = glm::normalize(r);
        return btTransform(bt(q), bt(p + q * (c.center * c.runtime()->scale)));
    };
    btCollisionObject oa, ob;
    oa.setCollisionShape(rta->shape.get());
    ob.setCollisionShape(rtb->shape.get());
    oa.setWorldTransform(pose(a, pa, ra));
    ob.setWorldTransform(pose(b, pb, rb));
    struct Cb : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* first = nullptr;
        float depth = 0;
        btVector3 normal{0, 0, 0};
        btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            if (p.getDistance() < depth) {
                depth = p.getDistance();
                // The normal points from the second object to the first.
                normal = w0->getCollisionObject() == first ? p.m_normalWorldOnB : -p.m_normalWorldOnB;
            }
            return 0;
        }
    } cb;
    cb.first = &oa;
    world_->contactPairTest(&oa, &ob, cb);
    if (cb.depth >= 0 || cb.normal.length2() == 0) return false;
    dir = glm::normalize(gv(cb.normal));
    dist = -cb.depth;
    return true;
}

bool PhysicsWorld3D::sweep(CharacterController& cc, Vec3 from, Vec3 to, float& fraction, Vec3& normal,
                           Vec3& point) {
    if (!cc.runtime() || !cc.runtime()->shape) return false;
    auto* capsule = dynamic_cast<btConvexShape*>(cc.runtime()->shape.get());
    if (!capsule) return false;
    struct Cb : btCollisionWorld::ClosestConvexResultCallback {
        const btCollisionObject* self = nullptr;
        btVector3 dir;
        Cb(const btVector3& a, const btVector3& b)
            : ClosestConvexResultCallback(a, b), dir((b - a).normalized()) {}
        // Surfaces the capsule moves away from or along (already touched within the skin) do not stop it.
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
            btVector3 n = normalInWorld
                              ? r.m_hitNormalLocal
                              : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            if (n.dot(dir) > -1e-3f) return btScalar(1);
            return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
        }
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (o == self || (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE))
                return false;
            return o->isStaticOrKinematicObject();  // dynamic bodies do not block
        }
    } cb(bt(from), bt(to));
    cb.self = cc.runtime()->object.get();
    btQuaternion rot = bt(cc.transform().rotation());
    world_->convexSweepTest(capsule, btTransform(rot, bt(from)), btTransform(rot, bt(to)), cb, 0.f);
    if (!cb.hasHit()) return false;
    fraction = cb.m_closestHitFraction;
    normal = glm::normalize(gv(cb.m_hitNormalWorld));
    point = gv(cb.m_hitPointWorld);
    return true;
}

bool PhysicsWorld3D::probeDown(Vec3 from, float length, float& hitY, Vec3& normal) {
    // Only what blocks the character counts: static and kinematic colliders that are not triggers.
    struct Cb : btCollisionWorld::ClosestRayResultCallback {
        using ClosestRayResultCallback::ClosestRayResultCallback;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            return !(o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) &&
                   o->isStaticOrKinematicObject();
        }
    } cb(bt(from), bt(from - Vec3(0, length, 0)));
    world_->rayTest(bt(from), bt(from - Vec3(0, length, 0)), cb);
    if (!cb.hasHit()) return false;
    hitY = cb.m_hitPointWorld.y();
    normal = glm::normalize(gv(cb.m_hitNormalWorld));
    return true;
}

bool CharacterController::move(Vec3 motion) {
    PhysicsWorld3D& w = PhysicsWorld3D::get();
    w.sync(true);
    Vec3 start = transform().position();
    Vec3 centre = transform().transformPoint(center);
    Vec3 offset = centre - start;
    float r =
        radius * std::max({std::fabs(transform().lossyScale().x), std::fabs(transform().lossyScale().z)});
    float halfHeight = std::max(r, height * std::fabs(transform().lossyScale().y) * 0.5f);
    float walkable = std::cos(glm::radians(std::clamp(slopeLimit, 0.f, 90.f)));
    bool hitAny = false;
    bool stepped = false;
    grounded_ = false;
    Vec3 pos = centre;
    // One swept phase: up to four slides; steep surfaces act as walls.
    auto phase = [&](Vec3 m, bool horizontal) {
        for (int i = 0; i < 4 && glm::length(m) > 1e-6f; ++i) {
            float frac;
            Vec3 n, p;
            if (!w.sweep(*this, pos, pos + m, frac, n, p)) {
                pos += m;
                return;
            }
            hitAny = true;
            float len = glm::length(m);
            float travel = std::max(0.f, frac * len - skinWidth);
            pos += m / len * travel;
            bool floor = n.y >= walkable;
            if (floor && m.y <= 0) grounded_ = true;
            // Landed: no sliding back down a walkable slope, nor off the edge just stepped onto.
            if (!horizontal && (floor || (stepped && n.y > 0))) {
                grounded_ = grounded_ || stepped;
                return;
            }
            Vec3 rest = m * (1 - travel / len);
            if (horizontal && !floor) {
                // A step: a walkable top no higher than the step offset above the feet.
                float foot = pos.y - halfHeight;
                Vec3 dir = glm::normalize(Vec3(m.x, 0, m.z));
                float topY;
                Vec3 topN;
                Vec3 probe = Vec3(p.x, foot + stepOffset + skinWidth + 0.05f, p.z) + dir * 0.02f;
                bool probed = w.probeDown(probe, stepOffset + 0.1f, topY, topN);
                // Step heights count from the ground under the feet (they float a skin width above it).
                float groundY = foot, gy;
                Vec3 gn;
                if (w.probeDown({pos.x, foot + 0.05f, pos.z}, 0.05f + 2 * skinWidth + 0.01f, gy, gn))
                    groundY = gy;
                if (probed && topN.y >= walkable && topY - groundY <= stepOffset + 1e-3f &&
                    topY > foot + 1e-4f) {
                    float lift;
                    Vec3 ln, lp;
                    float up = topY - foot + skinWidth;
                    if (!w.sweep(*this, pos, pos + Vec3(0, up, 0), lift, ln, lp)) {
                        pos.y += up;
                        stepped = true;
                        m = Vec3(rest.x, 0, rest.z);
                        continue;
                    }
                }
            }
            Vec3 slide = rest - n * glm::dot(rest, n);
            if (!floor && slide.y > 0) slide.y = 0;  // no climbing walls or steep slopes
            m = slide;
        }
    };
    Vec3 horizontal(motion.x, 0, motion.z);
    phase(horizontal, true);
    // Down: the vertical part plus a settle onto what is below (slopes and steps down).
    float down = motion.y;
    if (glm::length(horizontal) > 0 && down <= 0) down -= stepOffset;
    if (down != 0) {
        Vec3 before = pos;
        phase({0, down, 0}, false);
        if (!grounded_ && motion.y == 0) pos = before;  // walked off an edge: no snap down
    }
    Vec3 end = pos - offset;
    transform().setPosition(end);
    float dt = Time::deltaTime();
    velocity_ = dt > 0 ? (end - start) / dt : Vec3(0);
    return hitAny;
}

// --- Rigidbody ---

Rigidbody::Rigidbody() { bodyList().push_back(this); }
Rigidbody::~Rigidbody() {
    PhysicsWorld3D::get().removeBody(*this);
    std::erase(bodyList(), this);
}
void Rigidbody::onEnable() { PhysicsWorld3D::get().attachmentsChanged(); }
void Rigidbody::onDisable() { PhysicsWorld3D::get().removeBody(*this); }
void Rigidbody::onDestroy() { PhysicsWorld3D::get().removeBody(*this); }

Vec3 Rigidbody::velocity() const { return rt_ && rt_->body ? gv(rt_->body->getLinearVelocity()) : velocity_; }
void Rigidbody::setVelocity(Vec3 v) {
    velocity_ = v;
    if (rt_ && rt_->body) {
        rt_->body->setLinearVelocity(bt(v) * rt_->body->getLinearFactor());
        rt_->body->activate(true);
    }
}
Vec3 Rigidbody::angularVelocity() const {
    return glm::degrees(rt_ && rt_->body ? gv(rt_->body->getAngularVelocity()) : angularVelocity_);
}
void Rigidbody::setAngularVelocity(Vec3 d) {
    angularVelocity_ = glm::radians(d);
    if (rt_ && rt_->body) {
        rt_->body->setAngularVelocity(bt(angularVelocity_) * rt_->body->getAngularFactor());
        rt_->body->activate(true);
    }
}

namespace {
// Changes act in call order: a body switched and pushed in one frame is rebuilt first.
btRigidBody* liveBody(Rigidbody& b) {
    PhysicsWorld3D::get().sync();
    return b.runtime() && b.runtime()->body ? b.runtime()->body.get() : nullptr;
}
}  // namespace

void Rigidbody::addForce(Vec3 f, ForceMode mode) { addForceAtPosition(f, transform().position(), mode); }

void Rigidbody::addForceAtPosition(Vec3 f, Vec3 p, ForceMode mode) {
    btRigidBody* b = liveBody(*this);
    if (!b || isKinematic) return;
    float m = mass > 0 ? mass : 1.f;
    btVector3 rel = bt(p) - b->getCenterOfMassPosition();
    float dt = Time::fixedDeltaTime();
    switch (mode) {
        case ForceMode::Force:
            b->applyImpulse(bt(f * dt), rel);
            break;
        case ForceMode::Acceleration:
            b->applyImpulse(bt(f * m * dt), rel);
            break;
        case ForceMode::Impulse:
            b->applyImpulse(bt(f), rel);
            break;
        case ForceMode::VelocityChange:
            b->applyImpulse(bt(f * m), rel);
            break;
    }
    b->activate(true);
}

void Rigidbody::addTorque(Vec3 t, ForceMode mode) {
    btRigidBody* b = liveBody(*this);
    if (!b || isKinematic) return;
    float dt = Time::fixedDeltaTime();
    if (mode == ForceMode::Force)
        b->applyTorqueImpulse(bt(t * dt));
    else if (mode == ForceMode::Impulse)
        b->applyTorqueImpulse(bt(t));
    else
        b->setAngularVelocity(b->getAngularVelocity() + bt(mode == ForceMode::Acceleration ? t * dt : t));
    b->activate(true);
}

void Rigidbody::movePosition(Vec3 p) {
    liveBody(*this);
    if (!rt_) return;
    if (!rt_->hasMove) rt_->moveRot = transform().rotation();
    rt_->movePos = p;
    rt_->hasMove = true;
}

void Rigidbody::moveRotation(Quat q) {
    liveBody(*this);
    if (!rt_) return;
    if (!rt_->hasMove) rt_->movePos = transform().position();
    rt_->moveRot = q;
    rt_->hasMove = true;
}

void Rigidbody::sleep() {
    sleepFlag_ = true;
    if (btRigidBody* b = liveBody(*this); b && !isKinematic) {
        b->setActivationState(ISLAND_SLEEPING);
        b->setLinearVelocity(btVector3(0, 0, 0));
        b->setAngularVelocity(btVector3(0, 0, 0));
    }
}
void Rigidbody::wakeUp() {
    sleepFlag_ = false;
    if (btRigidBody* b = liveBody(*this)) b->activate(true);
}
bool Rigidbody::isSleeping() const {
    if (isKinematic || !rt_ || !rt_->body) return sleepFlag_;
    return !rt_->body->isActive();
}

// --- Collider ---

Collider::Collider() = default;
Collider::~Collider() {
    PhysicsWorld3D::get().removeCollider(*this);
    std::erase(colliderList(), this);
}
void Collider::awake() {
    auto& l = colliderList();
    auto it = std::lower_bound(l.begin(), l.end(), this, [](const Collider* a, const Collider* b) {
        return a->sequence() < b->sequence();
    });
    if (it == l.end() || *it != this) l.insert(it, this);
}
void Collider::onEnable() { PhysicsWorld3D::get().attachmentsChanged(); }
void Collider::onDisable() { PhysicsWorld3D::get().removeCollider(*this); }
void Collider::onDestroy() { PhysicsWorld3D::get().removeCollider(*this); }
const std::vector<Collider*>& Collider::all() { return colliderList(); }

Rigidbody* Collider::attachedRigidbody() const {
    if (rt_ && rt_->body) return rt_->body;
    for (const Transform* t = &transform(); t; t = t->parent()) {
        Rigidbody* rb = t->object().getComponent<Rigidbody>();
        if (rb && rb->isActiveAndEnabled()) return rb;
    }
    return nullptr;
}

Bounds3D Collider::bounds() const {
    btVector3 lo, hi;
    if (rt_ && rt_->object) {
        rt_->shape->getAabb(rt_->object->getWorldTransform(), lo, hi);
    } else if (rt_ && rt_->shape) {
        rt_->shape->getAabb(btTransform(bt(transform().rotation()), bt(transform().transformPoint(center))),
                            lo, hi);
    } else {
        return {transform().position(), Vec3(0)};
    }
    return {(gv(lo) + gv(hi)) * 0.5f, gv(hi) - gv(lo)};
}

// --- Physics3D ---

Vec3 Physics3D::gravity() { return PhysicsWorld3D::get().gravity(); }
void Physics3D::setGravity(Vec3 g) { PhysicsWorld3D::get().setGravity(g); }
std::optional<RaycastHit> Physics3D::raycast(const Ray& ray, float maxDistance, uint32_t mask,
                                             bool hitTriggers) {
    auto hits = PhysicsWorld3D::get().raycast(ray, maxDistance, mask, hitTriggers, false);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}
std::vector<RaycastHit> Physics3D::raycastAll(const Ray& ray, float maxDistance, uint32_t mask,
                                              bool hitTriggers) {
    return PhysicsWorld3D::get().raycast(ray, maxDistance, mask, hitTriggers, true);
}
std::vector<Collider*> Physics3D::overlapSphere(Vec3 c, float r, uint32_t mask) {
    btSphereShape sphere(std::isfinite(r) ? std::max(0.f, r) : 0.f);
    return PhysicsWorld3D::get().overlap(sphere, btTransform(btQuaternion::getIdentity(), bt(c)), mask);
}
std::vector<Collider*> Physics3D::overlapBox(Vec3 c, Vec3 half, Quat rot, uint32_t mask) {
    btBoxShape box(bt(glm::max(glm::abs(half), Vec3(1e-4f))));
    return PhysicsWorld3D::get().overlap(box, btTransform(bt(glm::normalize(rot)), bt(c)), mask);
}
std::vector<Collider*> Physics3D::overlapCapsule(Vec3 p0, Vec3 p1, float r, uint32_t mask) {
    r = std::isfinite(r) ? std::max(0.f, r) : 0.f;
    Vec3 axis = p1 - p0;
    float len = glm::length(axis);
    // Bullet's capsule runs along y: turn y onto the axis.
    Quat q = len > 1e-6f ? glm::rotation(Vec3(0, 1, 0), axis / len) : Quat(1, 0, 0, 0);
    btCapsuleShape capsule(r, len);
    return PhysicsWorld3D::get().overlap(capsule, btTransform(bt(q), bt((p0 + p1) * 0.5f)), mask);
}
bool Physics3D::computePenetration(const Collider& a, Vec3 pa, Quat ra, const Collider& b, Vec3 pb, Quat rb,
                                   Vec3& direction, float& distance) {
    return PhysicsWorld3D::get().penetration(a, pa, ra, b, pb, rb, direction, distance);
}
bool Physics3D::getIgnoreLayerCollision(int a, int b) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return true;
    return !ProjectSettings::get().layersCollide3D(a, b);
}
void Physics3D::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        log::error(format("Physics3D.ignoreLayerCollision: layer out of range ({0}, {1})", a, b));
        return;
    }
    ProjectSettings::get().setCollision3D(a, b, !ignore);
    PhysicsWorld3D::get().refilterAll();
}
void Physics3D::syncTransforms() { PhysicsWorld3D::get().sync(); }
void Physics3D::step(float dt) { PhysicsWorld3D::get().step(dt); }

ENGINE_COMPONENT(Rigidbody, "Rigidbody") {
    t.field("mass", &Rigidbody::mass);
    t.field("useGravity", &Rigidbody::useGravity);
    t.field("isKinematic", &Rigidbody::isKinematic);
    t.field("drag", &Rigidbody::drag);
    t.field("angularDrag", &Rigidbody::angularDrag);
    t.field("constraints", &Rigidbody::constraints);
}

ENGINE_COMPONENT(Collider, "Collider") {
    t.field("isTrigger", &Collider::isTrigger);
    t.field("center", &Collider::center);
    t.field("friction", &Collider::friction);
    t.field("bounciness", &Collider::bounciness);
}

ENGINE_COMPONENT(BoxCollider, "BoxCollider") {
    t.base<Collider>();
    t.field("size", &BoxCollider::size);
}

ENGINE_COMPONENT(SphereCollider, "SphereCollider") {
    t.base<Collider>();
    t.field("radius", &SphereCollider::radius);
}

void MeshCollider::setMesh(const Mesh& mesh) {
    vertices = mesh.vertices;
    uv0 = mesh.uv;
    triangles.clear();
    for (int s = 0; s < mesh.subMeshCount(); ++s)
        triangles.insert(triangles.end(), mesh.submesh(s).begin(), mesh.submesh(s).end());
    rebuild();
}

ENGINE_COMPONENT(MeshCollider, "MeshCollider") {
    t.base<Collider>();
    t.field("convex", &MeshCollider::convex);
}

ENGINE_COMPONENT(CharacterController, "CharacterController") {
    t.base<Collider>();
    t.field("radius", &CharacterController::radius);
    t.field("height", &CharacterController::height);
    t.field("skinWidth", &CharacterController::skinWidth);
    t.field("stepOffset", &CharacterController::stepOffset);
    t.field("slopeLimit", &CharacterController::slopeLimit);
}

ENGINE_COMPONENT(CapsuleCollider, "CapsuleCollider") {
    t.base<Collider>();
    t.field("radius", &CapsuleCollider::radius);
    t.field("height", &CapsuleCollider::height);
    t.field("direction", &CapsuleCollider::direction);
}

namespace {
const bool g_physics3dRegistered = [] {
    World::get().addSystem(Phase::FixedStep, 5, "physics3d.step",
                           [] { Physics3D::step(Time::fixedDeltaTime()); });
    registerStaticReset([] { PhysicsWorld3D::get().reset(); });
    return true;
}();
}  // namespace

}  // namespace engine
