/*
 * Resamples a spline into the points of a 2D edge collider, taking the samples from world space to
 * the spline object's local space. All the work happens inside SetPoints, so a spline changed
 * later needs another call. A missing reference or a spline too short to have a segment is logged
 * and leaves the collider's old points in place.
 */
#include "gamekit/templates/car_game/SplineToEdgeCollider.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/TypeRegistry.hpp"

using namespace engine;

namespace OrvoBase::Core::GameTemplates::CarGame {

void SplineToEdgeCollider::SetPoints() {
    SplineComponent* s = _spline.get();
    EdgeCollider2D* edge = _edgeCollider2D.get();
    if (!s || !edge) {
        log::error("SplineToEdgeCollider on " + object().path() + ": " +
                   (!s ? "_spline" : "_edgeCollider2D") + " is not set; the collider is left as it is");
        return;
    }
    const Spline& curve = s->spline();
    if (curve.pointCount() < 2) {
        log::error("SplineToEdgeCollider on " + object().path() +
                   ": the spline has fewer than two points; the collider is left as it is");
        return;
    }
    // The spline is kept in world space; its samples go back into the spline object's space.
    const Transform& space = s->transform();
    std::vector<Vec2> points;
    // The + 1 adds the closing end point: 3 segments make 3 * 16 = 48 steps and so 49 points.
    for (const Vec3& p : curve.sample(curve.segmentCount() * kSamplesPerSegment + 1)) {
        const Vec3 local = space.inverseTransformPoint(p);
        points.push_back({local.x, local.y});
    }
    edge->setPoints(std::move(points));
}

}  // namespace OrvoBase::Core::GameTemplates::CarGame

using SplineToEdgeCollider = OrvoBase::Core::GameTemplates::CarGame::SplineToEdgeCollider;
ENGINE_COMPONENT(SplineToEdgeCollider, "OrvoBase.Core.GameTemplates.CarGame.SplineToEdgeCollider") {
    t.field("_spline", &SplineToEdgeCollider::_spline);
    t.field("_edgeCollider2D", &SplineToEdgeCollider::_edgeCollider2D);
    t.op("SetPoints", &SplineToEdgeCollider::SetPoints);
}
