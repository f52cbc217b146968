#pragma once
// A character's irises follow the first touch, each within its free-move radius; a forced look at a
// target makes the eyes blind to the finger for the move time plus the lockout (1.1 s by default).
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Types.hpp"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

class CharacterEyeFollow : public engine::Component {
  public:
    engine::Ref<engine::Transform> _leftIris, _rightIris;
    float _irisFreeMoveRadius = 0.2f;
    float _irisMoveDuration = 0.1f;
    float _forceLookLockout = 1.f;
    engine::Ref<engine::Camera> _camera;
    bool _blind = false;
    engine::Vec3 _leftIrisCenterPosition{0, 0, 0}, _rightIrisCenterPosition{0, 0, 0};

    void LookAt(engine::Vec3 point);
    void ForceLookAt(engine::Transform* target);
    void awake() override;
    void update() override;
};
