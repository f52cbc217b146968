// The 3D world on Bullet: one world, one thread, exactly one Bullet step per fixed step. Each step pushes
// moved transforms (teleporting the bodies below a moved ancestor), steps, writes the poses back and
// raises the contact callbacks in pair creation order.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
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
    std::vector<Vec3> vertices;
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
};

struct Collider::Runtime {
    uint64_t signature = 0;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // static colliders only
    Rigidbody* body = nullptr;
    int child = -1;
};

struct Rigidbody::Runtime {
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<Collider*> colliders;  // compound children in order
    uint64_t signature = 0;
    Vec3 lastPos{0};
    Quat lastRot{1, 0, 0, 0};
    bool kinematic = false;
    bool hasMove = false;
    Vec3 movePos{0};
    Quat moveRot{1, 0, 0, 0};
    Vec3 velocityBefore{0};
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
            world_->removeRigidBody(b.rt_->body.get());
        }
        for (Collider* c : b.rt_->colliders)
            if (c->rt_) c->rt_->body = nullptr, c->rt_->child = -1;
        delete b.rt_;
        b.rt_ = nullptr;
    }

    void removeCollider(Collider& c) {
        if (!c.rt_) return;
        if (c.rt_->object) world_->removeCollisionObject(c.rt_->object.get());
        // The body's compound holds this shape: the body leaves until the next sync rebuilds it.
        if (Rigidbody* b = c.rt_->body) removeBody(*b);
        delete c.rt_;
        c.rt_ = nullptr;
    }

    void reset() {
        pairs_.clear();
        pairOrder_ = 0;
        gravity_ = {0, -9.81f, 0};
        makeWorld();
    }
    void sync();
    void step(float dt);
    std::vector<RaycastHit> raycast(const Ray& ray, float maxDistance, uint32_t mask, bool triggers,
                                    bool all);
    std::vector<Collider*> overlapSphere(Vec3 c, float r, uint32_t mask);
    // The first blocking hit of the controller's capsule swept from -> to (static and kinematic only).
    bool sweep(CharacterController& cc, Vec3 from, Vec3 to, float& fraction, Vec3& normal, Vec3& point);
    bool probeDown(Vec3 from, float length, float& hitY, Vec3& normal);

  private:
    struct Filter : btOverlapFilterCallback {
        bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
            auto* oa = static_cast<btCollisionObject*>(a->m_clientObject);
            auto* ob = static_cast<btCollisionObject*>(b->m_clientObject);
            bool triggerA = oa->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE;
            bool triggerB = ob->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE;
            // Kinematic objects pair with static and kinematic ones where a trigger is involved.
            if (oa->isStaticOrKinematicObject() && ob->isStaticOrKinematicObject())
                return (triggerA || triggerB) && !(oa->isStaticObject() && ob->isStaticObject() &&
                                                   !oa->isKinematicObject() && !ob->isKinematicObject());
            return true;
        }
    };

    struct PairState {
        Ref<Collider> a, b;
        bool trigger = false;
        uint64_t order = 0;
        bool touching = false;
        Vec3 point{0}, normal{0}, relVel{0};
    };

    std::unique_ptr<btCollisionShape> makeShape(Collider& c, Vec3 scale);
    std::unique_ptr<btCollisionShape> makeMeshShape(MeshCollider& c, Vec3 scale);
    uint64_t signatureOf(Collider& c, const Transform* bodyT);
    void rebuildBody(Rigidbody& b, std::vector<Collider*> cols);
    void contacts();

    Vec3 gravity_{0, -9.81f, 0};
    btDefaultCollisionConfiguration config_;
    Filter filter_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::map<std::pair<uint64_t, uint64_t>, PairState> pairs_;
    std::vector<Ref<Collider>> disableLater_;
    uint64_t pairOrder_ = 0;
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
        return std::make_unique<btSphereShape>(std::max(0.f, sp->radius) * maxAbs(s));
    if (auto* mc = dynamic_cast<MeshCollider*>(&c)) return makeMeshShape(*mc, s);
    if (auto* cc = dynamic_cast<CharacterController*>(&c)) {
        float r = std::max(0.f, cc->radius) * maxAbs(s);
        float h = std::max(2 * r, cc->height * as.y);
        return std::make_unique<btCapsuleShape>(r, h - 2 * r);
    }
    if (auto* cap = dynamic_cast<CapsuleCollider*>(&c)) {
        float r = std::max(0.f, cap->radius) * maxAbs(s);
        int axis = std::clamp(cap->direction, 0, 2);
        float h = std::max(0.f, cap->height) * as[axis];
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

uint64_t PhysicsWorld3D::signatureOf(Collider& c, const Transform* bodyT) {
    // FNV-1a over what shapes the collider: a change rebuilds it.
    uint64_t s = 1469598103934665603ull;
    auto add = [&](const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) s = (s ^ b[i]) * 1099511628211ull;
    };
    Vec3 sc = c.transform().lossyScale();
    add(&c, sizeof(void*));
    add(&sc, sizeof sc);
    add(&c.center, sizeof c.center);
    add(&c.isTrigger, 1);
    if (auto* box = dynamic_cast<BoxCollider*>(&c)) add(&box->size, sizeof box->size);
    if (auto* sp = dynamic_cast<SphereCollider*>(&c)) add(&sp->radius, sizeof sp->radius);
    if (auto* mc = dynamic_cast<MeshCollider*>(&c)) {
        uint32_t r = mc->revision();
        add(&r, 4);
        add(&mc->convex, 1);
    }
    if (auto* cap = dynamic_cast<CapsuleCollider*>(&c)) {
        add(&cap->radius, 4);
        add(&cap->height, 4);
        add(&cap->direction, 4);
    }
    if (bodyT && &c.transform() != bodyT) {
        Mat4 rel = bodyT->worldToLocalMatrix() * c.transform().localToWorldMatrix();
        add(&rel, sizeof rel);
    }
    return s;
}

void PhysicsWorld3D::rebuildBody(Rigidbody& b, std::vector<Collider*> cols) {
    if (!b.rt_) b.rt_ = new Rigidbody::Runtime();
    Rigidbody::Runtime& rt = *b.rt_;
    Vec3 vel = b.velocity_, ang = b.angularVelocity_;
    if (rt.body) {
        vel = gv(rt.body->getLinearVelocity());
        ang = gv(rt.body->getAngularVelocity());
        world_->removeRigidBody(rt.body.get());
    }
    rt.body.reset();
    rt.compound = std::make_unique<btCompoundShape>();
    rt.colliders.clear();
    const Transform& bt_ = b.transform();
    Quat bodyRot = bt_.rotation();
    Vec3 bodyPos = bt_.position();
    bool allTriggers = !cols.empty();
    for (Collider* c : cols) {
        if (!c->rt_) c->rt_ = new Collider::Runtime();
        if (c->rt_->object) world_->removeCollisionObject(c->rt_->object.get()), c->rt_->object.reset();
        c->rt_->shape = makeShape(*c, c->transform().lossyScale());
        c->rt_->body = &b;
        if (!c->rt_->shape) continue;
        Vec3 worldCenter = c->transform().transformPoint(c->center);
        Vec3 lp = glm::inverse(bodyRot) * (worldCenter - bodyPos);
        Quat lr = glm::inverse(bodyRot) * c->transform().rotation();
        c->rt_->child = rt.compound->getNumChildShapes();
        rt.compound->addChildShape(btTransform(bt(lr), bt(lp)), c->rt_->shape.get());
        rt.colliders.push_back(c);
        allTriggers = allTriggers && c->isTrigger;
    }
    float mass = b.mass > 0 ? b.mass : 1.f;
    rt.kinematic = b.isKinematic;
    btVector3 inertia(0, 0, 0);
    if (!rt.kinematic && rt.compound->getNumChildShapes() > 0)
        rt.compound->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(rt.kinematic ? 0.f : mass, nullptr, rt.compound.get(),
                                                  inertia);
    info.m_startWorldTransform = btTransform(bt(bodyRot), bt(bodyPos));
    float fr = 0, bo = 0;
    for (Collider* c : rt.colliders) fr += c->friction, bo += c->bounciness;
    if (!rt.colliders.empty()) {
        info.m_friction = fr / static_cast<float>(rt.colliders.size());
        info.m_restitution = bo / static_cast<float>(rt.colliders.size());
    }
    info.m_linearDamping = std::clamp(b.drag, 0.f, 1.f);
    info.m_angularDamping = std::clamp(b.angularDrag, 0.f, 1.f);
    rt.body = std::make_unique<btRigidBody>(info);
    rt.body->setUserPointer(&b);
    int flags = rt.body->getCollisionFlags();
    if (rt.kinematic) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        rt.body->setActivationState(DISABLE_DEACTIVATION);
    }
    if (allTriggers) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    rt.body->setCollisionFlags(flags);
    if (!rt.colliders.empty()) {
        world_->addRigidBody(rt.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        if (!b.useGravity)
            rt.body->setGravity(btVector3(0, 0, 0));
        else
            rt.body->setGravity(bt(gravity_));
        if (!rt.kinematic) {
            rt.body->setLinearVelocity(bt(vel));
            rt.body->setAngularVelocity(bt(ang));
        }
    }
    rt.lastPos = bodyPos;
    rt.lastRot = bodyRot;
}

void PhysicsWorld3D::sync() {
    // Which body each enabled collider joins: its nearest ancestor's (itself included).
    std::unordered_map<Rigidbody*, std::vector<Collider*>> byBody;
    for (Collider* c : colliderList()) {
        if (!c->isActiveAndEnabled()) {
            if (c->rt_) removeCollider(*c);
            continue;
        }
        Rigidbody* body = nullptr;
        for (Transform* t = &c->transform(); t && !body; t = t->parent()) {
            Rigidbody* rb = t->object().getComponent<Rigidbody>();
            if (rb && rb->isActiveAndEnabled()) body = rb;
        }
        if (body) {
            byBody[body].push_back(c);
            continue;
        }
        // Static: its own collision object, following its transform.
        if (!c->rt_) c->rt_ = new Collider::Runtime();
        Collider::Runtime& rt = *c->rt_;
        if (rt.body) {
            if (rt.body->rt_) rt.body->rt_->signature = 0;
            rt.body = nullptr;
        }
        Vec3 pos = c->transform().transformPoint(c->center);
        Quat rot = c->transform().rotation();
        uint64_t sig = signatureOf(*c, nullptr);
        if (!rt.object || rt.signature != sig) {
            if (rt.object) world_->removeCollisionObject(rt.object.get());
            rt.shape = makeShape(*c, c->transform().lossyScale());
            rt.object.reset();
            if (!rt.shape) continue;
            rt.object = std::make_unique<btCollisionObject>();
            rt.object->setCollisionShape(rt.shape.get());
            rt.object->setUserPointer(nullptr);
            rt.signature = sig;
            rt.object->setFriction(c->friction);
            rt.object->setRestitution(c->bounciness);
            if (c->isTrigger)
                rt.object->setCollisionFlags(rt.object->getCollisionFlags() |
                                             btCollisionObject::CF_NO_CONTACT_RESPONSE);
            // A character's capsule pairs with triggers as a kinematic body does, and blocks nothing.
            if (dynamic_cast<CharacterController*>(c))
                rt.object->setCollisionFlags(rt.object->getCollisionFlags() |
                                             btCollisionObject::CF_KINEMATIC_OBJECT |
                                             btCollisionObject::CF_NO_CONTACT_RESPONSE);
            rt.object->setWorldTransform(btTransform(bt(rot), bt(pos)));
            world_->addCollisionObject(rt.object.get(), btBroadphaseProxy::StaticFilter,
                                       btBroadphaseProxy::AllFilter);
        } else if (finite(pos) && finite(rot)) {
            rt.object->setWorldTransform(btTransform(bt(rot), bt(pos)));
            if (!rt.object->getBroadphaseHandle())
                world_->addCollisionObject(rt.object.get(), btBroadphaseProxy::StaticFilter,
                                           btBroadphaseProxy::AllFilter);
        }
        rt.object->setUserPointer(c);
    }
    for (Rigidbody* b : bodyList()) {
        if (!b->isActiveAndEnabled()) {
            removeBody(*b);
            continue;
        }
        auto it = byBody.find(b);
        std::vector<Collider*> cols = it != byBody.end() ? it->second : std::vector<Collider*>{};
        uint64_t sig = 1469598103934665603ull;
        auto mixIn = [&sig](uint64_t v) { sig = (sig ^ v) * 1099511628211ull; };
        for (Collider* c : cols) mixIn(signatureOf(*c, &b->transform()));
        mixIn(b->isKinematic ? 2 : 3);
        uint32_t massBits;
        std::memcpy(&massBits, &b->mass, 4);
        mixIn(massBits);
        mixIn(b->useGravity ? 5 : 7);
        if (!b->rt_ || b->rt_->signature != sig) {
            rebuildBody(*b, cols);
            b->rt_->signature = sig;
        }
        Rigidbody::Runtime& rt = *b->rt_;
        Vec3 pos = b->transform().position();
        Quat rot = b->transform().rotation();
        if (!finite(pos) || !finite(rot)) {
            // Non-finite poses leave the simulation until they are finite again.
            if (rt.body->isInWorld()) world_->removeRigidBody(rt.body.get());
            continue;
        }
        if (!rt.body->isInWorld() && !rt.colliders.empty())
            world_->addRigidBody(rt.body.get(), btBroadphaseProxy::DefaultFilter,
                                 btBroadphaseProxy::AllFilter);
        if (rt.kinematic) {
            Vec3 p = rt.hasMove ? rt.movePos : pos;
            Quat r = rt.hasMove ? rt.moveRot : rot;
            rt.body->setWorldTransform(btTransform(bt(r), bt(p)));
            rt.hasMove = false;
        } else if (pos != rt.lastPos || rot != rt.lastRot) {
            // Moved by hand (or by a moved ancestor): teleport.
            btTransform t(bt(rot), bt(pos));
            rt.body->setWorldTransform(t);
            rt.body->setInterpolationWorldTransform(t);
            rt.body->activate(true);
        }
        rt.lastPos = pos;
        rt.lastRot = rot;
    }
    std::vector<Ref<Collider>> off;
    off.swap(disableLater_);
    for (const Ref<Collider>& c : off)
        if (Collider* col = c.get()) col->setEnabled(false);
}

void PhysicsWorld3D::step(float dt) {
    sync();
    for (Rigidbody* b : bodyList())
        if (b->rt_ && b->rt_->body) b->rt_->velocityBefore = gv(b->rt_->body->getLinearVelocity());
    // Exactly one Bullet step of dt.
    world_->stepSimulation(dt, 0, dt);
    for (Rigidbody* b : bodyList()) {
        Rigidbody::Runtime* rt = b->rt_;
        if (!rt || !rt->body || !rt->body->isInWorld()) continue;
        const btTransform& t = rt->body->getWorldTransform();
        if (rt->kinematic) {
            b->transform().setPosition(gv(t.getOrigin()));
            b->transform().setRotation(gq(t.getRotation()));
        } else if (rt->body->isActive()) {
            b->transform().setPosition(gv(t.getOrigin()));
            b->transform().setRotation(gq(t.getRotation()));
        }
        rt->lastPos = b->transform().position();
        rt->lastRot = b->transform().rotation();
    }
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
void toCallbacks(Object* o, F&& f) {
    if (!o) return;
    std::vector<Component*> comps = o->components();
    for (Component* c : comps)
        if (auto* cb = dynamic_cast<IPhysicsCallbacks3D*>(c); cb && c->isActiveAndEnabled()) f(*cb);
}
}  // namespace

void PhysicsWorld3D::contacts() {
    std::map<std::pair<uint64_t, uint64_t>, PairState> now;
    int n = dispatcher_->getNumManifolds();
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
        bool controllerA = dynamic_cast<CharacterController*>(a) != nullptr;
        bool controllerB = dynamic_cast<CharacterController*>(b) != nullptr;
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
        auto key = std::make_pair(a->sequence(), b->sequence());
        PairState s;
        s.a = a;
        s.b = b;
        s.trigger = trigger;
        s.point = gv(swap ? pt.getPositionWorldOnA() : pt.getPositionWorldOnB());
        s.normal = gv(pt.m_normalWorldOnB) * (swap ? -1.f : 1.f);
        Vec3 va = ba && ba->runtime() ? ba->runtime()->velocityBefore : Vec3(0);
        Vec3 vb = bb && bb->runtime() ? bb->runtime()->velocityBefore : Vec3(0);
        s.relVel = vb - va;
        auto old = pairs_.find(key);
        s.order = old != pairs_.end() ? old->second.order : ++pairOrder_;
        now[key] = s;
    }
    // Events in pair creation order: enters and stays for current pairs, exits for the rest.
    struct Event {
        uint64_t order;
        int kind;  // 0 enter, 1 stay, 2 exit
        PairState s;
    };
    std::vector<Event> events;
    for (auto& [k, s] : now) events.push_back({s.order, pairs_.count(k) ? 1 : 0, s});
    for (auto& [k, s] : pairs_)
        if (!now.count(k)) events.push_back({s.order, 2, s});
    std::sort(events.begin(), events.end(), [](const Event& x, const Event& y) { return x.order < y.order; });
    pairs_ = std::move(now);
    for (const Event& e : events) {
        for (int side = 0; side < 2; ++side) {
            Collider* me = (side ? e.s.b : e.s.a).get();
            Collider* other = (side ? e.s.a : e.s.b).get();
            if (!me) continue;
            std::vector<Object*> targets{&me->object()};
            if (Rigidbody* rb = me->attachedRigidbody(); rb && &rb->object() != &me->object())
                targets.push_back(&rb->object());
            for (Object* o : targets) {
                if (e.s.trigger) {
                    toCallbacks(o, [&](IPhysicsCallbacks3D& cb) {
                        if (e.kind == 0)
                            cb.onTriggerEnter(other);
                        else if (e.kind == 1)
                            cb.onTriggerStay(other);
                        else
                            cb.onTriggerExit(other);
                    });
                } else {
                    Collision c;
                    c.collider = other;
                    c.thisCollider = me;
                    c.rigidbody = other ? other->attachedRigidbody() : nullptr;
                    c.relativeVelocity = side ? -e.s.relVel : e.s.relVel;
                    c.contactPoint = e.s.point;
                    c.contactNormal = side ? -e.s.normal : e.s.normal;
                    toCallbacks(o, [&](IPhysicsCallbacks3D& cb) {
                        if (e.kind == 0)
                            cb.onCollisionEnter(c);
                        else if (e.kind == 1)
                            cb.onCollisionStay(c);
                        else
                            cb.onCollisionExit(c);
                    });
                }
            }
        }
    }
}

std::vector<RaycastHit> PhysicsWorld3D::raycast(const Ray& ray, float maxDistance, uint32_t mask,
                                                bool triggers, bool all) {
    sync();
    Vec3 dir = glm::length(ray.direction) > 0 ? glm::normalize(ray.direction) : Vec3(0, 0, 1);
    float len = std::isfinite(maxDistance) ? std::max(0.f, maxDistance) : 1e6f;
    struct Hits : btCollisionWorld::RayResultCallback {
        std::vector<std::pair<RaycastHit, uint64_t>> hits;
        uint32_t mask;
        bool triggers;
        float len;
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            Collider* c = colliderOf(r.m_collisionObject, child);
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
            hits.push_back({h, c->sequence()});
            return m_closestHitFraction;
        }
    } cb;
    cb.mask = mask;
    cb.triggers = triggers;
    cb.len = len;
    btVector3 from = bt(ray.origin), to = bt(ray.origin + dir * len);
    world_->rayTest(from, to, cb);
    std::stable_sort(cb.hits.begin(), cb.hits.end(), [](const auto& x, const auto& y) {
        return x.first.distance != y.first.distance ? x.first.distance < y.first.distance
                                                    : x.second < y.second;
    });
    std::vector<RaycastHit> out;
    for (auto& [h, seq] : cb.hits) {
        h.point = ray.origin + dir * h.distance;
        out.push_back(h);
        if (!all) break;
    }
    return out;
}

std::vector<Collider*> PhysicsWorld3D::overlapSphere(Vec3 c, float r, uint32_t mask) {
    sync();
    btSphereShape sphere(std::max(0.f, r));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(c)));
    struct Cb : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* probe = nullptr;
        std::vector<Collider*> found;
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
            if (!o->isStaticOrKinematicObject()) return false;  // dynamic bodies do not block
            return ClosestConvexResultCallback::needsCollision(proxy);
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
    btCollisionWorld::ClosestRayResultCallback cb(bt(from), bt(from - Vec3(0, length, 0)));
    world_->rayTest(bt(from), bt(from - Vec3(0, length, 0)), cb);
    if (!cb.hasHit()) return false;
    const btCollisionObject* o = cb.m_collisionObject;
    if ((o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) ||
        !o->isStaticOrKinematicObject())
        return false;
    hitY = cb.m_hitPointWorld.y();
    normal = glm::normalize(gv(cb.m_hitNormalWorld));
    return true;
}

bool CharacterController::move(Vec3 motion) {
    PhysicsWorld3D& w = PhysicsWorld3D::get();
    w.sync();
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
void Rigidbody::onEnable() {}
void Rigidbody::onDisable() { PhysicsWorld3D::get().removeBody(*this); }
void Rigidbody::onDestroy() { PhysicsWorld3D::get().removeBody(*this); }

Vec3 Rigidbody::velocity() const { return rt_ && rt_->body ? gv(rt_->body->getLinearVelocity()) : velocity_; }
void Rigidbody::setVelocity(Vec3 v) {
    velocity_ = v;
    if (rt_ && rt_->body) {
        rt_->body->setLinearVelocity(bt(v));
        rt_->body->activate(true);
    }
}
Vec3 Rigidbody::angularVelocity() const {
    return glm::degrees(rt_ && rt_->body ? gv(rt_->body->getAngularVelocity()) : angularVelocity_);
}
void Rigidbody::setAngularVelocity(Vec3 d) {
    angularVelocity_ = glm::radians(d);
    if (rt_ && rt_->body) {
        rt_->body->setAngularVelocity(bt(angularVelocity_));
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
void Collider::onEnable() {}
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
    return PhysicsWorld3D::get().overlapSphere(c, r, mask);
}
void Physics3D::step(float dt) { PhysicsWorld3D::get().step(dt); }

ENGINE_COMPONENT(Rigidbody, "Rigidbody") {
    t.field("mass", &Rigidbody::mass);
    t.field("useGravity", &Rigidbody::useGravity);
    t.field("isKinematic", &Rigidbody::isKinematic);
    t.field("drag", &Rigidbody::drag);
    t.field("angularDrag", &Rigidbody::angularDrag);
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
