#pragma once
// Lays a tile's ground line on its spline: SetPoints gives the edge collider the spline's samples (16 a
// segment, evenly spaced by distance) in the spline object's own space, z dropped. Run while a tile is
// authored, or bound in scene data.
#include "engine/anim/SplineComponents.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/physics2d/Collider2D.hpp"

namespace OrvoBase::Core::GameTemplates::CarGame {

class SplineToEdgeCollider : public engine::Component {
  public:
    static constexpr int kSamplesPerSegment = 16;

    engine::Ref<engine::SplineComponent> _spline;
    engine::Ref<engine::EdgeCollider2D> _edgeCollider2D;

    void SetPoints();
};

}  // namespace OrvoBase::Core::GameTemplates::CarGame
