/*
 * Moves a content rect behind a view rect in answer to drags, wheel steps, scrollbars and code.
 * Input methods write the content's anchored position; lateUpdate then adds spring-back or
 * inertia, measures drag speed, refreshes the scrollbars and reports changes. The methods share
 * view_ and content_, both in the view's local space. calculateOffset reads these cached bounds,
 * so updateBounds must have run since the content last moved. Enabling subscribes to the
 * scrollbars and disabling unsubscribes.
 */
#include "engine/ui/ScrollRect.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Object.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/Time.hpp"
#include "engine/ui/CanvasRendering.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/UiFields.hpp"

namespace engine {

namespace {
// Critically damped spring towards the target (the smoothing every elastic view uses).
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // Keeps the division below finite when elasticity is zero.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.f / smoothTime;
    float x = omega * dt;
    float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // True when the step has reached or passed the target from either side; the value then lands
    // on it with zero velocity.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = dt > 0 ? (out - target) / dt : 0;
    }
    return out;
}
float rubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    // Resistance grows with distance and the result never reaches viewSize: 200 past the edge of a
    // 200 view gives (1 - 1 / 1.55) * 200, about 71.
    return (1.f - 1.f / (std::fabs(overStretching) * 0.55f / viewSize + 1.f)) * viewSize *
           (overStretching < 0 ? -1.f : 1.f);
}
}  // namespace

// Fills only unset references. The viewport comes first because viewRect(), used to find the
// content, depends on it and falls back to this object's own rect.
void ScrollRect::awake() {
    if (!viewport) {
        if (Transform* v = transform().findChild("Viewport")) viewport = dynamic_cast<RectTransform*>(v);
    }
    if (!content) {
        RectTransform* v = viewRect();
        if (v && v->childCount() > 0) content = dynamic_cast<RectTransform*>(v->child(0));
    }
}

void ScrollRect::onEnable() {
    // Makes the next lateUpdate refresh the scrollbars without raising onValueChanged.
    hasPrev_ = false;
    bindScrollbars();
}

// Moving a bound scrollbar moves the view.
void ScrollRect::bindScrollbars() {
    // Removing old listeners first keeps a repeated bind from subscribing twice.
    unbindScrollbars();
    if (Scrollbar* h = horizontalScrollbar.get()) {
        hBarBound_ = h;
        hBar_ = h->onValueChanged.addListener(AnyRef(this), [this](float v) { setNormalized(0, v); });
    }
    if (Scrollbar* v = verticalScrollbar.get()) {
        vBarBound_ = v;
        vBar_ = v->onValueChanged.addListener(AnyRef(this), [this](float x) { setNormalized(1, x); });
    }
}

void ScrollRect::unbindScrollbars() {
    // Uses the bars recorded when binding, since the public fields may point to others by now.
    if (Scrollbar* h = hBarBound_.get()) h->onValueChanged.removeListener(hBar_);
    if (Scrollbar* v = vBarBound_.get()) v->onValueChanged.removeListener(vBar_);
    hBarBound_.reset();
    vBarBound_.reset();
}

void ScrollRect::onDisable() {
    unbindScrollbars();
    // A drag cut off here ends without dragEnded, because a later endDrag returns early.
    dragging_ = false;
    velocity_ = {0, 0};
}

RectTransform* ScrollRect::contentRect() { return content.get(); }
RectTransform* ScrollRect::viewRect() {
    if (RectTransform* v = viewport.get()) return v;
    return dynamic_cast<RectTransform*>(&transform());
}

Vec2 ScrollRect::contentPosition() {
    RectTransform* c = contentRect();
    return c ? c->anchoredPosition() : Vec2(0);
}
// A locked axis keeps its current coordinate. No limits are applied here; callers that need them
// add calculateOffset first.
void ScrollRect::setContentPosition(Vec2 p) {
    RectTransform* c = contentRect();
    if (!c) return;
    Vec2 cur = c->anchoredPosition();
    if (!horizontal) p.x = cur.x;
    if (!vertical) p.y = cur.y;
    if (p != cur) {
        c->setAnchoredPosition(p);
        updateBounds();
    }
}

void ScrollRect::updateBounds() {
    RectTransform* v = viewRect();
    RectTransform* c = contentRect();
    if (!v) return;
    Rect vr = v->rect();
    view_ = {{vr.x, vr.y}, {vr.xMax(), vr.yMax()}};
    if (!c) {
        content_ = {};
        return;
    }
    // Content corners in the viewport's plane.
    Bounds2 b{{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()},
              {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()}};
    // Going through world corners accounts for the content's own scale and rotation; the box
    // starts inverted so the first corner sets both ends.
    for (Vec3 w : c->worldCorners()) {
        Vec2 p;
        if (!v->worldPointToLocal(w, p)) p = Vec2(w);
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    // Content smaller than the view counts as filling it, placed by its pivot.
    Vec2 size = b.size(), pos = b.center();
    Vec2 excess = view_.size() - size;
    Vec2 pivot = c->pivot();
    for (int a = 0; a < 2; ++a)
        if (excess[a] > 0) {
            // For a view from -150 to 150 and content from 50 to 150 with pivot 1, the excess is
            // 200, so the centre moves from 100 to 0 and the bounds become -150 to 150.
            // Top-pivoted content thus rests at the top without being pulled.
            pos[a] -= excess[a] * (pivot[a] - 0.5f);
            size[a] = view_.size()[a];
        }
    content_ = {pos - size * 0.5f, pos + size * 0.5f};
}

Bounds2 ScrollRect::viewBounds() {
    updateBounds();
    return view_;
}
Bounds2 ScrollRect::contentBounds() {
    updateBounds();
    return content_;
}

// Returns the shift that closes a gap after moving by delta: content starting at 20 in a view
// starting at 0 gives -20. Bounds at least as large as the view mean a gap can open on only one
// side per axis.
Vec2 ScrollRect::calculateOffset(Vec2 delta) const {
    Vec2 offset(0, 0);
    if (effectiveMovement() == MovementType::Unrestricted) return offset;
    Vec2 mn = content_.min + delta, mx = content_.max + delta;
    if (horizontal) {
        if (mn.x > view_.min.x)
            offset.x = view_.min.x - mn.x;
        else if (mx.x < view_.max.x)
            offset.x = view_.max.x - mx.x;
    }
    if (vertical) {
        if (mx.y < view_.max.y)
            offset.y = view_.max.y - mx.y;
        else if (mn.y > view_.min.y)
            offset.y = view_.min.y - mn.y;
    }
    return offset;
}

float ScrollRect::normalized(int axis) {
    updateBounds();
    float hidden = content_.size()[axis] - view_.size()[axis];
    if (hidden <= 0.0001f) return view_.min[axis] > content_.min[axis] + 0.0001f ? 1.f : 0.f;
    // 0 is the left or bottom end and 1 the right or top. A view from 0 to 300 over content from
    // -350 to 650 gives 350 / 700 = 0.5. Overscrolling can take it outside 0 to 1.
    return (view_.min[axis] - content_.min[axis]) / hidden;
}

void ScrollRect::setNormalized(int axis, float value) {
    RectTransform* c = contentRect();
    if (!c) return;
    updateBounds();
    float hidden = content_.size()[axis] - view_.size()[axis];
    // Inverse of normalized(): 0.5 with 700 hidden and a view starting at 0 wants the content to
    // start at -350.
    float wantedMin = view_.min[axis] - value * hidden;
    float delta = wantedMin - content_.min[axis];
    if (std::fabs(delta) > 0.001f) {
        Vec2 p = c->anchoredPosition();
        p[axis] += delta;
        c->setAnchoredPosition(p);
        // Stops coasting on this axis, which would otherwise carry the content away from the
        // requested place.
        velocity_[axis] = 0;
        updateBounds();
    }
}

Vec2 ScrollRect::normalizedPosition() { return {normalized(0), normalized(1)}; }
void ScrollRect::setNormalizedPosition(Vec2 p) {
    setNormalized(0, p.x);
    setNormalized(1, p.y);
}
float ScrollRect::horizontalNormalizedPosition() { return normalized(0); }
void ScrollRect::setHorizontalNormalizedPosition(float v) { setNormalized(0, v); }
float ScrollRect::verticalNormalizedPosition() { return normalized(1); }
void ScrollRect::setVerticalNormalizedPosition(float v) { setNormalized(1, v); }

void ScrollRect::pointerDown() { velocity_ = {0, 0}; }

void ScrollRect::beginDrag(Vec2 screen, const Camera* cam) {
    if (!isActiveAndEnabled()) return;
    RectTransform* v = viewRect();
    if (!v) return;
    updateBounds();
    Vec2 local;
    if (!v->screenPointToLocal(screen, cam, local)) return;
    // Both starting points are kept so that drag() works from the total pointer movement and
    // builds up no error from step to step.
    pointerStart_ = local;
    contentStart_ = contentPosition();
    dragging_ = true;
    velocity_ = {0, 0};
    dragStarted.raise();
}

void ScrollRect::drag(Vec2 screen, const Camera* cam) {
    if (!dragging_ || !isActiveAndEnabled()) return;
    RectTransform* v = viewRect();
    Vec2 local;
    if (!v || !v->screenPointToLocal(screen, cam, local)) return;
    updateBounds();
    Vec2 pos = contentStart_ + (local - pointerStart_);
    Vec2 offset = calculateOffset(pos - contentPosition());
    // Brings the content back to the edge, then elastic movement lets part of the excess out
    // again: 200 too far in a 200 view leaves it about 71 past the edge.
    pos += offset;
    if (effectiveMovement() == MovementType::Elastic) {
        for (int a = 0; a < 2; ++a)
            if (offset[a] != 0) pos[a] -= rubberDelta(offset[a], view_.size()[a]);
    }
    setContentPosition(pos);
}

void ScrollRect::endDrag() {
    if (!dragging_) return;
    // velocity_ is left alone, so inertia can carry the movement on in lateUpdate.
    dragging_ = false;
    dragEnded.raise();
}

void ScrollRect::onBeginDrag(PointerEventData& e) {
    if (e.button == InputButton::Left) beginDrag(e.position, ui::eventCameraOf(*this));
}
void ScrollRect::onDrag(PointerEventData& e) {
    if (e.button == InputButton::Left) drag(e.position, ui::eventCameraOf(*this));
}
void ScrollRect::onEndDrag(PointerEventData& e) {
    if (e.button == InputButton::Left) endDrag();
}

void ScrollRect::scroll(Vec2 delta) {
    if (!isActiveAndEnabled()) return;
    updateBounds();
    delta.y = -delta.y;
    // A view with one free axis takes the stronger of the two deltas, so a sideways wheel still
    // scrolls a vertical list.
    if (vertical && !horizontal) {
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    Vec2 pos = contentPosition() + delta * scrollSensitivity;
    // Only clamped movement is limited at once; an elastic view may overshoot and is pulled back
    // in lateUpdate.
    if (effectiveMovement() == MovementType::Clamped) pos += calculateOffset(pos - contentPosition());
    setContentPosition(pos);
    scrolling_ = true;
}

void ScrollRect::lateUpdate() {
    RectTransform* c = contentRect();
    if (!c) return;
    updateBounds();
    // Unscaled time keeps scrolling independent of the game's time scale.
    float dt = Time::unscaledDeltaTime();
    Vec2 offset = calculateOffset({0, 0});
    if (!dragging_ && (offset != Vec2(0) || velocity_ != Vec2(0))) {
        Vec2 pos = contentPosition();
        for (int a = 0; a < 2; ++a) {
            if (effectiveMovement() == MovementType::Elastic && offset[a] != 0) {
                float speed = velocity_[a];
                // A wheel step since the last late update triples the smoothing time, giving a
                // softer pull back.
                float smooth = scrolling_ ? elasticity * 3.f : elasticity;
                pos[a] = smoothDamp(pos[a], pos[a] + offset[a], speed, smooth, dt);
                if (std::fabs(speed) < 1) speed = 0;
                velocity_[a] = speed;
            } else if (inertia) {
                // The rate is the share of speed kept after one second, whatever the frame rate:
                // 0.25 over half a second keeps 0.5.
                velocity_[a] *= std::pow(decelerationRate, dt);
                // Decay alone would never reach zero, so speeds below 1 unit per second are cut
                // off.
                if (std::fabs(velocity_[a]) < 1) velocity_[a] = 0;
                pos[a] += velocity_[a] * dt;
            } else {
                velocity_[a] = 0;
            }
        }
        if (effectiveMovement() == MovementType::Clamped) pos += calculateOffset(pos - contentPosition());
        setContentPosition(pos);
    }
    if (dragging_ && inertia && dt > 0) {
        // Must read prevPosition_ before it is updated below. The blend smooths jerky input: a
        // 0.02 s frame takes 20 percent of the new speed, and the cap at 1 stops long frames from
        // overshooting.
        Vec2 v = (contentPosition() - prevPosition_) / dt;
        velocity_ = glm::mix(velocity_, v, std::min(1.f, dt * 10.f));
    }
    if (!hasPrev_ || view_ != prevView_ || content_ != prevContent_ || contentPosition() != prevPosition_) {
        // The bars are updated before listeners run. The previous values are stored afterwards, so
        // a move a listener makes through setNormalizedPosition raises no second event.
        updateScrollbars();
        if (hasPrev_) onValueChanged.invoke(normalizedPosition());
        prevView_ = view_;
        prevContent_ = content_;
        prevPosition_ = contentPosition();
        hasPrev_ = true;
    }
    scrolling_ = false;
}

void ScrollRect::updateScrollbars() {
    if (Scrollbar* h = horizontalScrollbar.get()) {
        float cs = content_.size().x;
        // The handle is the visible share of the content and shrinks on overscroll: 300 of 1000
        // gives 0.3, and 50 past the edge gives 0.25.
        h->setSize(cs > 0 ? std::clamp((view_.size().x - std::fabs(calculateOffset({0, 0}).x)) / cs, 0.f, 1.f)
                          : 1.f);
        // Setting it silently matters: a notification would come back through setNormalized, which
        // can move the content and clear its velocity.
        h->setValueWithoutNotify(normalized(0));
    }
    if (Scrollbar* v = verticalScrollbar.get()) {
        float cs = content_.size().y;
        v->setSize(cs > 0 ? std::clamp((view_.size().y - std::fabs(calculateOffset({0, 0}).y)) / cs, 0.f, 1.f)
                          : 1.f);
        v->setValueWithoutNotify(normalized(1));
    }
}

[[maybe_unused]] static const bool kMovementEnum =
    registerEnum<MovementType>({{"Unrestricted", 0}, {"Elastic", 1}, {"Clamped", 2}});

ENGINE_COMPONENT(ScrollRect, "ScrollRect") {
    t.field("content", &ScrollRect::content);
    t.field("viewport", &ScrollRect::viewport);
    t.field("horizontalScrollbar", &ScrollRect::horizontalScrollbar);
    t.field("verticalScrollbar", &ScrollRect::verticalScrollbar);
    t.field("onValueChanged", &ScrollRect::onValueChanged);
    t.field("horizontal", &ScrollRect::horizontal);
    t.field("vertical", &ScrollRect::vertical);
    t.field("movementType", &ScrollRect::movementType);
    t.field("elasticity", &ScrollRect::elasticity);
    t.field("inertia", &ScrollRect::inertia);
    t.field("decelerationRate", &ScrollRect::decelerationRate);
    t.field("scrollSensitivity", &ScrollRect::scrollSensitivity);
    // Positions are exposed as operations rather than fields, since they are derived from the
    // bounds and have no stored value.
    t.op("set_normalizedPosition", &ScrollRect::setNormalizedPosition);
    t.op("set_horizontalNormalizedPosition", &ScrollRect::setHorizontalNormalizedPosition);
    t.op("set_verticalNormalizedPosition", &ScrollRect::setVerticalNormalizedPosition);
    t.op("StopMovement", &ScrollRect::stopMovement);
}

}  // namespace engine
