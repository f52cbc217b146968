#pragma once
// 2D rigid bodies. Angles and angular velocities are in degrees; lengths in world units.
#include <cstdint>

#include "engine/core/Component.hpp"
#include "engine/core/Types.hpp"

namespace engine {

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };
enum class ForceMode2D { Force = 0, Impulse = 1 };

class Rigidbody2D : public Component {
  public:
    Rigidbody2D();
    ~Rigidbody2D() override;

    // Fields may be written directly; the physics world applies them before the next step.
    RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
    void setBodyType(RigidbodyType2D t) { bodyType = t; }
    bool isKinematic() const { return bodyType == RigidbodyType2D::Kinematic; }

    // With auto mass off the body's mass is `mass`, otherwise the colliders' density decides.
    float mass = 1.f;
    bool useAutoMass = false;
    void setMass(float m) { mass = m; }
    float gravityScale = 1.f;
    float drag = 0.f;  // linear damping
    float angularDrag = 0.05f;
    bool freezeRotation = false;
    bool fixedAngle() const { return freezeRotation; }

    Vec2 velocity() const;
    void setVelocity(Vec2 v);
    float angularVelocity() const;  // degrees per second
    void setAngularVelocity(float degPerSec);
    // Local centre of mass; set it to override the colliders' centroid.
    Vec2 centerOfMass() const;
    void setCenterOfMass(Vec2 local);
    void resetCenterOfMass();
    Vec2 worldCenterOfMass() const;

    Vec2 position() const;
    float rotation() const;  // degrees

    void addForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
    void addForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode2D mode = ForceMode2D::Force);
    void addTorque(float torque, ForceMode2D mode = ForceMode2D::Force);
    // Kinematic moves reach the target during the next step (contacts see the motion).
    void movePosition(Vec2 p);
    void moveRotation(float degrees);
    // Teleport; velocities kept.
    void setPose(Vec2 p, float degrees);

    void sleep();
    void wakeUp();
    bool isAwake() const;
    bool isSleeping() const { return !isAwake(); }
    bool isTouchingLayers(uint32_t layerMask = 0xFFFFFFFFu) const;
    Vec2 getPointVelocity(Vec2 worldPoint) const;

    void onEnable() override;
    void onDisable() override;

    struct Runtime;
    Runtime* runtime() const { return rt_; }

  private:
    friend class PhysicsWorld2D;
    Vec2 centerOfMass_{0, 0};
    bool comSet_ = false;
    // Values kept while no simulated body exists.
    Vec2 velocity_{0, 0};
    float angularVelocity_ = 0.f;
    Runtime* rt_ = nullptr;
};

}  // namespace engine
