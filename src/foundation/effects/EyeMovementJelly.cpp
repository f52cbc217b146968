/*
 * Moves a pupil inside an eye: while the pointer is held it follows, turned and stretched towards
 * it, and after release it eases back to the centre. update() chooses the target and the phase,
 * MovePupil takes one eased step per frame. returningToCenter carries the way back across frames
 * until the pupil is close enough to snap to rest.
 */
#include "foundation/effects/EyeMovementJelly.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Object.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Camera.hpp"

using engine::Vec3;

void EyeMovementJelly::start() {
    cam = engine::Camera::main();
    // The resting scale, taken before any stretching; it is both the base of the stretch and the
    // goal of the return.
    if (engine::Transform* p = pupil.get()) originalScale = p->localScale();
}

void EyeMovementJelly::update() {
    engine::Transform* p = pupil.get();
    if (!p) return;
    if (engine::Input::pointerHeld()) {
        engine::Camera* c = cam.get();
        if (!c) return;
        engine::Vec2 s = engine::Input::pointerPosition();
        Vec3 target = c->screenToWorldPoint({s.x, s.y, 0.f});
        target.z = 0;
        // A new press interrupts a return that is still under way.
        returningToCenter = false;
        MovePupil(target, true);
        return;
    }
    // The release starts the return, and the flag keeps it going on the following frames.
    if (engine::Input::pointerUp() || returningToCenter) {
        returningToCenter = true;
        MovePupil(transform().position(), false);
        // Each step covers only a fraction of what is left, so the pupil may never land exactly;
        // below 0.001 in both position and scale it is set to rest and the steps stop. Rotation is
        // not tested, just reset.
        if (glm::length(p->localPosition()) < 0.001f &&
            glm::length(p->localScale() - originalScale) < 0.001f) {
            p->setLocalPosition({0, 0, 0});
            p->setLocalScale(originalScale);
            p->setLocalRotation(engine::Quat(1, 0, 0, 0));
            returningToCenter = false;
        }
    }
}

void EyeMovementJelly::MovePupil(Vec3 targetPosition, bool isPressing) {
    engine::Transform* p = pupil.get();
    if (!p) return;
    const float dt = engine::Time::deltaTime();
    Vec3 offset = targetPosition - transform().position();
    // Keeps the direction and limits the length: (3, 4) with a maxDistance of 1 becomes (0.6,
    // 0.8). On the way back the offset is zero and is not normalized, which would divide by zero.
    if (glm::length(offset) > maxDistance) offset = glm::normalize(offset) * maxDistance;
    // Share of the remaining way covered in this frame: 0.02 s at speed 10 gives 0.2. The upper
    // limit of 1 stops a long frame from overshooting.
    const float follow = std::clamp(dt * followSpeed, 0.f, 1.f);
    // The offset is measured in world space but applied as a local position, so it fits a pupil
    // directly under an eye that is neither rotated nor scaled.
    p->setLocalPosition(p->localPosition() + (offset - p->localPosition()) * follow);
    Vec3 aim = originalScale;
    if (isPressing) {
        // Turns the pupil's x axis towards the pointer, so the x stretch below points that way; an
        // offset of (0, 2) gives 90 degrees.
        const float angle = std::atan2(offset.y, offset.x);
        p->setLocalRotation(glm::angleAxis(angle, Vec3(0, 0, 1)));
        // Longer along x and thinner along y by the same amount: 0.2 times 1.5 is 0.3, so a scale
        // of 1 by 1 aims at 1.3 by 0.7.
        const float s = stretchAmount * pressStretchMultiplier;
        aim = {originalScale.x + s, originalScale.y - s, 1.f};
    } else {
        p->setLocalRotation(
            glm::slerp(p->localRotation(), engine::Quat(1, 0, 0, 0), std::clamp(follow, 0.f, 1.f)));
    }
    const float k = std::clamp(dt * scaleSpeed, 0.f, 1.f);
    p->setLocalScale(p->localScale() + (aim - p->localScale()) * k);
}

// The camera, the resting scale and the return flag are run-time state and are not registered.
ENGINE_COMPONENT(EyeMovementJelly, "EyeMovementJelly") {
    t.field("pupil", &EyeMovementJelly::pupil);
    t.field("maxDistance", &EyeMovementJelly::maxDistance);
    t.field("followSpeed", &EyeMovementJelly::followSpeed);
    t.field("stretchAmount", &EyeMovementJelly::stretchAmount);
    t.field("pressStretchMultiplier", &EyeMovementJelly::pressStretchMultiplier);
    t.field("scaleSpeed", &EyeMovementJelly::scaleSpeed);
}
