// The Box2D-backed 2D physics world: bodies, fixtures, joints, transform sync, contacts and queries.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/ProjectSettings.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/physics2d/Geometry2D.hpp"
#include "engine/physics2d/Joint2D.hpp"
#include "engine/physics2d/Physics2D.hpp"
#include "engine/physics2d/PhysicsCallbacks2D.hpp"
#include "engine/physics2d/Rigidbody2D.hpp"

namespace engine {

namespace {
constexpr float kDeg = 3.14159265358979f / 180.f;

// Local poses of a transform and its ancestors, to notice moves made by code. The first levels are kept
// inline: this check runs for every collider before every query.
struct PoseWatch {
    struct E {
        const Transform* t;
        Vec3 p;
        Quat r;
        Vec3 s;
    };
    static constexpr int kInline = 3;
    E near[kInline];
    std::vector<E> far;
    int count = 0;
    bool valid = false;
    const E& at(int i) const { return i < kInline ? near[i] : far[static_cast<size_t>(i - kInline)]; }
    bool changed(const Transform& t) const {
        if (!valid) return true;
        int i = 0;
        for (const Transform* x = &t; x; x = x->parent(), ++i) {
            if (i >= count) return true;
            const E& e = at(i);
            if (e.t != x || e.p != x->localPosition() || e.r != x->localRotation() || e.s != x->localScale())
                return true;
        }
        return i != count;
    }
    void snap(const Transform& t) {
        count = 0;
        far.clear();
        for (const Transform* x = &t; x; x = x->parent(), ++count) {
            E e{x, x->localPosition(), x->localRotation(), x->localScale()};
            if (count < kInline)
                near[count] = e;
            else
                far.push_back(e);
        }
        valid = true;
    }
};

float angleOf(const Transform& t) {
    Vec3 r = t.rotation() * Vec3(1, 0, 0);
    return std::atan2(r.y, r.x);
}

Mat4 poseMatrix(Vec2 p, float angle) {
    Mat4 m = glm::translate(Mat4(1.f), Vec3(p, 0.f));
    return glm::rotate(m, angle, Vec3(0, 0, 1));
}

bool nearlyEqual(const Mat4& a, const Mat4& b) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (std::fabs(a[c][r] - b[c][r]) > 1e-5f) return false;
    return true;
}

Vec2 xy(const Mat4& m, Vec2 p) {
    Vec4 v = m * Vec4(p, 0.f, 1.f);
    return {v.x, v.y};
}

void transformShape(const Shape2D& local, const Mat4& m, Shape2D& out) {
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

b2Vec2 b2(Vec2 v) { return {v.x, v.y}; }
// In the simulation: active, enabled and not marked for destruction (marked ones leave at once).
bool inSim(const Component& c) {
    return c.isActiveAndEnabled() && !c.isMarkedDestroyed() && !c.object().isMarkedDestroyed();
}
Vec2 ev(const b2Vec2& v) { return {v.x, v.y}; }
}  // namespace

struct Collider2D::Runtime {
    size_t index = 0;  // position in the world's collider list
    PoseWatch watch;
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
    PoseWatch watch;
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
    void reindex() {
        boxes.resize(colliders.size());
        for (size_t i = 0; i < colliders.size(); ++i) {
            colliders[i]->runtime()->index = i;
            updateBox(*colliders[i]);
        }
    }
    void updateBox(Collider2D& c) {
        auto& rt = *c.runtime();
        if (rt.registered && rt.index < boxes.size())
            boxes[rt.index] = {rt.world.boundsMin.x, rt.world.boundsMin.y, rt.world.boundsMax.x,
                               rt.world.boundsMax.y};
    }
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

    void ensure() {
        if (world) return;
        world = std::make_unique<b2World>(b2Vec2(0, 0));
        world->SetContactListener(this);
        world->SetContactFilter(this);
        world->SetDestructionListener(this);
        b2BodyDef gd;
        ground = world->CreateBody(&gd);
    }

    void resetAll() {
        for (Collider2D* c : colliders) clearCollider(*c->runtime(), false);
        for (Rigidbody2D* b : bodies) b->runtime()->body = nullptr;
        for (Joint2D* j : joints) j->runtime()->joint = nullptr;
        colliders.clear();
        boxes.clear();
        bodies.clear();
        joints.clear();
        pairs.clear();
        pairIndex.clear();
        impacts.clear();
        ground = nullptr;
        world.reset();
        hitTriggers = true;
        gravityOverride = false;
    }

    // --- Box2D callbacks ---
    void SayGoodbye(b2Joint* j) override {
        for (Joint2D* x : joints)
            if (x->runtime()->joint == j) {
                x->runtime()->joint = nullptr;
                x->runtime()->dirty = true;
            }
    }
    void SayGoodbye(b2Fixture* f) override {
        if (auto* c = reinterpret_cast<Collider2D*>(f->GetUserData().pointer)) {
            auto& fx = c->runtime()->fixtures;
            std::erase(fx, f);
            c->runtime()->fixturesDirty = true;
        }
    }
    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
        auto* a = reinterpret_cast<Collider2D*>(fa->GetUserData().pointer);
        auto* b = reinterpret_cast<Collider2D*>(fb->GetUserData().pointer);
        if (!a || !b) return false;
        if (a->isTrigger || b->isTrigger || !inSim(*a) || !inSim(*b)) return false;
        return ProjectSettings::get().layersCollide2D(a->object().layer(), b->object().layer());
    }
    void BeginContact(b2Contact* contact) override {
        // Velocities here are those before the solver of this step.
        auto* a = reinterpret_cast<Collider2D*>(contact->GetFixtureA()->GetUserData().pointer);
        auto* b = reinterpret_cast<Collider2D*>(contact->GetFixtureB()->GetUserData().pointer);
        if (!a || !b) return;
        b2WorldManifold m;
        contact->GetWorldManifold(&m);
        b2Vec2 p = contact->GetManifold()->pointCount > 0 ? m.points[0]
                                                          : contact->GetFixtureA()->GetBody()->GetPosition();
        b2Vec2 va = contact->GetFixtureA()->GetBody()->GetLinearVelocityFromWorldPoint(p);
        b2Vec2 vb = contact->GetFixtureB()->GetBody()->GetLinearVelocityFromWorldPoint(p);
        auto key = pairKey(a, b);
        if (!impacts.count(key)) impacts[key] = a->sequence() < b->sequence() ? ev(vb - va) : ev(va - vb);
    }

    static std::pair<uint64_t, uint64_t> pairKey(const Collider2D* a, const Collider2D* b) {
        uint64_t x = a->sequence(), y = b->sequence();
        return x < y ? std::make_pair(x, y) : std::make_pair(y, x);
    }

    // --- Registration ---
    void add(Collider2D* c) {
        auto* rt = c->runtime();
        if (rt->registered) return;
        rt->registered = true;
        rt->watch.valid = false;
        rt->key = ~0ull;
        rt->attachEpoch = ~0ull;
        rt->fixturesDirty = true;
        auto it = std::lower_bound(colliders.begin(), colliders.end(), c, [](Collider2D* x, Collider2D* y) {
            return x->sequence() < y->sequence();
        });
        // An empty box until its first sync.
        rt->world = Shape2D{};
        rt->world.boundsMin = {1, 1};
        rt->world.boundsMax = {-1, -1};
        colliders.insert(it, c);
        reindex();
    }
    void remove(Collider2D* c) {
        auto* rt = c->runtime();
        if (!rt->registered) return;
        rt->registered = false;
        clearCollider(*rt, true);
        std::erase(colliders, c);
        reindex();
        // Its pairs end; exits follow in the next callback phase.
    }
    void clearCollider(Collider2D::Runtime& rt, bool destroyBodies) {
        if (destroyBodies && world) {
            if (rt.fixtureBody)
                for (b2Fixture* f : rt.fixtures) rt.fixtureBody->DestroyFixture(f);
            if (rt.own) world->DestroyBody(rt.own);
            if (rt.fixtureBody && rt.fixtureBody != rt.own) markMass(rt.fixtureBody);
        }
        rt.fixtures.clear();
        rt.fixtureBody = nullptr;
        rt.own = nullptr;
        rt.fixturesDirty = true;
        rt.body.reset();
        rt.attachEpoch = ~0ull;
    }
    void markMass(b2Body* b) {
        for (Rigidbody2D* r : bodies)
            if (r->runtime()->body == b) r->runtime()->massDirty = true;
    }
    void add(Rigidbody2D* b) {
        auto* rt = b->runtime();
        if (rt->registered) return;
        rt->registered = true;
        rt->watch.valid = false;
        bodies.push_back(b);
        ++attachEpoch;
    }
    void remove(Rigidbody2D* b) {
        auto* rt = b->runtime();
        if (!rt->registered) return;
        rt->registered = false;
        if (rt->body && world) {
            b->velocity_ = ev(rt->body->GetLinearVelocity());
            b->angularVelocity_ = rt->body->GetAngularVelocity() / kDeg;
            // Its colliders lose their fixtures with the body.
            for (Collider2D* c : colliders)
                if (c->runtime()->fixtureBody == rt->body) {
                    c->runtime()->fixtures.clear();
                    c->runtime()->fixtureBody = nullptr;
                    c->runtime()->fixturesDirty = true;
                }
            world->DestroyBody(rt->body);
        }
        rt->body = nullptr;
        std::erase(bodies, b);
        ++attachEpoch;
    }
    void add(Joint2D* j) {
        if (j->runtime()->registered) return;
        j->runtime()->registered = true;
        j->runtime()->dirty = true;
        joints.push_back(j);
    }
    void remove(Joint2D* j) {
        auto* rt = j->runtime();
        if (!rt->registered) return;
        rt->registered = false;
        if (rt->joint && world) world->DestroyJoint(rt->joint);
        rt->joint = nullptr;
        std::erase(joints, j);
    }

    // --- Sync ---
    static b2BodyType typeOf(RigidbodyType2D t) {
        switch (t) {
            case RigidbodyType2D::Dynamic:
                return b2_dynamicBody;
            case RigidbodyType2D::Kinematic:
                return b2_kinematicBody;
            case RigidbodyType2D::Static:
                return b2_staticBody;
        }
        return b2_dynamicBody;
    }

    void syncBody(Rigidbody2D& r) {
        auto& rt = *r.runtime();
        const Transform& t = r.transform();
        if (!rt.body) {
            b2BodyDef d;
            d.type = typeOf(r.bodyType);
            Vec3 p = t.position();
            d.position = {p.x, p.y};
            d.angle = angleOf(t);
            d.linearVelocity = b2(r.velocity_);
            d.angularVelocity = r.angularVelocity_ * kDeg;
            d.fixedRotation = r.freezeRotation;
            d.gravityScale = r.gravityScale;
            d.linearDamping = r.drag;
            d.angularDamping = r.angularDrag;
            rt.body = world->CreateBody(&d);
            rt.body->GetUserData().pointer = reinterpret_cast<uintptr_t>(&r);
            rt.type = r.bodyType;
            rt.freeze = r.freezeRotation;
            rt.massDirty = true;
            rt.watch.snap(t);
            return;
        }
        if (rt.type != r.bodyType) {
            rt.body->SetType(typeOf(r.bodyType));
            rt.type = r.bodyType;
            rt.massDirty = true;
        }
        if (rt.freeze != r.freezeRotation) {
            rt.body->SetFixedRotation(r.freezeRotation);
            rt.freeze = r.freezeRotation;
            rt.massDirty = true;
        }
        if (rt.body->GetGravityScale() != r.gravityScale) rt.body->SetGravityScale(r.gravityScale);
        if (rt.body->GetLinearDamping() != r.drag) rt.body->SetLinearDamping(r.drag);
        if (rt.body->GetAngularDamping() != r.angularDrag) rt.body->SetAngularDamping(r.angularDrag);
        if (rt.mass != r.mass || rt.autoMass != r.useAutoMass) rt.massDirty = true;
        if (rt.watch.changed(t)) {
            // Moved by code (or an ancestor moved): teleport, keeping velocities.
            Vec3 p = t.position();
            rt.body->SetTransform({p.x, p.y}, angleOf(t));
            rt.watch.snap(t);
        }
    }

    void applyMass(Rigidbody2D& r) {
        auto& rt = *r.runtime();
        if (!rt.body || !rt.massDirty) return;
        rt.massDirty = false;
        rt.mass = r.mass;
        rt.autoMass = r.useAutoMass;
        rt.body->ResetMassData();
        if (rt.body->GetType() != b2_dynamicBody) return;
        b2MassData md;
        rt.body->GetMassData(&md);
        if (!r.useAutoMass && r.mass > 0) {
            float m0 = md.mass;
            float ic = md.I - m0 * b2Dot(md.center, md.center);
            float scale = m0 > 0 ? r.mass / m0 : 1.f;
            ic = m0 > 0 ? ic * scale : r.mass * 0.1f;
            md.mass = r.mass;
            md.I = ic + md.mass * b2Dot(md.center, md.center);
        }
        if (r.comSet_) {
            float ic = md.I - md.mass * b2Dot(md.center, md.center);
            md.center = b2(r.centerOfMass_);
            md.I = ic + md.mass * b2Dot(md.center, md.center);
        }
        if (r.freezeRotation) md.I = 0;
        rt.body->SetMassData(&md);
    }

    Rigidbody2D* resolveBody(Collider2D& c) {
        for (Object* o = &c.object(); o; o = o->parentObject())
            if (auto* r = o->getComponent<Rigidbody2D>())
                if (r->isActiveAndEnabled() && r->runtime()->registered) return r;
        return nullptr;
    }

    void destroyFixtures(Collider2D::Runtime& rt) {
        if (rt.fixtureBody) {
            for (b2Fixture* f : rt.fixtures) rt.fixtureBody->DestroyFixture(f);
            if (rt.fixtureBody != rt.own) markMass(rt.fixtureBody);
        }
        rt.fixtures.clear();
        rt.fixtureBody = nullptr;
    }

    void buildFixtures(Collider2D& c, b2Body* body, const Mat4& worldM) {
        auto& rt = *c.runtime();
        destroyFixtures(rt);
        rt.fixturesDirty = false;
        rt.trigger = c.isTrigger;
        rt.friction = c.sharedMaterial.friction;
        rt.bounciness = c.sharedMaterial.bounciness;
        rt.density = c.density;
        if (c.isTrigger) return;  // triggers are found by the world itself, never by the solver
        Mat4 bodyM = poseMatrix(ev(body->GetPosition()), body->GetAngle());
        rt.relative = glm::inverse(bodyM) * worldM;
        Shape2D s;
        transformShape(rt.local, rt.relative, s);
        b2FixtureDef fd;
        fd.friction = c.sharedMaterial.friction;
        fd.restitution = c.sharedMaterial.bounciness;
        fd.density = c.density;
        fd.userData.pointer = reinterpret_cast<uintptr_t>(&c);
        auto addPoly = [&](const std::vector<Vec2>& pts) {
            if (pts.size() < 3 || pts.size() > static_cast<size_t>(b2_maxPolygonVertices)) return;
            if (std::fabs(geom2d::signedArea(pts)) < 1e-5f) return;
            for (size_t i = 0; i < pts.size(); ++i)
                if (glm::length(pts[i] - pts[(i + 1) % pts.size()]) < 2.f * b2_linearSlop) return;
            std::vector<b2Vec2> v;
            for (auto& p : pts) v.push_back(b2(p));
            b2PolygonShape ps;
            ps.Set(v.data(), static_cast<int32>(v.size()));
            // Box2D falls back to a unit box for shapes it cannot hull; never keep that.
            if (ps.m_count != static_cast<int32>(v.size())) return;
            fd.shape = &ps;
            rt.fixtures.push_back(body->CreateFixture(&fd));
        };
        switch (s.kind) {
            case Shape2D::Kind::Circle: {
                b2CircleShape cs;
                cs.m_p = b2(s.center);
                cs.m_radius = std::max(s.radius, b2_linearSlop);
                fd.shape = &cs;
                rt.fixtures.push_back(body->CreateFixture(&fd));
                break;
            }
            case Shape2D::Kind::Polygons:
                for (auto& path : s.paths) {
                    if (geom2d::isConvex(path) && path.size() <= static_cast<size_t>(b2_maxPolygonVertices)) {
                        addPoly(path);
                    } else {
                        for (auto& tri : geom2d::triangulate(path)) addPoly({tri[0], tri[1], tri[2]});
                    }
                }
                break;
            case Shape2D::Kind::Chain:
                for (auto& path : s.paths)
                    for (size_t i = 0; i + 1 < path.size(); ++i) {
                        if (glm::length(path[i + 1] - path[i]) < b2_linearSlop) continue;
                        b2EdgeShape es;
                        es.SetTwoSided(b2(path[i]), b2(path[i + 1]));
                        fd.shape = &es;
                        rt.fixtures.push_back(body->CreateFixture(&fd));
                    }
                break;
        }
        rt.fixtureBody = body;
        if (body != rt.own) markMass(body);
    }

    void syncCollider(Collider2D& c) {
        auto& rt = *c.runtime();
        const Transform& t = c.transform();
        bool moved = rt.watch.changed(t);
        uint64_t key = c.shapeKey();
        bool reshaped = key != rt.key;
        if (reshaped) {
            c.localShape(rt.local);
            rt.key = key;
            rt.fixturesDirty = true;
        }
        if (rt.attachEpoch != attachEpoch || moved) {
            Rigidbody2D* b = resolveBody(c);
            if (b != rt.body.get() || rt.attachEpoch == ~0ull) {
                rt.body = b;
                rt.fixturesDirty = true;
            }
            rt.attachEpoch = attachEpoch;
        }
        if (c.isTrigger != rt.trigger || c.sharedMaterial.friction != rt.friction ||
            c.sharedMaterial.bounciness != rt.bounciness || c.density != rt.density)
            rt.fixturesDirty = true;
        int layer = c.object().layer();
        if (layer != rt.layer) {
            rt.layer = layer;
            for (b2Fixture* f : rt.fixtures) f->Refilter();
        }
        if (!moved && !rt.fixturesDirty) return;
        Mat4 m = t.localToWorldMatrix();
        transformShape(rt.local, m, rt.world);
        updateBox(c);
        rt.watch.snap(t);

        Rigidbody2D* body = rt.body.get();
        b2Body* target = body ? body->runtime()->body : nullptr;
        if (!target) {
            // Bodiless: a static body of its own at the collider's pose.
            Vec3 p = t.position();
            float a = angleOf(t);
            if (!rt.own) {
                b2BodyDef d;
                d.type = b2_staticBody;
                d.position = {p.x, p.y};
                d.angle = a;
                rt.own = world->CreateBody(&d);
                rt.fixturesDirty = true;
            } else if (moved) {
                rt.own->SetTransform({p.x, p.y}, a);
            }
            target = rt.own;
        } else if (rt.own) {
            destroyFixtures(rt);
            world->DestroyBody(rt.own);
            rt.own = nullptr;
            rt.fixturesDirty = true;
        }
        if (!rt.fixturesDirty && target == rt.fixtureBody) {
            Mat4 rel = glm::inverse(poseMatrix(ev(target->GetPosition()), target->GetAngle())) * m;
            if (nearlyEqual(rel, rt.relative)) return;
        }
        buildFixtures(c, target, m);
    }

    // Brings one collider (and its body) up to date, for accessors called from game code.
    void syncOne(Collider2D& c) {
        if (inStep) return;
        ensure();
        if (Rigidbody2D* b = resolveBody(c)) syncBody(*b);
        syncCollider(c);
    }

    void sync() {
        ensure();
        auto bs = bodies;
        for (Rigidbody2D* b : bs) syncBody(*b);
        for (Collider2D* c : colliders) syncCollider(*c);
        for (Rigidbody2D* b : bs) applyMass(*b);
    }

    // --- Joints ---
    void syncJoint(Joint2D& j) {
        auto& rt = *j.runtime();
        Rigidbody2D* own = j.attachedRigidbody();
        b2Body* a = own && own->runtime()->registered ? own->runtime()->body : nullptr;
        Rigidbody2D* other = j.connectedBody.get();
        b2Body* b = other && other->isActiveAndEnabled() && other->runtime()->registered
                        ? other->runtime()->body
                        : ground;
        if (!a || !b || a == b) {
            if (rt.joint) world->DestroyJoint(rt.joint);
            rt.joint = nullptr;
            return;
        }
        if (rt.joint && (rt.dirty || rt.a != a || rt.b != b)) {
            world->DestroyJoint(rt.joint);
            rt.joint = nullptr;
        }
        if (!rt.joint) {
            rt.joint = build(j, a, b);
            rt.a = a;
            rt.b = b;
            rt.dirty = false;
        }
        if (!rt.joint) return;
        // Motor and target values are applied every step.
        if (auto* w = dynamic_cast<WheelJoint2D*>(&j)) {
            auto* bj = static_cast<b2WheelJoint*>(rt.joint);
            bj->EnableMotor(w->useMotor);
            bj->SetMotorSpeed(w->motor.motorSpeed * kDeg);
            bj->SetMaxMotorTorque(w->motor.maxMotorTorque);
            float k, d;
            b2LinearStiffness(k, d, w->suspension.frequency, w->suspension.dampingRatio, a, b);
            bj->SetStiffness(k);
            bj->SetDamping(d);
        } else if (auto* h = dynamic_cast<HingeJoint2D*>(&j)) {
            auto* bj = static_cast<b2RevoluteJoint*>(rt.joint);
            bj->EnableMotor(h->useMotor);
            bj->SetMotorSpeed(h->motor.motorSpeed * kDeg);
            bj->SetMaxMotorTorque(h->motor.maxMotorTorque);
            bj->EnableLimit(h->useLimits);
            bj->SetLimits(h->limits.min * kDeg, h->limits.max * kDeg);
        } else if (auto* t = dynamic_cast<TargetJoint2D*>(&j)) {
            auto* bj = static_cast<b2MouseJoint*>(rt.joint);
            bj->SetTarget(b2(t->target));
            bj->SetMaxForce(t->maxForce);
            float k, d;
            b2LinearStiffness(k, d, t->frequency, t->dampingRatio, ground, a);
            bj->SetStiffness(k);
            bj->SetDamping(d);
        }
    }

    b2Joint* build(Joint2D& j, b2Body* a, b2Body* b) {
        auto connectedLocal = [&](const AnchoredJoint2D& aj) {
            if (aj.autoConfigureConnectedAnchor || b == ground) {
                b2Vec2 w = a->GetWorldPoint(b2(aj.anchor));
                return b == ground && !aj.autoConfigureConnectedAnchor ? b2(aj.connectedAnchor)
                                                                       : b->GetLocalPoint(w);
            }
            return b2(aj.connectedAnchor);
        };
        if (auto* w = dynamic_cast<WheelJoint2D*>(&j)) {
            b2WheelJointDef d;
            d.bodyA = a;
            d.bodyB = b;
            d.localAnchorA = b2(w->anchor);
            d.localAnchorB = connectedLocal(*w);
            d.localAxisA = {std::cos(w->suspension.angle * kDeg), std::sin(w->suspension.angle * kDeg)};
            d.enableMotor = w->useMotor;
            d.motorSpeed = w->motor.motorSpeed * kDeg;
            d.maxMotorTorque = w->motor.maxMotorTorque;
            b2LinearStiffness(d.stiffness, d.damping, w->suspension.frequency, w->suspension.dampingRatio, a,
                              b);
            d.collideConnected = w->enableCollision;
            return world->CreateJoint(&d);
        }
        if (auto* h = dynamic_cast<HingeJoint2D*>(&j)) {
            b2RevoluteJointDef d;
            d.bodyA = a;
            d.bodyB = b;
            d.localAnchorA = b2(h->anchor);
            d.localAnchorB = connectedLocal(*h);
            d.referenceAngle = b->GetAngle() - a->GetAngle();
            d.enableMotor = h->useMotor;
            d.motorSpeed = h->motor.motorSpeed * kDeg;
            d.maxMotorTorque = h->motor.maxMotorTorque;
            d.enableLimit = h->useLimits;
            d.lowerAngle = h->limits.min * kDeg;
            d.upperAngle = h->limits.max * kDeg;
            d.collideConnected = h->enableCollision;
            return world->CreateJoint(&d);
        }
        if (auto* dj = dynamic_cast<DistanceJoint2D*>(&j)) {
            b2DistanceJointDef d;
            d.bodyA = a;
            d.bodyB = b;
            d.localAnchorA = b2(dj->anchor);
            d.localAnchorB = connectedLocal(*dj);
            float len = b2Distance(a->GetWorldPoint(d.localAnchorA), b->GetWorldPoint(d.localAnchorB));
            if (!dj->autoConfigureDistance)
                len = dj->distance;
            else
                dj->distance = len;
            d.length = std::max(len, b2_linearSlop);
            d.minLength = dj->maxDistanceOnly ? 0.f : d.length;
            d.maxLength = d.length;
            d.collideConnected = dj->enableCollision;
            return world->CreateJoint(&d);
        }
        if (auto* sj = dynamic_cast<SpringJoint2D*>(&j)) {
            b2DistanceJointDef d;
            d.bodyA = a;
            d.bodyB = b;
            d.localAnchorA = b2(sj->anchor);
            d.localAnchorB = connectedLocal(*sj);
            float len = b2Distance(a->GetWorldPoint(d.localAnchorA), b->GetWorldPoint(d.localAnchorB));
            if (!sj->autoConfigureDistance)
                len = sj->distance;
            else
                sj->distance = len;
            d.length = std::max(len, b2_linearSlop);
            d.minLength = 0.f;
            d.maxLength = 1e6f;
            b2LinearStiffness(d.stiffness, d.damping, sj->frequency, sj->dampingRatio, a, b);
            d.collideConnected = sj->enableCollision;
            return world->CreateJoint(&d);
        }
        if (auto* fj = dynamic_cast<FixedJoint2D*>(&j)) {
            b2WeldJointDef d;
            d.bodyA = a;
            d.bodyB = b;
            d.localAnchorA = b2(fj->anchor);
            d.localAnchorB = connectedLocal(*fj);
            d.referenceAngle = b->GetAngle() - a->GetAngle();
            if (fj->frequency > 0)
                b2AngularStiffness(d.stiffness, d.damping, fj->frequency, fj->dampingRatio, a, b);
            d.collideConnected = fj->enableCollision;
            return world->CreateJoint(&d);
        }
        if (auto* tj = dynamic_cast<TargetJoint2D*>(&j)) {
            b2MouseJointDef d;
            d.bodyA = ground;
            d.bodyB = a;
            // Box2D fixes the body's anchor where the first target lies, so start at the local anchor.
            d.target = a->GetWorldPoint(b2(tj->anchor));
            d.maxForce = tj->maxForce;
            b2LinearStiffness(d.stiffness, d.damping, tj->frequency, tj->dampingRatio, ground, a);
            auto* jj = static_cast<b2MouseJoint*>(world->CreateJoint(&d));
            jj->SetTarget(b2(tj->target));
            return jj;
        }
        return nullptr;
    }

    // --- Step ---
    void step(float dt) {
        if (colliders.empty() && bodies.empty()) {
            // Still deliver exits of pairs whose colliders left.
            if (!pairs.empty()) dispatch();
            return;
        }
        sync();
        inStep = true;
        Vec2 g = gravityOverride ? gravity : ProjectSettings::get().gravity2D;
        world->SetGravity(b2(g));
        for (Joint2D* j : std::vector<Joint2D*>(joints))
            if (j->isActiveAndEnabled()) syncJoint(*j);
        // Kinematic moves become velocities for this step.
        struct Saved {
            Rigidbody2D* r;
            b2Vec2 v;
            float w;
        };
        std::vector<Saved> saved;
        for (Rigidbody2D* r : bodies) {
            auto& rt = *r->runtime();
            if (!rt.body || (!rt.hasMove && !rt.hasMoveRot)) continue;
            saved.push_back({r, rt.body->GetLinearVelocity(), rt.body->GetAngularVelocity()});
            if (rt.hasMove) rt.body->SetLinearVelocity(b2((rt.movePos - ev(rt.body->GetPosition())) / dt));
            if (rt.hasMoveRot) {
                float d = rt.moveRot * kDeg - rt.body->GetAngle();
                rt.body->SetAngularVelocity(d / dt);
            }
            rt.body->SetAwake(true);
        }
        impacts.clear();
        world->Step(dt, 8, 3);
        for (auto& s : saved) {
            auto& rt = *s.r->runtime();
            if (!rt.body) continue;
            if (rt.hasMove) rt.body->SetLinearVelocity(s.v);
            if (rt.hasMoveRot) rt.body->SetAngularVelocity(s.w);
            rt.hasMove = rt.hasMoveRot = false;
        }
        // Poses of moving bodies go back to their transforms.
        bool anyMoved = false;
        for (Rigidbody2D* r : bodies) {
            auto& rt = *r->runtime();
            if (!rt.body || rt.body->GetType() == b2_staticBody || !rt.body->IsAwake()) continue;
            anyMoved = true;
            Transform& t = r->transform();
            Vec2 p = ev(rt.body->GetPosition());
            float a = rt.body->GetAngle();
            Vec3 cur = t.position();
            float ca = angleOf(t);
            if (cur.x != p.x || cur.y != p.y) t.setPosition({p.x, p.y, cur.z});
            if (std::fabs(ca - a) > 1e-7f) {
                Quat dq = glm::angleAxis(a - ca, Vec3(0, 0, 1));
                t.setRotation(dq * t.rotation());
            }
            rt.watch.snap(t);
        }
        // World shapes follow the bodies before triggers are tested (bodiless colliders did not move).
        if (anyMoved)
            for (Collider2D* c : colliders)
                if (c->runtime()->body) refreshWorldShape(*c);
        collectContacts();
        collectTriggers();
        inStep = false;
        dispatch();
    }

    void refreshWorldShape(Collider2D& c) {
        auto& rt = *c.runtime();
        const Transform& t = c.transform();
        if (!rt.watch.changed(t)) return;
        transformShape(rt.local, t.localToWorldMatrix(), rt.world);
        updateBox(c);
        // The pose relative to the fixtures' body is unchanged when the body carried it; re-check next sync.
        rt.watch.snap(t);
    }

    Pair& touch(Collider2D* a, Collider2D* b, bool trigger) {
        auto key = pairKey(a, b);
        auto it = pairIndex.find(key);
        if (it == pairIndex.end()) {
            Pair p;
            // The older collider is side a, for a stable delivery order.
            if (a->sequence() > b->sequence()) std::swap(a, b);
            p.a = a;
            p.b = b;
            p.trigger = trigger;
            pairs.push_back(p);
            it = pairIndex.emplace(key, pairs.size() - 1).first;
        }
        Pair& p = pairs[it->second];
        p.now = true;
        return p;
    }

    void collectContacts() {
        for (b2Contact* c = world->GetContactList(); c; c = c->GetNext()) {
            if (!c->IsTouching() || !c->IsEnabled()) continue;
            auto* a = reinterpret_cast<Collider2D*>(c->GetFixtureA()->GetUserData().pointer);
            auto* b = reinterpret_cast<Collider2D*>(c->GetFixtureB()->GetUserData().pointer);
            if (!a || !b || !inSim(*a) || !inSim(*b)) continue;
            Pair& p = touch(a, b, false);
            b2WorldManifold m;
            c->GetWorldManifold(&m);
            int n = c->GetManifold()->pointCount;
            p.contacts = std::max(p.contacts, n);
            if (n > 0) {
                p.point = ev(m.points[0]);
                // Box2D's normal points from fixture A to B; store it from side b towards side a.
                Vec2 nrm = ev(m.normal);
                p.normal = p.a.get() == a ? -nrm : nrm;
            }
            auto ik = impacts.find(pairKey(a, b));
            if (!p.was && ik != impacts.end()) p.relVel = ik->second;
        }
    }

    void collectTriggers() {
        const auto& ps = ProjectSettings::get();
        for (size_t i = 0; i < colliders.size(); ++i) {
            Collider2D* t = colliders[i];
            if (!t->isTrigger || !inSim(*t)) continue;
            auto& trt = *t->runtime();
            for (size_t k = 0; k < colliders.size(); ++k) {
                Collider2D* o = colliders[k];
                if (o == t || !inSim(*o)) continue;
                if (o->isTrigger && k < i) continue;  // trigger pairs once
                auto& ort = *o->runtime();
                Rigidbody2D* rb1 = trt.body.get();
                Rigidbody2D* rb2 = ort.body.get();
                if (!rb1 && !rb2) continue;
                if (rb1 && rb1 == rb2) continue;
                if (!ps.layersCollide2D(t->object().layer(), o->object().layer())) continue;
                if (!geom2d::overlap(trt.world, ort.world, 0.f)) continue;
                touch(t, o, true);
            }
        }
    }

    static void deliver(Collider2D* self, const std::function<void(IPhysicsCallbacks2D&)>& fn,
                        const char* hook) {
        if (!self) return;
        Object& o = self->object();
        if (o.isMarkedDestroyed()) return;
        std::vector<Object*> targets{&o};
        if (Rigidbody2D* rb = self->runtime()->body.get())
            if (&rb->object() != &o) targets.push_back(&rb->object());
        for (Object* t : targets) {
            std::vector<Ref<Component>> list;
            for (Component* c : t->components())
                if (c->isActiveAndEnabled() && dynamic_cast<IPhysicsCallbacks2D*>(c)) list.emplace_back(c);
            for (auto& r : list) {
                Component* c = r.get();
                if (!c || !c->isActiveAndEnabled()) continue;
                World::get().runHook(c, hook, [&] { fn(*dynamic_cast<IPhysicsCallbacks2D*>(c)); });
            }
        }
    }

    static Collision2D collisionFor(const Pair& p, bool sideA) {
        Collision2D c;
        c.collider = sideA ? p.b : p.a;
        c.otherCollider = sideA ? p.a : p.b;
        if (auto* o = c.collider.get()) c.rigidbody = o->runtime()->body;
        if (auto* s = c.otherCollider.get()) c.otherRigidbody = s->runtime()->body;
        c.relativeVelocity = sideA ? p.relVel : -p.relVel;
        c.contactPoint = p.point;
        c.contactNormal = sideA ? p.normal : -p.normal;
        c.contactCount = p.contacts;
        return c;
    }

    void dispatch() {
        // Pairs whose collider left stop touching now.
        for (auto& p : pairs) {
            Collider2D* a = p.a.get();
            Collider2D* b = p.b.get();
            if (!a || !b || !a->runtime()->registered || !b->runtime()->registered || !inSim(*a) ||
                !inSim(*b))
                p.now = false;
        }
        enum Ev { Enter, Stay, Exit };
        struct Out {
            size_t idx;
            Ev ev;
        };
        std::vector<Out> events;
        for (size_t i = 0; i < pairs.size(); ++i) {
            Pair& p = pairs[i];
            if (p.now && !p.was)
                events.push_back({i, Enter});
            else if (p.now && p.was)
                events.push_back({i, Stay});
            else if (!p.now && p.was)
                events.push_back({i, Exit});
        }
        // Snapshot the pairs, since callbacks may disable or destroy colliders.
        std::vector<Pair> snap = pairs;
        for (auto& p : pairs) {
            p.was = p.now && p.a && p.b;
            p.now = false;
        }
        std::erase_if(pairs, [](const Pair& p) { return !p.was; });
        pairIndex.clear();
        for (size_t i = 0; i < pairs.size(); ++i) pairIndex[pairKey(pairs[i].a.get(), pairs[i].b.get())] = i;

        for (auto& e : events) {
            const Pair& p = snap[e.idx];
            Collider2D* a = p.a.get();
            Collider2D* b = p.b.get();
            if (p.trigger) {
                const char* names[] = {"onTriggerEnter2D", "onTriggerStay2D", "onTriggerExit2D"};
                auto call = [&](Collider2D* self, Collider2D* other) {
                    deliver(
                        self,
                        [&](IPhysicsCallbacks2D& h) {
                            if (e.ev == Enter)
                                h.onTriggerEnter2D(other);
                            else if (e.ev == Stay)
                                h.onTriggerStay2D(other);
                            else
                                h.onTriggerExit2D(other);
                        },
                        names[e.ev]);
                };
                call(a, p.b.get());
                call(b, p.a.get());
            } else {
                const char* names[] = {"onCollisionEnter2D", "onCollisionStay2D", "onCollisionExit2D"};
                auto call = [&](Collider2D* self, bool sideA) {
                    Collision2D c = collisionFor(p, sideA);
                    deliver(
                        self,
                        [&](IPhysicsCallbacks2D& h) {
                            if (e.ev == Enter)
                                h.onCollisionEnter2D(c);
                            else if (e.ev == Stay)
                                h.onCollisionStay2D(c);
                            else
                                h.onCollisionExit2D(c);
                        },
                        names[e.ev]);
                };
                call(a, true);
                call(b, false);
            }
        }
    }

    bool touchingNow(const Collider2D& a, const Collider2D& b) const {
        auto it = pairIndex.find(pairKey(&a, &b));
        return it != pairIndex.end() && pairs[it->second].was;
    }
    bool touchingLayers(const Collider2D& c, uint32_t mask) const {
        for (auto& p : pairs) {
            if (!p.was) continue;
            const Collider2D* o = nullptr;
            if (p.a.get() == &c)
                o = p.b.get();
            else if (p.b.get() == &c)
                o = p.a.get();
            if (o && (mask >> o->object().layer() & 1u)) return true;
        }
        return false;
    }
};

// ---------------------------------------------------------------- Collider2D

Collider2D::Collider2D() : rt_(new Runtime) {}
Collider2D::~Collider2D() {
    PhysicsWorld2D::get().remove(this);
    delete rt_;
}
void Collider2D::onEnable() { PhysicsWorld2D::get().add(this); }
void Collider2D::onDisable() { PhysicsWorld2D::get().remove(this); }
Rigidbody2D* Collider2D::attachedRigidbody() const {
    if (rt_->registered) {
        PhysicsWorld2D::get().syncOne(const_cast<Collider2D&>(*this));
        return rt_->body.get();
    }
    return PhysicsWorld2D::get().resolveBody(const_cast<Collider2D&>(*this));
}
const Shape2D& Collider2D::worldShape() const {
    if (rt_->registered) {
        PhysicsWorld2D::get().syncOne(const_cast<Collider2D&>(*this));
    } else {
        localShape(rt_->local);
        transformShape(rt_->local, transform().localToWorldMatrix(), rt_->world);
    }
    return rt_->world;
}
const Shape2D& Collider2D::syncedWorldShape() const { return rt_->world; }
Vec3 Collider2D::boundsMin() const {
    const Shape2D& s = worldShape();
    return {s.boundsMin, s.z};
}
Vec3 Collider2D::boundsMax() const {
    const Shape2D& s = worldShape();
    return {s.boundsMax, s.z};
}
Vec3 Collider2D::boundsCenter() const { return (boundsMin() + boundsMax()) * 0.5f; }
Vec3 Collider2D::boundsSize() const { return boundsMax() - boundsMin(); }
bool Collider2D::overlapPoint(Vec2 p) const { return geom2d::contains(worldShape(), p); }
bool Collider2D::isTouching(const Collider2D& o) const { return Physics2D::isTouching(*this, o); }
bool Collider2D::isTouchingLayers(uint32_t mask) const { return Physics2D::isTouchingLayers(*this, mask); }

// ---------------------------------------------------------------- Rigidbody2D

Rigidbody2D::Rigidbody2D() : rt_(new Runtime) {}
Rigidbody2D::~Rigidbody2D() {
    PhysicsWorld2D::get().remove(this);
    delete rt_;
}
void Rigidbody2D::onEnable() { PhysicsWorld2D::get().add(this); }
void Rigidbody2D::onDisable() { PhysicsWorld2D::get().remove(this); }

static b2Body* liveBody(const Rigidbody2D& r) {
    if (!r.runtime()->registered) return nullptr;
    if (!r.runtime()->body) Physics2D::syncTransforms();
    return r.runtime()->body;
}

Vec2 Rigidbody2D::velocity() const {
    b2Body* b = liveBody(*this);
    return b ? ev(b->GetLinearVelocity()) : velocity_;
}
void Rigidbody2D::setVelocity(Vec2 v) {
    velocity_ = v;
    if (b2Body* b = liveBody(*this)) b->SetLinearVelocity(b2(v));
}
float Rigidbody2D::angularVelocity() const {
    b2Body* b = liveBody(*this);
    return b ? b->GetAngularVelocity() / kDeg : angularVelocity_;
}
void Rigidbody2D::setAngularVelocity(float d) {
    angularVelocity_ = d;
    if (b2Body* b = liveBody(*this)) b->SetAngularVelocity(d * kDeg);
}
Vec2 Rigidbody2D::centerOfMass() const {
    if (b2Body* b = liveBody(*this)) {
        PhysicsWorld2D::get().applyMass(const_cast<Rigidbody2D&>(*this));
        return ev(b->GetLocalCenter());
    }
    return centerOfMass_;
}
void Rigidbody2D::setCenterOfMass(Vec2 c) {
    centerOfMass_ = c;
    comSet_ = true;
    rt_->massDirty = true;
}
void Rigidbody2D::resetCenterOfMass() {
    comSet_ = false;
    rt_->massDirty = true;
}
Vec2 Rigidbody2D::worldCenterOfMass() const {
    if (b2Body* b = liveBody(*this)) {
        PhysicsWorld2D::get().applyMass(const_cast<Rigidbody2D&>(*this));
        return ev(b->GetWorldCenter());
    }
    Vec3 p = transform().transformPoint(Vec3(centerOfMass_, 0));
    return {p.x, p.y};
}
Vec2 Rigidbody2D::position() const {
    if (b2Body* b = liveBody(*this)) return ev(b->GetPosition());
    Vec3 p = transform().position();
    return {p.x, p.y};
}
float Rigidbody2D::rotation() const {
    if (b2Body* b = liveBody(*this)) return b->GetAngle() / kDeg;
    return angleOf(transform()) / kDeg;
}
void Rigidbody2D::addForce(Vec2 f, ForceMode2D mode) {
    b2Body* b = liveBody(*this);
    if (!b) return;
    PhysicsWorld2D::get().applyMass(*this);
    if (mode == ForceMode2D::Force)
        b->ApplyForceToCenter(b2(f), true);
    else
        b->ApplyLinearImpulseToCenter(b2(f), true);
}
void Rigidbody2D::addForceAtPosition(Vec2 f, Vec2 p, ForceMode2D mode) {
    b2Body* b = liveBody(*this);
    if (!b) return;
    PhysicsWorld2D::get().applyMass(*this);
    if (mode == ForceMode2D::Force)
        b->ApplyForce(b2(f), b2(p), true);
    else
        b->ApplyLinearImpulse(b2(f), b2(p), true);
}
void Rigidbody2D::addTorque(float t, ForceMode2D mode) {
    b2Body* b = liveBody(*this);
    if (!b) return;
    PhysicsWorld2D::get().applyMass(*this);
    // Torque is given per degree, as the rest of the API uses degrees.
    if (mode == ForceMode2D::Force)
        b->ApplyTorque(t * kDeg, true);
    else
        b->ApplyAngularImpulse(t * kDeg, true);
}
void Rigidbody2D::movePosition(Vec2 p) {
    rt_->hasMove = true;
    rt_->movePos = p;
}
void Rigidbody2D::moveRotation(float d) {
    rt_->hasMoveRot = true;
    rt_->moveRot = d;
}
void Rigidbody2D::setPose(Vec2 p, float d) {
    Transform& t = transform();
    Vec3 cur = t.position();
    t.setPosition({p.x, p.y, cur.z});
    Quat dq = glm::angleAxis(d * kDeg - angleOf(t), Vec3(0, 0, 1));
    t.setRotation(dq * t.rotation());
    if (b2Body* b = liveBody(*this)) {
        b->SetTransform(b2(p), d * kDeg);
        rt_->watch.snap(t);
    }
}
void Rigidbody2D::sleep() {
    if (b2Body* b = liveBody(*this)) b->SetAwake(false);
}
void Rigidbody2D::wakeUp() {
    if (b2Body* b = liveBody(*this)) b->SetAwake(true);
}
bool Rigidbody2D::isAwake() const {
    b2Body* b = liveBody(*this);
    return b && b->IsAwake();
}
bool Rigidbody2D::isTouchingLayers(uint32_t mask) const {
    for (Collider2D* c : PhysicsWorld2D::get().colliders)
        if (c->runtime()->body.get() == this && PhysicsWorld2D::get().touchingLayers(*c, mask)) return true;
    return false;
}
Vec2 Rigidbody2D::getPointVelocity(Vec2 p) const {
    b2Body* b = liveBody(*this);
    return b ? ev(b->GetLinearVelocityFromWorldPoint(b2(p))) : velocity_;
}

// ---------------------------------------------------------------- Joint2D

Joint2D::Joint2D() : rt_(new Runtime) {}
Joint2D::~Joint2D() {
    PhysicsWorld2D::get().remove(this);
    delete rt_;
}
void Joint2D::onEnable() { PhysicsWorld2D::get().add(this); }
void Joint2D::onDisable() { PhysicsWorld2D::get().remove(this); }
void Joint2D::invalidate() { rt_->dirty = true; }
Rigidbody2D* Joint2D::attachedRigidbody() const { return object().getComponent<Rigidbody2D>(); }

float WheelJoint2D::jointSpeed() const {
    auto* j = static_cast<b2WheelJoint*>(runtime()->joint);
    return j ? j->GetJointAngularSpeed() / kDeg : 0.f;
}
float WheelJoint2D::jointTranslation() const {
    auto* j = static_cast<b2WheelJoint*>(runtime()->joint);
    return j ? j->GetJointTranslation() : 0.f;
}
float HingeJoint2D::jointAngle() const {
    auto* j = static_cast<b2RevoluteJoint*>(runtime()->joint);
    return j ? j->GetJointAngle() / kDeg : 0.f;
}
float HingeJoint2D::jointSpeed() const {
    auto* j = static_cast<b2RevoluteJoint*>(runtime()->joint);
    return j ? j->GetJointSpeed() / kDeg : 0.f;
}

// ---------------------------------------------------------------- Physics2D

Vec2 Physics2D::gravity() {
    auto& w = PhysicsWorld2D::get();
    return w.gravityOverride ? w.gravity : ProjectSettings::get().gravity2D;
}
void Physics2D::setGravity(Vec2 g) {
    auto& w = PhysicsWorld2D::get();
    w.gravityOverride = true;
    w.gravity = g;
}
bool Physics2D::queriesHitTriggers() { return PhysicsWorld2D::get().hitTriggers; }
void Physics2D::setQueriesHitTriggers(bool on) { PhysicsWorld2D::get().hitTriggers = on; }
void Physics2D::syncTransforms() {
    auto& w = PhysicsWorld2D::get();
    if (w.colliders.empty() && w.bodies.empty()) return;
    w.sync();
}
void Physics2D::simulate(float dt) { PhysicsWorld2D::get().step(dt); }
int Physics2D::colliderCount() { return static_cast<int>(PhysicsWorld2D::get().colliders.size()); }
const std::vector<Collider2D*>& Physics2D::colliders() {
    syncTransforms();
    return PhysicsWorld2D::get().colliders;
}
bool Physics2D::isTouching(const Collider2D& a, const Collider2D& b) {
    return PhysicsWorld2D::get().touchingNow(a, b);
}
bool Physics2D::isTouchingLayers(const Collider2D& c, uint32_t mask) {
    return PhysicsWorld2D::get().touchingLayers(c, mask);
}
bool Physics2D::getIgnoreLayerCollision(int a, int b) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return true;
    return !ProjectSettings::get().layersCollide2D(a, b);
}
void Physics2D::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        log::error(format("Physics2D.ignoreLayerCollision: layer out of range ({0}, {1})", a, b));
        return;
    }
    ProjectSettings::get().setCollision2D(a, b, !ignore);
    for (Collider2D* c : PhysicsWorld2D::get().colliders)
        for (b2Fixture* f : c->runtime()->fixtures) f->Refilter();
}

namespace {
struct Filter {
    uint32_t mask = kAllLayers;
    float minZ = -kNoDepth, maxZ = kNoDepth;
    bool triggers = true;
    bool accepts(const Collider2D& c) const {
        if (!inSim(c)) return false;
        if (!(mask >> c.object().layer() & 1u)) return false;
        if (!triggers && c.isTrigger) return false;
        float z = c.runtime()->world.z;
        return z >= minZ && z <= maxZ;
    }
};
Filter makeFilter(uint32_t mask, float lo, float hi) {
    Filter f;
    f.mask = mask;
    f.minZ = lo;
    f.maxZ = hi;
    f.triggers = PhysicsWorld2D::get().hitTriggers;
    return f;
}
Filter makeFilter(const ContactFilter2D& cf) {
    Filter f;
    f.mask = cf.useLayerMask ? cf.layerMask : kAllLayers;
    if (cf.useDepth) {
        f.minZ = cf.minDepth;
        f.maxZ = cf.maxDepth;
    }
    f.triggers = cf.useTriggers;
    return f;
}
// Lowest z first, then the newest collider.
Collider2D* pickOne(const std::vector<Collider2D*>& v) {
    Collider2D* best = nullptr;
    for (Collider2D* c : v) {
        if (!best) {
            best = c;
            continue;
        }
        float zc = c->runtime()->world.z, zb = best->runtime()->world.z;
        if (zc < zb || (zc == zb && c->sequence() > best->sequence())) best = c;
    }
    return best;
}
std::vector<Collider2D*> overlapShape(const Shape2D& s, const Filter& f, const Collider2D* except = nullptr) {
    std::vector<Collider2D*> out;
    const auto& cs = Physics2D::colliders();
    const auto& boxes = PhysicsWorld2D::get().boxes;
    for (size_t i = 0; i < cs.size(); ++i) {
        const Vec4& b = boxes[i];
        if (s.boundsMax.x < b.x || s.boundsMax.y < b.y || s.boundsMin.x > b.z || s.boundsMin.y > b.w)
            continue;
        Collider2D* c = cs[i];
        if (c == except || !f.accepts(*c)) continue;
        if (geom2d::overlap(s, c->runtime()->world, 0.f)) out.push_back(c);
    }
    return out;
}
std::vector<Collider2D*> pointAll(Vec2 p, const Filter& f) {
    std::vector<Collider2D*> out;
    const auto& cs = Physics2D::colliders();
    const auto& boxes = PhysicsWorld2D::get().boxes;
    for (size_t i = 0; i < cs.size(); ++i) {
        const Vec4& b = boxes[i];
        if (p.x < b.x || p.y < b.y || p.x > b.z || p.y > b.w) continue;
        Collider2D* c = cs[i];
        if (f.accepts(*c) && geom2d::contains(c->runtime()->world, p)) out.push_back(c);
    }
    return out;
}
Shape2D circleShape(Vec2 c, float r) {
    Shape2D s;
    s.kind = Shape2D::Kind::Circle;
    s.center = c;
    s.radius = r;
    s.computeBounds();
    return s;
}
Shape2D boxShape(Vec2 c, Vec2 size, float angle) {
    Shape2D s;
    s.kind = Shape2D::Kind::Polygons;
    Vec2 h = size * 0.5f;
    float ca = std::cos(angle * kDeg), sa = std::sin(angle * kDeg);
    auto rot = [&](Vec2 v) { return c + Vec2(v.x * ca - v.y * sa, v.x * sa + v.y * ca); };
    s.paths = {{rot({-h.x, -h.y}), rot({h.x, -h.y}), rot({h.x, h.y}), rot({-h.x, h.y})}};
    s.computeBounds();
    return s;
}
}  // namespace

bool ContactFilter2D::accepts(const Collider2D& c) const { return makeFilter(*this).accepts(c); }

std::vector<RaycastHit2D> Physics2D::raycastAll(Vec2 origin, Vec2 dir, float distance, uint32_t mask,
                                                float lo, float hi) {
    std::vector<RaycastHit2D> out;
    Filter f = makeFilter(mask, lo, hi);
    float l = glm::length(dir);
    if (l < 1e-12f || distance <= 0.f) {
        // A zero-length ray is a point query.
        for (Collider2D* c : pointAll(origin, f)) {
            RaycastHit2D h;
            h.collider = c;
            h.point = origin;
            h.centroid = origin;
            out.push_back(h);
        }
    } else {
        dir /= l;
        for (Collider2D* c : colliders()) {
            if (!f.accepts(*c)) continue;
            float d;
            Vec2 n;
            if (!geom2d::raycast(c->runtime()->world, origin, dir, distance, d, n)) continue;
            if (d > distance) continue;
            RaycastHit2D h;
            h.collider = c;
            h.distance = d;
            h.point = origin + dir * d;
            h.centroid = h.point;
            h.normal = n;
            h.fraction = std::isfinite(distance) ? d / distance : 0.f;
            out.push_back(h);
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        float za = a.collider->runtime()->world.z, zb = b.collider->runtime()->world.z;
        if (za != zb) return za < zb;
        return a.collider->sequence() > b.collider->sequence();
    });
    return out;
}
RaycastHit2D Physics2D::raycast(Vec2 origin, Vec2 dir, float distance, uint32_t mask, float lo, float hi) {
    auto all = raycastAll(origin, dir, distance, mask, lo, hi);
    return all.empty() ? RaycastHit2D{} : all.front();
}
RaycastHit2D Physics2D::linecast(Vec2 a, Vec2 b, uint32_t mask) {
    return raycast(a, b - a, glm::length(b - a), mask);
}

Collider2D* Physics2D::overlapPoint(Vec2 p, uint32_t mask, float lo, float hi) {
    return pickOne(pointAll(p, makeFilter(mask, lo, hi)));
}
std::vector<Collider2D*> Physics2D::overlapPointAll(Vec2 p, uint32_t mask, float lo, float hi) {
    return pointAll(p, makeFilter(mask, lo, hi));
}
Collider2D* Physics2D::overlapCircle(Vec2 c, float r, uint32_t mask, float lo, float hi) {
    return pickOne(overlapShape(circleShape(c, r), makeFilter(mask, lo, hi)));
}
std::vector<Collider2D*> Physics2D::overlapCircleAll(Vec2 c, float r, uint32_t mask, float lo, float hi) {
    return overlapShape(circleShape(c, r), makeFilter(mask, lo, hi));
}
Collider2D* Physics2D::overlapBox(Vec2 c, Vec2 size, float angle, uint32_t mask) {
    return pickOne(overlapShape(boxShape(c, size, angle), makeFilter(mask, -kNoDepth, kNoDepth)));
}
std::vector<Collider2D*> Physics2D::overlapBoxAll(Vec2 c, Vec2 size, float angle, uint32_t mask) {
    return overlapShape(boxShape(c, size, angle), makeFilter(mask, -kNoDepth, kNoDepth));
}
std::vector<Collider2D*> Physics2D::overlapArea(Vec2 a, Vec2 b, uint32_t mask) {
    return overlapBoxAll((a + b) * 0.5f, glm::abs(b - a), 0.f, mask);
}
std::vector<Collider2D*> Physics2D::overlapCollider(const Collider2D& c, const ContactFilter2D& cf) {
    const Shape2D& s = c.worldShape();
    return overlapShape(s, makeFilter(cf), &c);
}
std::vector<Collider2D*> Physics2D::overlapPoint(Vec2 p, const ContactFilter2D& cf) {
    return pointAll(p, makeFilter(cf));
}
std::vector<Collider2D*> Physics2D::overlapCircle(Vec2 c, float r, const ContactFilter2D& cf) {
    return overlapShape(circleShape(c, r), makeFilter(cf));
}

Rigidbody2D* RaycastHit2D::rigidbody() const {
    Collider2D* c = collider.get();
    return c ? c->attachedRigidbody() : nullptr;
}
Transform* RaycastHit2D::transform() const {
    Collider2D* c = collider.get();
    return c ? &c->transform() : nullptr;
}
Object* Collision2D::gameObject() const {
    Collider2D* c = collider.get();
    return c ? &c->object() : nullptr;
}
Transform* Collision2D::transform() const {
    Collider2D* c = collider.get();
    return c ? &c->transform() : nullptr;
}

namespace {
const bool g_physicsRegistered = [] {
    World::get().addSystem(Phase::FixedStep, 0, "physics2d.step",
                           [] { Physics2D::simulate(Time::fixedDeltaTime()); });
    registerStaticReset([] { PhysicsWorld2D::get().resetAll(); });
    return true;
}();
}  // namespace

}  // namespace engine
