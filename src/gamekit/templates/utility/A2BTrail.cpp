/*
 * Flies the object from _fromTransform to a target while t, fed by Time::deltaTime, runs from 0 to
 * 1. MoveTo puts it at A, clears the old trail and starts fly, which places it each frame with
 * SlerpAboutOrigin. Both end points are read once, so a transform that moves later is not
 * followed.
 */
#include "gamekit/templates/utility/A2BTrail.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TextFormat.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/render/TrailRenderer.hpp"

using namespace engine;

namespace OrvoBase::GameTemplates::_Helper::A2BTrail::Scripts {

// Turns the direction from a to b about the world origin while the length changes linearly. From
// (2, 0, 0) to (0, 4, 0) at t = 0.5 the direction is at 45 degrees and the length 3, about (2.12,
// 2.12, 0).
Vec3 SlerpAboutOrigin(Vec3 a, Vec3 b, float t) {
    // The last step of fly can pass 1, say 1.01; the clamp makes it land on b.
    t = std::clamp(t, 0.f, 1.f);
    const float la = glm::length(a), lb = glm::length(b);
    // A point at the origin has no direction to normalise, so the move is a straight line.
    if (la < 1e-6f || lb < 1e-6f) return a + (b - a) * t;
    const Vec3 da = a / la, db = b / lb;
    const float dot = std::clamp(glm::dot(da, db), -1.f, 1.f);
    const float theta = std::acos(dot);
    Vec3 dir;
    if (theta < 1e-5f) {
        dir = da;
    } else if (3.14159265f - theta < 1e-4f) {
        // Opposite directions: turn in the picture plane (about z, or x when the points lie on z).
        Vec3 axis = glm::cross(da, Vec3{0, 0, 1});
        if (glm::length(axis) < 1e-6f) axis = Vec3{1, 0, 0};
        const Vec3 perp = glm::normalize(glm::cross(axis, da));
        dir = da * std::cos(theta * t) + perp * std::sin(theta * t);
    } else {
        const float s = std::sin(theta);
        dir = da * (std::sin((1.f - t) * theta) / s) + db * (std::sin(t * theta) / s);
    }
    return dir * (la + (lb - la) * t);
}

void A2BTrail::MoveTo(Transform* b) {
    Transform* a = _fromTransform.get();
    if (!a || !b) {
        log::error(format("A2BTrail on \"{0}\": {1} is not set", object().path(),
                          !a ? "_fromTransform" : "the target"));
        return;
    }
    Transform& self = transform();
    self.setParent(a->parent(), true);
    self.setPosition(a->position());
    self.setRotation(a->rotation());
    self.setAsLastSibling();
    // The line starts at A, not where the trail was before.
    if (auto* trail = object().getComponent<TrailRenderer>()) trail->clear();
    // Two flights at once would both write the position each frame.
    stopRoutine(_flight);
    _flight = startRoutine(fly(a->position(), b->position()));
}

Routine A2BTrail::fly(Vec3 a, Vec3 b) {
    float t = 0.f;
    while (t < 1.f) {
        co_await nextFrame();
        t += Time::deltaTime();
        transform().setPosition(SlerpAboutOrigin(a, b, t));
    }
}

}  // namespace OrvoBase::GameTemplates::_Helper::A2BTrail::Scripts

using A2BTrail = OrvoBase::GameTemplates::_Helper::A2BTrail::Scripts::A2BTrail;
ENGINE_COMPONENT(A2BTrail, "OrvoBase.GameTemplates._Helper.A2BTrail.Scripts.A2BTrail") {
    t.field("_fromTransform", &A2BTrail::_fromTransform);
    // Without an object the target is null, which MoveTo logs before returning.
    t.opFn("MoveTo", ArgKind::Object,
           [](A2BTrail& c, const OpArg& a) { c.MoveTo(a.object ? &a.object->transform() : nullptr); });
}
