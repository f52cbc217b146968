#pragma once
// 2D joints between the body on the joint's object and a connected body (or the world when none).
// Angles in degrees, motor speeds in degrees per second (positive is counter-clockwise). A motor turns the
// connected body relative to the joint's own body (a wheel joint sits on the chassis, the wheel is the
// connected body); without a connected body the joint's own body turns the other way relative to the world.
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Types.hpp"

class b2Joint;

namespace engine {

class Rigidbody2D;
struct JointBodies2D;

struct JointMotor2D {
    float motorSpeed = 0.f;  // degrees per second
    float maxMotorTorque = 10000.f;
};

struct JointSuspension2D {
    float dampingRatio = 0.7f;
    float frequency = 2.f;  // Hz
    float angle = 90.f;     // degrees, in the joint body's space
};

struct JointAngleLimits2D {
    float min = 0.f;
    float max = 359.f;
};

class Joint2D : public Component {
  public:
    Joint2D();
    ~Joint2D() override;

    Ref<Rigidbody2D> connectedBody;
    bool enableCollision = false;
    float breakForce = 0.f;  // 0: unbreakable

    Rigidbody2D* attachedRigidbody() const;

    void onEnable() override;
    void onDisable() override;

    struct Runtime;
    Runtime* runtime() const { return rt_; }
    // Rebuilds the joint before the next step (after changing anchors or bodies).
    void invalidate();

    // Each kind fills its own Box2D definition from its fields (null when the kind makes no joint), and
    // refreshes before every step the values that may change while it runs (motors, targets). Called by
    // the physics world; a new kind overrides these two in a file of its own.
    virtual b2Joint* createJoint(const JointBodies2D& bodies);
    virtual void updateJoint(b2Joint& joint, const JointBodies2D& bodies);

  private:
    Runtime* rt_ = nullptr;
};

// Anchor-based joints: `anchor` on this body, `connectedAnchor` on the connected body (or in the world).
class AnchoredJoint2D : public Joint2D {
  public:
    Vec2 anchor{0, 0};
    Vec2 connectedAnchor{0, 0};
    bool autoConfigureConnectedAnchor = true;
};

class WheelJoint2D : public AnchoredJoint2D {
  public:
    b2Joint* createJoint(const JointBodies2D& bodies) override;
    void updateJoint(b2Joint& joint, const JointBodies2D& bodies) override;
    JointSuspension2D suspension;
    bool useMotor = false;
    JointMotor2D motor;
    void setMotorSpeed(float degPerSec) {
        motor.motorSpeed = degPerSec;
        useMotor = true;
    }
    // Current joint speed (degrees per second) and translation along the suspension axis.
    float jointSpeed() const;
    float jointTranslation() const;
};

class HingeJoint2D : public AnchoredJoint2D {
  public:
    b2Joint* createJoint(const JointBodies2D& bodies) override;
    void updateJoint(b2Joint& joint, const JointBodies2D& bodies) override;
    bool useMotor = false;
    JointMotor2D motor;
    bool useLimits = false;
    JointAngleLimits2D limits;
    float jointAngle() const;  // degrees
    float jointSpeed() const;  // degrees per second
};

class DistanceJoint2D : public AnchoredJoint2D {
  public:
    b2Joint* createJoint(const JointBodies2D& bodies) override;
    float distance = 1.f;
    bool autoConfigureDistance = true;
    bool maxDistanceOnly = false;
};

class FixedJoint2D : public AnchoredJoint2D {
  public:
    b2Joint* createJoint(const JointBodies2D& bodies) override;
    float dampingRatio = 0.f;
    float frequency = 0.f;
};

class SpringJoint2D : public AnchoredJoint2D {
  public:
    b2Joint* createJoint(const JointBodies2D& bodies) override;
    float distance = 0.005f;
    bool autoConfigureDistance = true;
    float dampingRatio = 0.f;
    float frequency = 1.f;
};

// Pulls a local anchor of the body towards a world target.
class TargetJoint2D : public Joint2D {
  public:
    b2Joint* createJoint(const JointBodies2D& bodies) override;
    void updateJoint(b2Joint& joint, const JointBodies2D& bodies) override;
    Vec2 anchor{0, 0};
    Vec2 target{0, 0};
    float maxForce = 1000.f;
    float dampingRatio = 1.f;
    float frequency = 5.f;
};

}  // namespace engine
