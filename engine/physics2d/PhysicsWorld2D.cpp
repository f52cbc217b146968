// The 2D physics world: registration, transform sync, stepping, contacts and their callbacks.
#include "engine/physics2d/PhysicsWorld2D.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/ProjectSettings.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"

namespace engine {

using namespace physics2d;

// Restores the rule that boxes[i], colliders[i] and runtime()->index == i all mean the same
// collider. An insert or erase shifts the later slots, so it must be followed by this call.
void PhysicsWorld2D::reindex() {
    boxes.resize(colliders.size());
    for (size_t i = 0; i < colliders.size(); ++i) {
        colliders[i]->runtime()->index = i;
        updateBox(*colliders[i]);
    }
}

// Copies the world shape's bounds into the slot the queries scan. Does nothing for an unregistered
// collider, whose index may already belong to another.
void PhysicsWorld2D::updateBox(Collider2D& c) {
    auto& rt = *c.runtime();
    if (rt.registered && rt.index < boxes.size())
        boxes[rt.index] = {rt.world.boundsMin.x, rt.world.boundsMin.y, rt.world.boundsMax.x,
                           rt.world.boundsMax.y};
}

// Creates the Box2D world on first need. Its gravity starts at zero because step() sets the real
// value before stepping.
void PhysicsWorld2D::ensure() {
    if (world) return;
    world = std::make_unique<b2World>(b2Vec2(0, 0));
    world->SetContactListener(this);
    world->SetContactFilter(this);
    world->SetDestructionListener(this);
    // A default body definition is static, so this is a fixed body without fixtures. Joints
    // without a usable connected body attach to it.
    b2BodyDef gd;
    ground = world->CreateBody(&gd);
}

// Drops all state in one go. The runtimes let go of their Box2D pointers first, since deleting the
// world frees bodies, fixtures and joints together; hence clearCollider is told not to destroy
// them one by one.
void PhysicsWorld2D::resetAll() {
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

// Box2D calls this when a joint dies along with one of its bodies, not for an explicit
// DestroyJoint. Clearing the pointer prevents a second destroy, and dirty makes syncJoint build
// the joint anew.
void PhysicsWorld2D::SayGoodbye(b2Joint* j) {
    for (Joint2D* x : joints)
        if (x->runtime()->joint == j) {
            x->runtime()->joint = nullptr;
            x->runtime()->dirty = true;
        }
}

// The same notice for a fixture that goes down with its body. The stale pointer leaves the
// collider's list, and the next sync rebuilds.
void PhysicsWorld2D::SayGoodbye(b2Fixture* f) {
    if (auto* c = reinterpret_cast<Collider2D*>(f->GetUserData().pointer)) {
        auto& fx = c->runtime()->fixtures;
        std::erase(fx, f);
        c->runtime()->fixturesDirty = true;
    }
}

// Replaces Box2D's default filter, so its category and mask bits play no part: the project's layer
// matrix decides. Box2D keeps earlier answers for existing contacts until Refilter is called,
// which is why layer changes do that.
bool PhysicsWorld2D::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
    auto* a = reinterpret_cast<Collider2D*>(fa->GetUserData().pointer);
    auto* b = reinterpret_cast<Collider2D*>(fb->GetUserData().pointer);
    if (!a || !b) return false;
    if (a->isTrigger || b->isTrigger || !inSim(*a) || !inSim(*b)) return false;
    return ProjectSettings::get().layersCollide2D(a->object().layer(), b->object().layer());
}

// Notes the impact velocity for collectContacts. No callback is raised here, because Box2D's world
// is locked during its step and user code could not change bodies.
void PhysicsWorld2D::BeginContact(b2Contact* contact) {
    // Velocities here are those before the solver of this step.
    auto* a = reinterpret_cast<Collider2D*>(contact->GetFixtureA()->GetUserData().pointer);
    auto* b = reinterpret_cast<Collider2D*>(contact->GetFixtureB()->GetUserData().pointer);
    if (!a || !b) return;
    b2WorldManifold m;
    contact->GetWorldManifold(&m);
    // Without manifold points m.points holds nothing usable, so body A's position stands in as the
    // place to measure velocity.
    b2Vec2 p = contact->GetManifold()->pointCount > 0 ? m.points[0]
                                                      : contact->GetFixtureA()->GetBody()->GetPosition();
    b2Vec2 va = contact->GetFixtureA()->GetBody()->GetLinearVelocityFromWorldPoint(p);
    b2Vec2 vb = contact->GetFixtureB()->GetBody()->GetLinearVelocityFromWorldPoint(p);
    auto key = pairKey(a, b);
    // Stores the newer collider's velocity relative to the older one, whichever fixture Box2D
    // calls A. With the older at rest and the newer falling at (0, -3), it is (0, -3). A pair with
    // several fixtures keeps its first value of the step.
    if (!impacts.count(key)) impacts[key] = a->sequence() < b->sequence() ? ev(vb - va) : ev(va - vb);
}

// Makes the key independent of argument order: sequences 7 and 3 give (3, 7) either way.
std::pair<uint64_t, uint64_t> PhysicsWorld2D::pairKey(const Collider2D* a, const Collider2D* b) {
    uint64_t x = a->sequence(), y = b->sequence();
    return x < y ? std::make_pair(x, y) : std::make_pair(y, x);
}

// Registers the collider without touching Box2D. The invalid watch and the all-ones key and epoch
// make the next sync treat shape, body and pose as changed.
void PhysicsWorld2D::add(Collider2D* c) {
    auto* rt = c->runtime();
    if (rt->registered) return;
    rt->registered = true;
    rt->watch.valid = false;
    rt->key = ~0ull;
    rt->attachEpoch = ~0ull;
    rt->fixturesDirty = true;
    // Keeps the list sorted by sequence, so its order does not depend on when colliders were
    // enabled.
    auto it = std::lower_bound(colliders.begin(), colliders.end(), c,
                               [](Collider2D* x, Collider2D* y) { return x->sequence() < y->sequence(); });
    // An empty box until its first sync.
    rt->world = Shape2D{};
    rt->world.boundsMin = {1, 1};
    rt->world.boundsMax = {-1, -1};
    colliders.insert(it, c);
    reindex();
}

void PhysicsWorld2D::remove(Collider2D* c) {
    auto* rt = c->runtime();
    if (!rt->registered) return;
    // Cleared first, because dispatch() reads this flag to end the collider's pairs.
    rt->registered = false;
    clearCollider(*rt, true);
    std::erase(colliders, c);
    reindex();
    // Its pairs end; exits follow in the next callback phase.
}

// Resets a collider's Box2D side. destroyBodies is false when the whole world is about to go, and
// the pointers are then merely forgotten.
void PhysicsWorld2D::clearCollider(Collider2D::Runtime& rt, bool destroyBodies) {
    if (destroyBodies && world) {
        if (rt.fixtureBody)
            for (b2Fixture* f : rt.fixtures) rt.fixtureBody->DestroyFixture(f);
        // The fixtures are gone by now, so destroying the body has none left to report through
        // SayGoodbye.
        if (rt.own) world->DestroyBody(rt.own);
        // A Rigidbody2D that lost fixtures also lost their mass. The collider's own body is
        // excluded, as it has just been destroyed.
        if (rt.fixtureBody && rt.fixtureBody != rt.own) markMass(rt.fixtureBody);
    }
    rt.fixtures.clear();
    rt.fixtureBody = nullptr;
    rt.own = nullptr;
    rt.fixturesDirty = true;
    rt.body.reset();
    rt.attachEpoch = ~0ull;
}

// Finds the Rigidbody2D behind a Box2D body and flags it; the actual work waits for applyMass, so
// several changes in one sync cost one recalculation.
void PhysicsWorld2D::markMass(b2Body* b) {
    for (Rigidbody2D* r : bodies)
        if (r->runtime()->body == b) r->runtime()->massDirty = true;
}

void PhysicsWorld2D::add(Rigidbody2D* b) {
    auto* rt = b->runtime();
    if (rt->registered) return;
    rt->registered = true;
    rt->watch.valid = false;
    bodies.push_back(b);
    // A new body may now be the nearest one above some colliders. Raising the epoch makes each
    // collider look up its body again at its next sync.
    ++attachEpoch;
}

void PhysicsWorld2D::remove(Rigidbody2D* b) {
    auto* rt = b->runtime();
    if (!rt->registered) return;
    rt->registered = false;
    if (rt->body && world) {
        // Velocities are saved in the component, angular in degrees, so that syncBody can start a
        // new body with them if this one is registered again.
        b->velocity_ = ev(rt->body->GetLinearVelocity());
        b->angularVelocity_ = rt->body->GetAngularVelocity() / kDeg;
        // Its colliders lose their fixtures with the body.
        for (Collider2D* c : colliders)
            if (c->runtime()->fixtureBody == rt->body) {
                c->runtime()->fixtures.clear();
                c->runtime()->fixtureBody = nullptr;
                c->runtime()->fixturesDirty = true;
            }
        // Joints on this body are freed as well; Box2D reports them through SayGoodbye.
        world->DestroyBody(rt->body);
    }
    rt->body = nullptr;
    std::erase(bodies, b);
    ++attachEpoch;
}

// Just queues the joint. The Box2D joint is built by syncJoint during a step, when both bodies
// have been synced.
void PhysicsWorld2D::add(Joint2D* j) {
    if (j->runtime()->registered) return;
    j->runtime()->registered = true;
    j->runtime()->dirty = true;
    joints.push_back(j);
}

void PhysicsWorld2D::remove(Joint2D* j) {
    auto* rt = j->runtime();
    if (!rt->registered) return;
    rt->registered = false;
    if (rt->joint && world) world->DestroyJoint(rt->joint);
    rt->joint = nullptr;
    std::erase(joints, j);
}

b2BodyType PhysicsWorld2D::typeOf(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Dynamic:
            return b2_dynamicBody;
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            return b2_staticBody;
    }
    // Reached for a number outside the enum, which is treated as dynamic.
    return b2_dynamicBody;
}

// Creates the Box2D body on first use; later calls pass on just the differences between component
// and body. Must run before the colliders on it are synced, since they need the body to exist.
void PhysicsWorld2D::syncBody(Rigidbody2D& r) {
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
        // Lets code that holds the Box2D body find its component.
        rt.body->GetUserData().pointer = reinterpret_cast<uintptr_t>(&r);
        rt.type = r.bodyType;
        rt.freeze = r.freezeRotation;
        rt.massDirty = true;
        // Records the pose just used, so the next sync does not take it for a move.
        rt.watch.snap(t);
        return;
    }
    if (rt.type != r.bodyType) {
        rt.body->SetType(typeOf(r.bodyType));
        rt.type = r.bodyType;
        // SetType makes Box2D recompute the mass from the fixtures, which drops a custom mass, so
        // applyMass has to run again. SetFixedRotation below does the same.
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

// Works out mass, center and inertia. It runs last in sync() because the starting values are
// summed from the fixtures, which must be up to date by then.
void PhysicsWorld2D::applyMass(Rigidbody2D& r) {
    auto& rt = *r.runtime();
    if (!rt.body || !rt.massDirty) return;
    rt.massDirty = false;
    rt.mass = r.mass;
    rt.autoMass = r.useAutoMass;
    // Starts again from the fixture densities, so that an earlier override is not scaled a second
    // time.
    rt.body->ResetMassData();
    if (rt.body->GetType() != b2_dynamicBody) return;
    b2MassData md;
    rt.body->GetMassData(&md);
    // Box2D gives inertia about the body origin, so it is moved to the center of mass, scaled with
    // the mass and moved back. Mass 2, inertia 10, center (1, 0) gives 8 about the center; a
    // wanted mass of 6 scales that to 24, and the result is 24 + 6 = 30.
    if (!r.useAutoMass && r.mass > 0) {
        float m0 = md.mass;
        float ic = md.I - m0 * b2Dot(md.center, md.center);
        float scale = m0 > 0 ? r.mass / m0 : 1.f;
        // Without mass from fixtures there is nothing to scale, so a tenth of the mass is used:
        // mass 5 gives 0.5.
        ic = m0 > 0 ? ic * scale : r.mass * 0.1f;
        md.mass = r.mass;
        md.I = ic + md.mass * b2Dot(md.center, md.center);
    }
    // Moves the center but keeps the inertia about it, adding the offset part for the new place.
    if (r.comSet_) {
        float ic = md.I - md.mass * b2Dot(md.center, md.center);
        md.center = b2(r.centerOfMass_);
        md.I = ic + md.mass * b2Dot(md.center, md.center);
    }
    if (r.freezeRotation) md.I = 0;
    rt.body->SetMassData(&md);
}

// Searches from the collider's object upwards for the nearest enabled, registered body. A disabled
// one is passed over and the search goes on to its parents.
Rigidbody2D* PhysicsWorld2D::resolveBody(Collider2D& c) {
    for (Object* o = &c.object(); o; o = o->parentObject())
        if (auto* r = o->getComponent<Rigidbody2D>())
            if (r->isActiveAndEnabled() && r->runtime()->registered) return r;
    return nullptr;
}

// Removes the fixtures but keeps the collider's own body, and leaves fixturesDirty to the caller.
void PhysicsWorld2D::destroyFixtures(Collider2D::Runtime& rt) {
    if (rt.fixtureBody) {
        for (b2Fixture* f : rt.fixtures) rt.fixtureBody->DestroyFixture(f);
        if (rt.fixtureBody != rt.own) markMass(rt.fixtureBody);
    }
    rt.fixtures.clear();
    rt.fixtureBody = nullptr;
}

// Replaces the collider's fixtures on the given body. Box2D shapes cannot follow a scaled or
// offset transform, so the local shape is first converted into the body's space.
void PhysicsWorld2D::buildFixtures(Collider2D& c, b2Body* body, const Mat4& worldM) {
    auto& rt = *c.runtime();
    destroyFixtures(rt);
    rt.fixturesDirty = false;
    // These copies are what syncCollider compares against. They are taken before the trigger exit,
    // otherwise a trigger would look changed at each sync.
    rt.trigger = c.isTrigger;
    rt.friction = c.sharedMaterial.friction;
    rt.bounciness = c.sharedMaterial.bounciness;
    rt.density = c.density;
    if (c.isTrigger) return;  // triggers are found by the world itself, never by the solver
    Mat4 bodyM = poseMatrix(ev(body->GetPosition()), body->GetAngle());
    // The collider's pose as seen from the body. syncCollider compares it later to tell whether
    // the body carried the collider or it shifted on its own.
    rt.relative = glm::inverse(bodyM) * worldM;
    Shape2D s;
    transformShape(rt.local, rt.relative, s);
    b2FixtureDef fd;
    fd.friction = c.sharedMaterial.friction;
    fd.restitution = c.sharedMaterial.bounciness;
    fd.density = c.density;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    // Adds one convex polygon, or nothing when Box2D could not take it: too few or too many
    // points, almost no area, or an edge so short that Box2D would weld its ends.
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
            // A radius of zero is raised to Box2D's smallest useful length.
            cs.m_radius = std::max(s.radius, b2_linearSlop);
            fd.shape = &cs;
            rt.fixtures.push_back(body->CreateFixture(&fd));
            break;
        }
        case Shape2D::Kind::Polygons:
            for (auto& path : s.paths) {
                // A convex outline within the vertex limit becomes one fixture; a concave or
                // larger one is cut into triangles, each a fixture of its own. One collider can
                // therefore have several contacts with the same neighbor.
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
                    // Points are joined in order without closing the loop, so four points give
                    // three edges. Near-zero segments are left out, as Box2D needs edges of some
                    // length.
                    if (glm::length(path[i + 1] - path[i]) < b2_linearSlop) continue;
                    b2EdgeShape es;
                    es.SetTwoSided(b2(path[i]), b2(path[i + 1]));
                    fd.shape = &es;
                    rt.fixtures.push_back(body->CreateFixture(&fd));
                }
            break;
    }
    rt.fixtureBody = body;
    // More fixtures mean more mass for a Rigidbody2D. The collider's own body is static and needs
    // no update.
    if (body != rt.own) markMass(body);
}

// Brings one collider's shape, body link and fixtures in line with its component and transform.
// The attached Rigidbody2D must be synced first, or its Box2D body may be missing and the collider
// would be treated as bodiless.
void PhysicsWorld2D::syncCollider(Collider2D& c) {
    auto& rt = *c.runtime();
    const Transform& t = c.transform();
    bool moved = rt.watch.changed(t);
    // A changed key stands for changed shape parameters, so the local shape is recomputed just
    // then.
    uint64_t key = c.shapeKey();
    bool reshaped = key != rt.key;
    if (reshaped) {
        c.localShape(rt.local);
        rt.key = key;
        rt.fixturesDirty = true;
    }
    // The body can change when bodies come or go, which raises the epoch, or when the object gets
    // a new parent, which is looked for on a move.
    if (rt.attachEpoch != attachEpoch || moved) {
        Rigidbody2D* b = resolveBody(c);
        // The all-ones epoch marks a collider that was never attached. Without that test a
        // bodiless one would compare null with null and look unchanged.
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
        // Makes Box2D ask ShouldCollide again for existing contacts. This stands before the early
        // return, so a change of layer alone is handled too.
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
            // The new body has no fixtures yet, so they must be built even if the shape is
            // unchanged.
            rt.fixturesDirty = true;
        } else if (moved) {
            rt.own->SetTransform({p.x, p.y}, a);
        }
        target = rt.own;
    } else if (rt.own) {
        // The collider has gained a Rigidbody2D, so its fixtures and its private static body go
        // before new fixtures are built on the real one.
        destroyFixtures(rt);
        world->DestroyBody(rt.own);
        rt.own = nullptr;
        rt.fixturesDirty = true;
    }
    // The collider moved but still sits in the same place on its body, as when the body carried
    // it. Keeping the fixtures also keeps their contacts; rebuilding would end them and begin new
    // ones.
    if (!rt.fixturesDirty && target == rt.fixtureBody) {
        Mat4 rel = glm::inverse(poseMatrix(ev(target->GetPosition()), target->GetAngle())) * m;
        if (nearlyEqual(rel, rt.relative)) return;
    }
    buildFixtures(c, target, m);
}

// Syncs one collider on demand, body first. During a step it does nothing, since the step itself
// moves bodies and refreshes shapes.
void PhysicsWorld2D::syncOne(Collider2D& c) {
    if (inStep) return;
    ensure();
    if (Rigidbody2D* b = resolveBody(c)) syncBody(*b);
    syncCollider(c);
}

// The order matters: colliders need the Box2D bodies, and masses need the finished fixtures.
void PhysicsWorld2D::sync() {
    ensure();
    auto bs = bodies;
    for (Rigidbody2D* b : bs) syncBody(*b);
    for (Collider2D* c : colliders) syncCollider(*c);
    for (Rigidbody2D* b : bs) applyMass(*b);
}

// Creates, rebuilds or drops the Box2D joint so that it matches the current bodies. A missing,
// disabled or unregistered connected body is replaced by ground.
void PhysicsWorld2D::syncJoint(Joint2D& j) {
    auto& rt = *j.runtime();
    Rigidbody2D* own = j.attachedRigidbody();
    b2Body* a = own && own->runtime()->registered ? own->runtime()->body : nullptr;
    Rigidbody2D* other = j.connectedBody.get();
    b2Body* b = other && other->isActiveAndEnabled() && other->runtime()->registered ? other->runtime()->body
                                                                                     : ground;
    // A joint needs two different bodies, so without its own body, or with both ends on the same
    // one, it is removed until that changes.
    if (!a || !b || a == b) {
        if (rt.joint) world->DestroyJoint(rt.joint);
        rt.joint = nullptr;
        return;
    }
    // Box2D cannot move a joint to other bodies, so a changed end means a new joint.
    if (rt.joint && (rt.dirty || rt.a != a || rt.b != b)) {
        world->DestroyJoint(rt.joint);
        rt.joint = nullptr;
    }
    JointBodies2D bodies{*world, a, b, ground};
    if (!rt.joint) {
        rt.joint = j.createJoint(bodies);
        rt.a = a;
        rt.b = b;
        rt.dirty = false;
    }
    // Motor and target values are applied every step.
    if (rt.joint) j.updateJoint(*rt.joint, bodies);
}

// Runs one fixed step: sync, joints, requested moves, the Box2D step, poses back to transforms,
// then gathering of contacts and triggers, and callbacks last.
void PhysicsWorld2D::step(float dt) {
    if (colliders.empty() && bodies.empty()) {
        // Still deliver exits of pairs whose colliders left.
        if (!pairs.empty()) dispatch();
        return;
    }
    sync();
    // Turns syncOne into a no-op until the results have been collected.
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
        // The velocities from before the move are kept, as the ones set next serve just to reach
        // the target in this step.
        saved.push_back({r, rt.body->GetLinearVelocity(), rt.body->GetAngularVelocity()});
        // The velocity that covers the way in one step: from (0, 0) to (1, 0) with dt 0.02 it is
        // (50, 0).
        if (rt.hasMove) rt.body->SetLinearVelocity(b2((rt.movePos - ev(rt.body->GetPosition())) / dt));
        if (rt.hasMoveRot) {
            float d = rt.moveRot * kDeg - rt.body->GetAngle();
            rt.body->SetAngularVelocity(d / dt);
        }
        // Box2D does not move sleeping bodies, so the body is woken for its move.
        rt.body->SetAwake(true);
    }
    // Emptied here so that BeginContact records impacts of this step alone.
    impacts.clear();
    // 8 velocity and 3 position iterations for the solver.
    world->Step(dt, 8, 3);
    // Gives back the earlier velocity, so that the body does not coast on past its target, and
    // clears the request.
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
        // Box2D knows x and y alone, so the transform keeps its z.
        if (cur.x != p.x || cur.y != p.y) t.setPosition({p.x, p.y, cur.z});
        if (std::fabs(ca - a) > 1e-7f) {
            // Applies the difference as a turn about the z axis instead of writing a new rotation,
            // which preserves any tilt about the other axes.
            Quat dq = glm::angleAxis(a - ca, Vec3(0, 0, 1));
            t.setRotation(dq * t.rotation());
        }
        // Without this the next syncBody would take the step's own result for a move by code and
        // teleport the body.
        rt.watch.snap(t);
    }
    // World shapes follow the bodies before triggers are tested (bodiless colliders did not move).
    if (anyMoved)
        for (Collider2D* c : colliders)
            if (c->runtime()->body) refreshWorldShape(*c);
    collectContacts();
    collectTriggers();
    // Lowered before the callbacks, so that colliders they change can be synced at once.
    inStep = false;
    dispatch();
}

// Updates just the world shape and its query box after a step, leaving body link and fixtures
// alone.
void PhysicsWorld2D::refreshWorldShape(Collider2D& c) {
    auto& rt = *c.runtime();
    const Transform& t = c.transform();
    if (!rt.watch.changed(t)) return;
    transformShape(rt.local, t.localToWorldMatrix(), rt.world);
    updateBox(c);
    // The pose relative to the fixtures' body is unchanged when the body carried it; re-check next sync.
    rt.watch.snap(t);
}

// Finds or creates the pair and marks it as touching in this step. The reference points into the
// pairs vector, so it must not be kept past the next call, which may grow it.
PhysicsWorld2D::Pair& PhysicsWorld2D::touch(Collider2D* a, Collider2D* b, bool trigger) {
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

void PhysicsWorld2D::collectContacts() {
    for (b2Contact* c = world->GetContactList(); c; c = c->GetNext()) {
        // Box2D's list also holds contacts whose bounding boxes overlap while the shapes do not
        // touch.
        if (!c->IsTouching() || !c->IsEnabled()) continue;
        auto* a = reinterpret_cast<Collider2D*>(c->GetFixtureA()->GetUserData().pointer);
        auto* b = reinterpret_cast<Collider2D*>(c->GetFixtureB()->GetUserData().pointer);
        if (!a || !b || !inSim(*a) || !inSim(*b)) continue;
        Pair& p = touch(a, b, false);
        b2WorldManifold m;
        c->GetWorldManifold(&m);
        int n = c->GetManifold()->pointCount;
        // The largest count of a single contact, not a sum: contacts with 2 and 1 points give 2.
        p.contacts = std::max(p.contacts, n);
        if (n > 0) {
            p.point = ev(m.points[0]);
            // Box2D's normal points from fixture A to B; store it from side b towards side a.
            Vec2 nrm = ev(m.normal);
            p.normal = p.a.get() == a ? -nrm : nrm;
        }
        auto ik = impacts.find(pairKey(a, b));
        // Taken at the first touch and left alone afterwards, so later stay events still show the
        // speed of impact.
        if (!p.was && ik != impacts.end()) p.relVel = ik->second;
    }
}

// Triggers have no fixtures, so Box2D does not report them. Each trigger is instead tested against
// the other colliders by world shape.
void PhysicsWorld2D::collectTriggers() {
    const auto& ps = ProjectSettings::get();
    for (size_t i = 0; i < colliders.size(); ++i) {
        Collider2D* t = colliders[i];
        if (!t->isTrigger || !inSim(*t)) continue;
        auto& trt = *t->runtime();
        for (size_t k = 0; k < colliders.size(); ++k) {
            Collider2D* o = colliders[k];
            if (o == t || !inSim(*o)) continue;
            // Triggers at positions 2 and 5 are tested when i is 2 and skipped when i is 5.
            if (o->isTrigger && k < i) continue;  // trigger pairs once
            auto& ort = *o->runtime();
            Rigidbody2D* rb1 = trt.body.get();
            Rigidbody2D* rb2 = ort.body.get();
            // Two colliders without a body do not set off events, and neither do two parts of the
            // same body.
            if (!rb1 && !rb2) continue;
            if (rb1 && rb1 == rb2) continue;
            if (!ps.layersCollide2D(t->object().layer(), o->object().layer())) continue;
            if (!geom2d::overlap(trt.world, ort.world, 0.f)) continue;
            touch(t, o, true);
        }
    }
}

// Calls the hook on the collider's object and also on its body's object when that is a different
// one, so a script beside the Rigidbody2D hears of its child colliders.
void PhysicsWorld2D::deliver(Collider2D* self, const std::function<void(IPhysicsCallbacks2D&)>& fn,
                             const char* hook) {
    if (!self) return;
    Object& o = self->object();
    if (o.isMarkedDestroyed()) return;
    std::vector<Object*> targets{&o};
    if (Rigidbody2D* rb = self->runtime()->body.get())
        if (&rb->object() != &o) targets.push_back(&rb->object());
    for (Object* t : targets) {
        // The receivers are gathered as Refs before the first call, since a callback may add,
        // disable or destroy components; each is checked again right before its turn.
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

// Describes the collision as one side sees it. Velocity and normal are stored from the view of
// side a, the older collider, so they are negated for side b.
Collision2D PhysicsWorld2D::collisionFor(const Pair& p, bool sideA) {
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

// Turns the difference between the last step (was) and this one (now) into enter, stay and exit
// events. All bookkeeping is finished before the first callback, so callbacks see the new touching
// state.
void PhysicsWorld2D::dispatch() {
    // Pairs whose collider left stop touching now.
    for (auto& p : pairs) {
        Collider2D* a = p.a.get();
        Collider2D* b = p.b.get();
        if (!a || !b || !a->runtime()->registered || !b->runtime()->registered || !inSim(*a) || !inSim(*b))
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
    // This step's result becomes the next step's past, and now is lowered so that a pair must be
    // touched again to last.
    for (auto& p : pairs) {
        p.was = p.now && p.a && p.b;
        p.now = false;
    }
    // Pairs that ended are dropped. The rest change places, so the index has to be rebuilt from
    // scratch.
    std::erase_if(pairs, [](const Pair& p) { return !p.was; });
    pairIndex.clear();
    for (size_t i = 0; i < pairs.size(); ++i) pairIndex[pairKey(pairs[i].a.get(), pairs[i].b.get())] = i;

    for (auto& e : events) {
        // Events refer to positions in the snapshot, not in pairs, which has been compacted since.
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

// Reports the state as of the latest dispatch and counts trigger pairs as well as solid contacts.
bool PhysicsWorld2D::touchingNow(const Collider2D& a, const Collider2D& b) const {
    auto it = pairIndex.find(pairKey(&a, &b));
    return it != pairIndex.end() && pairs[it->second].was;
}

// True if any current partner of c, on whichever side of the pair it is stored, lies on a layer in
// mask.
bool PhysicsWorld2D::touchingLayers(const Collider2D& c, uint32_t mask) const {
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

// ---------------------------------------------------------------- Physics2D

Vec2 Physics2D::gravity() {
    auto& w = PhysicsWorld2D::get();
    return w.gravityOverride ? w.gravity : ProjectSettings::get().gravity2D;
}
void Physics2D::setGravity(Vec2 g) {
    auto& w = PhysicsWorld2D::get();
    // Once set, this value wins over the project's gravity until resetAll clears the flag.
    w.gravityOverride = true;
    w.gravity = g;
}
bool Physics2D::queriesHitTriggers() { return PhysicsWorld2D::get().hitTriggers; }
void Physics2D::setQueriesHitTriggers(bool on) { PhysicsWorld2D::get().hitTriggers = on; }
void Physics2D::syncTransforms() {
    auto& w = PhysicsWorld2D::get();
    // Returns before sync() so that a scene without 2D physics does not create a Box2D world.
    if (w.colliders.empty() && w.bodies.empty()) return;
    w.sync();
}
void Physics2D::simulate(float dt) { PhysicsWorld2D::get().step(dt); }
int Physics2D::colliderCount() { return static_cast<int>(PhysicsWorld2D::get().colliders.size()); }
// Syncs first, so world shapes and boxes are current. The reference is the live list: adding or
// removing a collider while looping over it breaks the loop.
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
    // An invalid layer counts as ignored, matching a mask that has just the bits 0 to 31.
    if (a < 0 || a > 31 || b < 0 || b > 31) return true;
    return !ProjectSettings::get().layersCollide2D(a, b);
}
void Physics2D::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        log::error(format("Physics2D.ignoreLayerCollision: layer out of range ({0}, {1})", a, b));
        return;
    }
    // The settings store whether layers collide, hence the negation.
    ProjectSettings::get().setCollision2D(a, b, !ignore);
    // Contacts that already exist keep their old answer until their fixtures are filtered again.
    for (Collider2D* c : PhysicsWorld2D::get().colliders)
        for (b2Fixture* f : c->runtime()->fixtures) f->Refilter();
}

namespace {
// Static initialization hooks the simulation into the fixed step and registers the reset of the
// world's state.
const bool g_physicsRegistered = [] {
    World::get().addSystem(Phase::FixedStep, SystemOrder::Physics2DStep, "physics2d.step",
                           [] { Physics2D::simulate(Time::fixedDeltaTime()); });
    registerStaticReset([] { PhysicsWorld2D::get().resetAll(); });
    return true;
}();
}  // namespace

}  // namespace engine
