// Rigidbody2D: velocities, forces and moves go to its Box2D body, or wait in the component until it exists.
#include "engine/physics2d/PhysicsWorld2D.hpp"

namespace engine {

using namespace physics2d;

// Forwards velocity, force and pose calls to the component's Box2D body, which liveBody looks up
// after running a sync if a registered component has none yet. Velocities and the centre of mass
// are also kept in the component, so their accessors still answer without a body. Callers work in
// degrees and kDeg converts to Box2D's radians. Centre of mass edits set massDirty, and the force
// calls run applyMass before they act on the body.
Rigidbody2D::Rigidbody2D() : rt_(new Runtime) {}
Rigidbody2D::~Rigidbody2D() {
    // The world's lists hold raw pointers to this component, so it leaves them before rt_ is
    // freed.
    PhysicsWorld2D::get().remove(this);
    delete rt_;
}
void Rigidbody2D::onEnable() { PhysicsWorld2D::get().add(this); }
void Rigidbody2D::onDisable() { PhysicsWorld2D::get().remove(this); }

// Returns null while unregistered and may still do so after the sync, so callers test the result.
// Even a const getter can trigger that sync.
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
    // A separate flag lets (0, 0) count as an override.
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
    // Without a body the force is dropped, not queued.
    if (!b) return;
    // Box2D turns an impulse into velocity at once with the body's current mass, so applyMass goes
    // first: an impulse of 10 on a dynamic body of mass 2 adds 5.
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
    // Only stored here, so a second call before the target is used replaces the first. Rotation
    // has its own flag and can be requested alone.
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
    // Turns by the difference about world z, which keeps any tilt on the other axes: going from 30
    // to 90 degrees, dq is 60.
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
    // The fallback ignores p and any spin.
    return b ? ev(b->GetLinearVelocityFromWorldPoint(b2(p))) : velocity_;
}

}  // namespace engine
