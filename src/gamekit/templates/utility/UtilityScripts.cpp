/*
 * Places and scales objects against the main camera's view, clamps positions, ties a sprite mask
 * to a renderer's sorting and spaces children evenly. AutoScale and AnchorToSide work as a pair:
 * the anchor depends on the collider's size, which depends on the scale, so an object with both is
 * scaled first and AutoScale then calls Anchor. Both read VisibleWorldSize when they run and do
 * not follow later camera changes by themselves. The clamp and the mask work in lateUpdate, while
 * the layout checks its child count in update.
 */
#include "gamekit/templates/utility/UtilityScripts.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TextFormat.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/render/Camera.hpp"

using namespace engine;

namespace OrvoBase::GameTemplates::UtilityScripts {

// An orthographic size of 5 with aspect 1.5 gives (15, 10). Without a main camera the zero size
// makes Anchor measure from x = 0 and y = 0, and AutoScale ends at _minScale if that is positive.
Vec2 VisibleWorldSize() {
    Camera* cam = Camera::main();
    if (!cam) return {0, 0};
    const float h = 2.f * cam->orthographicSize;
    return {h * cam->aspect(), h};
}

// --- AnchorToSide ---

void AnchorToSide::awake() {
    // A scaler on the object anchors it once it has scaled.
    if (object().getComponent<AutoScale>()) return;
    Anchor();
}

// The half size pulls the object inwards so that its edge, not its centre, meets the screen edge.
// With w = 15, half.x = 1 and _offset.x = 0.5, Left gives -7.5 + 1 + 0.5 = -6. A positive offset
// means right or up on whichever side is chosen; Center and Middle use the offset alone, and z is
// kept.
void AnchorToSide::Anchor() {
    const Vec2 size = VisibleWorldSize();
    const float w = size.x, h = size.y;
    Vec2 half{0, 0};
    if (_useBoxColliderForOffset) {
        if (BoxCollider2D* b = _boxCollider.get()) {
            const Vec3 s = b->boundsSize();
            half = {s.x * 0.5f, s.y * 0.5f};
        } else {
            // The object is still anchored, with a half size of 0, so its centre goes to the edge.
            log::error(format("AnchorToSide on \"{0}\": _boxCollider is not set", object().path()));
        }
    }
    float x = _offset.x, y = _offset.y;
    if (_anchorX == AnchorX::Left) x = -w / 2 + half.x + _offset.x;
    if (_anchorX == AnchorX::Right) x = w / 2 - half.x + _offset.x;
    if (_anchorY == AnchorY::Top) y = h / 2 - half.y + _offset.y;
    if (_anchorY == AnchorY::Bottom) y = -h / 2 + half.y + _offset.y;
    transform().setPosition({x, y, transform().position().z});
}

// The arguments replace the stored settings, so a later Anchor() without arguments, such as the
// one from AutoScale, repeats this placement.
void AnchorToSide::Anchor(AnchorX x, AnchorY y, Vec2 offset) {
    _anchorX = x;
    _anchorY = y;
    _offset = offset;
    _useBoxColliderForOffset = false;
    Anchor();
}

void AnchorToSide::Anchor(AnchorX x, AnchorY y, Vec2 offset, BoxCollider2D* boxCollider) {
    _anchorX = x;
    _anchorY = y;
    _offset = offset;
    _boxCollider = boxCollider;
    _useBoxColliderForOffset = true;
    Anchor();
}

// --- AutoScale ---

void AutoScale::awake() { Scale(); }

void AutoScale::Scale() { startRoutine(scaleRoutine()); }

Routine AutoScale::scaleRoutine() {
    if (_getSizeFromBoxCollider) {
        // Back to scale 1 before measuring; otherwise the scale of an earlier run would be part of
        // the measured size.
        transform().setLocalScale({1, 1, 1});
        co_await nextFrame();  // the collider's bounds follow the unscaled object
        if (BoxCollider2D* b = _boxCollider.get()) {
            const Vec3 s = b->boundsSize();
            _size = {s.x, s.y};
        } else {
            log::error(format("AutoScale on \"{0}\": _boxCollider is not set", object().path()));
        }
    }
    const Vec2 view = VisibleWorldSize();
    // Written as a negated comparison so that NaN is refused too, since any comparison with NaN is
    // false.
    if (!(_size.x > 0.f) || !(_size.y > 0.f)) {
        // A zero or negative design size would give an infinite or NaN scale.
        log::error(format("AutoScale on \"{0}\": _size ({1}, {2}) is not positive; the scale is left",
                          object().path(), _size.x, _size.y));
    } else {
        const float fitW = view.x / _size.x;
        const float fitH = view.y / _size.y;
        // Blends from the width fit at 0 to the height fit at 1. A 15 x 10 view and a 10 x 10
        // _size give fits of 1.5 and 1, so a match of 0.5 gives 1.25. _scalePercent is a plain
        // factor, not a number out of 100: 0.8 turns 1.25 into 1, while 0 leaves the result to the
        // clamp.
        float s = fitW + (fitH - fitW) * std::clamp(_matchWidthOrHeight, 0.f, 1.f);
        s *= _scalePercent;
        _scaleValue = std::clamp(s, _minScale, _maxScale);
        transform().setLocalScale({_scaleValue, _scaleValue, _scaleValue});
    }
    co_await waitSeconds(0.1f);
    // Reached even when the size was refused, because AnchorToSide::awake leaves the first
    // placement to this call.
    if (auto* a = object().getComponent<AnchorToSide>()) a->Anchor();
}

// --- RestrictMovement ---

void RestrictMovement::start() { _selfTransform = &transform(); }

// Clamping after the update stage corrects moves made there in the same frame. With the default
// limits, all 0, the object is held at x = 0 and y = 0. If the limits are crossed the maximum
// wins: minimum 5 and maximum 3 give 3.
void RestrictMovement::lateUpdate() {
    // Falls back to the component's own transform while start() has not yet filled the reference.
    Transform& t = _selfTransform ? *_selfTransform : transform();
    Vec3 p = UseLocalPosition ? t.localPosition() : t.position();
    // The minimum is applied before the maximum is looked at.
    p.x = std::min(std::max(p.x, MinimumX), MaximumX);
    p.y = std::min(std::max(p.y, MinimumY), MaximumY);
    if (UseLocalPosition)
        t.setLocalPosition(p);
    else
        t.setPosition(p);
}

// --- SpriteMaskManager ---

void SpriteMaskManager::awake() {
    _spriteMask = object().getComponent<SpriteMask>();
    if (!_spriteMask) {
        log::error(format("SpriteMaskManager on \"{0}\": no sprite mask on the object", object().path()));
        return;
    }
    // The layers and orders written in lateUpdate count as the mask's range only with the custom
    // range switched on.
    _spriteMask->isCustomRangeActive = true;
}

void SpriteMaskManager::lateUpdate() {
    SpriteRenderer* target = _maskTarget.get();
    SpriteMask* mask = _spriteMask.get();
    if (!target || !mask) return;
    mask->frontSortingLayerName = target->sortingLayerName;
    mask->backSortingLayerName = target->sortingLayerName;
    mask->frontSortingOrder = target->sortingOrder;
    // Copied every frame, so the mask follows a target whose layer or order changes; a target at
    // order 5 gives a range from 4 to 5.
    mask->backSortingOrder = target->sortingOrder - 1;
}

// --- Layout groups ---

void WorldSpaceHorizontalLayoutGroup::update() {
    // Only a changed count triggers this. After reordering children or changing _itemSize,
    // AlignItems must be called directly.
    if (transform().childCount() != _childCount) AlignItems();
}

void WorldSpaceHorizontalLayoutGroup::AlignItems() {
    const int n = transform().childCount();
    _childCount = n;
    for (int i = 0; i < n; ++i) {
        // Centres the row on the parent: four items of size 2 land at -3, -1, 1 and 3. In the
        // vertical group the same offsets go to y, so child 0 is at the bottom for a positive
        // size.
        const float offset = _itemSize * static_cast<float>(i) - _itemSize * static_cast<float>(n - 1) / 2.f;
        if (Transform* c = transform().child(i)) c->setLocalPosition(placeAt(offset));
    }
}

}  // namespace OrvoBase::GameTemplates::UtilityScripts

namespace {
namespace U = OrvoBase::GameTemplates::UtilityScripts;
}
using AnchorToSide = U::AnchorToSide;
using AutoScale = U::AutoScale;
using RestrictMovement = U::RestrictMovement;
using SpriteMaskManager = U::SpriteMaskManager;
using WorldSpaceHorizontalLayoutGroup = U::WorldSpaceHorizontalLayoutGroup;
using WorldSpaceVerticalLayoutGroup = U::WorldSpaceVerticalLayoutGroup;

// The numbers must stay equal to the enumerators' values in the header. The static initialiser is
// there to run the registration.
[[maybe_unused]] static const bool kUtilityEnumsRegistered =
    registerEnum<AnchorToSide::AnchorX>({{"Left", 0}, {"Center", 1}, {"Right", 2}}) &&
    registerEnum<AnchorToSide::AnchorY>({{"Top", 0}, {"Middle", 1}, {"Bottom", 2}});

ENGINE_COMPONENT(AnchorToSide, "OrvoBase.GameTemplates.UtilityScripts.AnchorToSide") {
    t.field("_anchorX", &AnchorToSide::_anchorX);
    t.field("_anchorY", &AnchorToSide::_anchorY);
    t.field("_offset", &AnchorToSide::_offset);
    t.field("_useBoxColliderForOffset", &AnchorToSide::_useBoxColliderForOffset);
    t.field("_boxCollider", &AnchorToSide::_boxCollider);
    // Anchor is overloaded, so the lambda selects the version without arguments.
    t.opFn("Anchor", ArgKind::None, [](AnchorToSide& a, const OpArg&) { a.Anchor(); });
}

ENGINE_COMPONENT(AutoScale, "OrvoBase.GameTemplates.UtilityScripts.AutoScale") {
    t.field("_size", &AutoScale::_size);
    t.field("_getSizeFromBoxCollider", &AutoScale::_getSizeFromBoxCollider);
    t.field("_boxCollider", &AutoScale::_boxCollider);
    t.field("_matchWidthOrHeight", &AutoScale::_matchWidthOrHeight);
    t.field("_scalePercent", &AutoScale::_scalePercent);
    t.field("_minScale", &AutoScale::_minScale);
    t.field("_maxScale", &AutoScale::_maxScale);
    t.op("Scale", &AutoScale::Scale);
}

ENGINE_COMPONENT(RestrictMovement, "OrvoBase.GameTemplates.UtilityScripts.RestrictMovement") {
    t.field("MinimumX", &RestrictMovement::MinimumX);
    t.field("MaximumX", &RestrictMovement::MaximumX);
    t.field("MinimumY", &RestrictMovement::MinimumY);
    t.field("MaximumY", &RestrictMovement::MaximumY);
    t.field("UseLocalPosition", &RestrictMovement::UseLocalPosition);
}

ENGINE_COMPONENT(SpriteMaskManager, "OrvoBase.GameTemplates.UtilityScripts.SpriteMaskManager") {
    t.field("_maskTarget", &SpriteMaskManager::_maskTarget);
    t.opFn("SetMaskTarget", ArgKind::Object, [](SpriteMaskManager& m, const OpArg& a) {
        // An operation without an object clears the target; lateUpdate then leaves the mask as it
        // was last set.
        m.SetMaskTarget(a.object ? a.object->getComponent<engine::SpriteRenderer>() : nullptr);
    });
}

ENGINE_COMPONENT(WorldSpaceHorizontalLayoutGroup,
                 "OrvoBase.GameTemplates.UtilityScripts.WorldSpaceHorizontalLayoutGroup") {
    t.field("_itemSize", &WorldSpaceHorizontalLayoutGroup::_itemSize);
    t.op("AlignItems", &WorldSpaceHorizontalLayoutGroup::AlignItems);
}

ENGINE_COMPONENT(WorldSpaceVerticalLayoutGroup,
                 "OrvoBase.GameTemplates.UtilityScripts.WorldSpaceVerticalLayoutGroup") {
    t.base<WorldSpaceHorizontalLayoutGroup>();
}
