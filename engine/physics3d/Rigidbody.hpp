#pragma once
// 3D rigid bodies. Fields may be written directly; the world picks them up before the next step or
// query. Angular velocities are in degrees per second.
#include <cstdint>

#include "engine/core/Component.hpp"
#include "engine/core/Types.hpp"

namespace engine {

enum class ForceMode { Force = 0, Acceleration = 1, Impulse = 2, VelocityChange = 3 };

// Per-axis freezes of a body's motion (world axes), combined as bits.
struct RigidbodyConstraints {
    enum : uint32_t {
        None = 0,
        FreezePositionX = 1u << 1,
        FreezePositionY = 1u << 2,
        FreezePositionZ = 1u << 3,
        FreezeRotationX = 1u << 4,
        FreezeRotationY = 1u << 5,
        FreezeRotationZ = 1u << 6,
        FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
        FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
        FreezeAll = FreezePosition | FreezeRotation,
    };
};

class Rigidbody : public Component {
  public:
    Rigidbody();
    ~Rigidbody() override;

    float mass = 1.f;  // 0 or less reads as 1
    bool useGravity = true;
    bool isKinematic = false;
    float drag = 0.f;
    float angularDrag = 0.05f;
    uint32_t constraints = RigidbodyConstraints::None;  // RigidbodyConstraints bits

    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const;  // degrees per second
    void setAngularVelocity(Vec3 degPerSec);

    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    // Kinematic moves: the body reaches the pose in the next step, pushing dynamic bodies.
    void movePosition(Vec3 p);
    void moveRotation(Quat q);

    void sleep();
    void wakeUp();
    bool isSleeping() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    struct Runtime;
    Runtime* runtime() const { return rt_; }

  private:
    friend class PhysicsWorld3D;
    Runtime* rt_ = nullptr;
    Vec3 velocity_{0, 0, 0};
    Vec3 angularVelocity_{0, 0, 0};
    bool sleepFlag_ = false;  // kinematic bodies never deactivate; their sleep is this flag
};

}  // namespace engine
