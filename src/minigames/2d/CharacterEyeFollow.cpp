/*
 * Moves two irises towards a point by a limited offset from their rest positions. While a finger
 * is down, update turns the first touch into a world point and hands it to LookAt, which starts a
 * short tween for each iris. ForceLookAt uses the same path for a target and sets _blind, which
 * stops update until a delayed call clears it.
 */
#include "minigames/2d/CharacterEyeFollow.hpp"

#include <algorithm>
#include <glm/geometric.hpp>

#include "engine/anim/Tweens.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Camera.hpp"

using engine::Vec3;

// Rest positions are taken before the irises are moved here. LookAt adds its offset to them, not
// to the current position, so repeated looks do not drift.
void CharacterEyeFollow::awake() {
    if (engine::Transform* l = _leftIris.get()) _leftIrisCenterPosition = l->localPosition();
    if (engine::Transform* r = _rightIris.get()) _rightIrisCenterPosition = r->localPosition();
}

void CharacterEyeFollow::update() {
    if (_blind || engine::Input::touchCount() == 0) return;
    engine::Camera* cam = _camera ? _camera.get() : engine::Camera::main();
    if (!cam) return;
    engine::Vec2 s = engine::Input::getTouch(0).position;
    LookAt(cam->screenToWorldPoint({s.x, s.y, 0.f}));
}

void CharacterEyeFollow::LookAt(Vec3 point) {
    engine::Transform* l = _leftIris.get();
    engine::Transform* r = _rightIris.get();
    if (!l || !r) return;
    // Both irises share one direction, taken from the midpoint between them, and so move in
    // parallel. A point 3 right and 4 up has length 5 and direction (0.6, 0.8); with radius 0.2
    // the offset is (0.12, 0.16). A point nearer than the radius shortens the offset to its own
    // distance.
    const Vec3 c = (l->position() + r->position()) * 0.5f;
    const engine::Vec2 d(point.x - c.x, point.y - c.y);
    const float len = glm::length(d);
    const float radius = std::min(_irisFreeMoveRadius, len);
    // A point on the midpoint has no direction; zero avoids the division and sends the irises to
    // rest.
    const engine::Vec2 u = len <= 0.00001f ? engine::Vec2(0, 0) : d / len;
    auto move = [&](engine::Transform* iris, Vec3 rest) {
        // update can call this every frame, so the previous tween is ended before it competes with
        // the new one.
        engine::tween::kill(engine::AnyRef(iris));
        engine::tween::localMove(*iris, {rest.x + u.x * radius, rest.y + u.y * radius, rest.z},
                                 _irisMoveDuration);
    };
    move(l, _leftIrisCenterPosition);
    move(r, _rightIrisCenterPosition);
}

void CharacterEyeFollow::ForceLookAt(engine::Transform* target) {
    if (!target) return;
    _blind = true;
    LookAt(target->position());
    // A repeated forced look restarts the lockout. With a 1.1 s lockout, a second call after 0.5 s
    // holds until 1.6 s; the first timer would otherwise end it early.
    cancelInvoke("unblind");
    invoke([this] { _blind = false; }, _irisMoveDuration + _forceLookLockout, false, "unblind");
}

ENGINE_COMPONENT(CharacterEyeFollow, "CharacterEyeFollow") {
    t.field("_leftIris", &CharacterEyeFollow::_leftIris);
    t.field("_rightIris", &CharacterEyeFollow::_rightIris);
    t.field("_irisFreeMoveRadius", &CharacterEyeFollow::_irisFreeMoveRadius);
    t.field("_irisMoveDuration", &CharacterEyeFollow::_irisMoveDuration);
    t.field("_forceLookLockout", &CharacterEyeFollow::_forceLookLockout);
    t.field("_camera", &CharacterEyeFollow::_camera);
}
