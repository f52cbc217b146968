#pragma once
// A trail that flies from point A to a point B along an arc about the world origin in one second.
#include "engine/core/Component.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Transform.hpp"

namespace OrvoBase::GameTemplates::_Helper::A2BTrail::Scripts {

// The spherical interpolation about the origin: the direction turns evenly, the distance changes linearly.
engine::Vec3 SlerpAboutOrigin(engine::Vec3 a, engine::Vec3 b, float t);

class A2BTrail : public engine::Component {
  public:
    engine::Ref<engine::Transform> _fromTransform;

    void MoveTo(engine::Transform* b);

  private:
    engine::Routine fly(engine::Vec3 a, engine::Vec3 b);
    engine::RoutineHandle _flight;
};

}  // namespace OrvoBase::GameTemplates::_Helper::A2BTrail::Scripts
