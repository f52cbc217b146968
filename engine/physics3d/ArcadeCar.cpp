#include "engine/physics3d/ArcadeCar.hpp"

#include <algorithm>

#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/physics3d/Rigidbody.hpp"

namespace engine {

void ArcadeCar::fixedUpdate() {
    Rigidbody* rb = object().getComponent<Rigidbody>();
    if (!rb || rb->isKinematic) return;
    const Transform& t = transform();
    Vec3 fwd = t.forward(), right = t.right();
    float m = std::clamp(motor, -1.f, 1.f), s = std::clamp(steering, -1.f, 1.f);
    rb->addForce(fwd * (m * motorForce * std::max(0.f, boost)), ForceMode::Force);
    Vec3 v = rb->velocity();
    float speed = glm::dot(v, fwd);
    Vec3 ang = rb->angularVelocity();
    ang.y = speed * s * turnRate;
    rb->setAngularVelocity(ang);
    v -= right * glm::dot(v, right) * std::clamp(grip, 0.f, 1.f);
    rb->setVelocity(v);
}

ENGINE_COMPONENT(ArcadeCar, "ArcadeCar") {
    t.field("motor", &ArcadeCar::motor);
    t.field("steering", &ArcadeCar::steering);
    t.field("boost", &ArcadeCar::boost);
    t.field("motorForce", &ArcadeCar::motorForce);
    t.field("turnRate", &ArcadeCar::turnRate);
    t.field("grip", &ArcadeCar::grip);
}

}  // namespace engine
