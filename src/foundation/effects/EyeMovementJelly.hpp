#pragma once
// A pupil that follows the held pointer within maxDistance, turning toward it and stretching like
// jelly while pressed, then easing back to the centre and snapping there on release.
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Types.hpp"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

class EyeMovementJelly : public engine::Component {
  public:
    engine::Ref<engine::Transform> pupil;
    float maxDistance = 0.3f;
    float followSpeed = 8.f;
    float stretchAmount = 0.15f;
    float pressStretchMultiplier = 2.f;
    float scaleSpeed = 8.f;
    engine::Ref<engine::Camera> cam;
    engine::Vec3 originalScale{1, 1, 1};
    bool returningToCenter = false;

    void MovePupil(engine::Vec3 targetPosition, bool isPressing);
    void start() override;
    void update() override;
};
