/*
 * Turns anchors, pivot, anchored position and size delta into a local position and a rectangle,
 * and converts points between screen, world and rect space. Sizes are computed on demand by
 * walking up the parent rects, while positions are pushed down: a setter stores its value,
 * re-derives the local position and, where the rectangle may have changed, re-places the rects
 * below. Two flags and the last written position separate the class's own writes from outside
 * ones, which are folded back into the anchored position.
 */
#include "engine/ui/RectTransform.hpp"

#include <cmath>

#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/render/Camera.hpp"

namespace engine {

// A missing or plain Transform parent yields a default Rect. With a rect parent this recurses
// through size() up to the topmost rect.
Rect RectTransform::parentRect() const {
    if (auto* p = dynamic_cast<const RectTransform*>(parent())) return p->rect();
    return {};
}

Vec2 RectTransform::size() const {
    Rect pr = parentRect();
    // Parent width 800, anchors 0.25 to 0.75 and a delta of 20 give 0.5 * 800 + 20 = 420; with
    // equal anchors the size is just the delta.
    return (anchorMax_ - anchorMin_) * Vec2(pr.width, pr.height) + sizeDelta_;
}

Rect RectTransform::rect() const {
    Vec2 s = size();
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Vec2 RectTransform::anchorReference() const {
    Rect pr = parentRect();
    Vec2 a = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
    return Vec2(pr.x, pr.y) + a * Vec2(pr.width, pr.height);
}

Vec3 RectTransform::anchoredPosition3D() const {
    return {anchoredPosition_.x, anchoredPosition_.y, localPosition().z};
}

void RectTransform::applyPosition() {
    Vec2 p = anchorReference() + anchoredPosition_;
    Vec3 target(p.x, p.y, localPosition().z);
    applied_ = true;
    lastApplied_ = target;
    if (target != localPosition()) {
        // Marks the write as our own, so that onTransformChanged returns at once if it is called
        // during it, rather than reading the move back as an outside edit.
        applying_ = true;
        setLocalPosition(target);
        applying_ = false;
    }
}

// Recursion stops at plain Transforms: a rect under one gets a default parent rect, so changes
// above do not alter its reference.
void RectTransform::childrenRectChanged() {
    for (Transform* c : children())
        if (auto* r = dynamic_cast<RectTransform*>(c)) {
            r->applyPosition();
            r->childrenRectChanged();
        }
}

void RectTransform::refreshHierarchy() {
    // Outside moves must be absorbed first; applyPosition would otherwise overwrite them with the
    // old anchored position.
    onTransformChanged();
    applyPosition();
    for (Transform* c : children())
        if (auto* r = dynamic_cast<RectTransform*>(c)) r->refreshHierarchy();
}

void RectTransform::onTransformChanged() {
    if (applying_) return;
    // A local position written through Transform (or a re-parent keeping the world pose) moves the
    // anchored position; an ancestor moving leaves our local position alone.
    Vec3 lp = localPosition();
    if (applied_ && lp != lastApplied_) {
        anchoredPosition_ = Vec2(lp) - anchorReference();
        lastApplied_ = lp;
    }
}

void RectTransform::awake() {
    // A placed transform swapped for a rect one keeps where it was: its local position becomes the
    // anchored one. Fresh objects (at their parent's origin) keep the default anchored position.
    if (!applied_ && localPosition() != Vec3(0)) {
        Vec3 lp = localPosition();
        anchoredPosition_ = Vec2(lp) - anchorReference();
        lastApplied_ = lp;
        applied_ = true;
    }
    refreshHierarchy();
}

void RectTransform::setAnchorMin(Vec2 v) {
    anchorMin_ = v;
    applyPosition();
    childrenRectChanged();
}
void RectTransform::setAnchorMax(Vec2 v) {
    anchorMax_ = v;
    applyPosition();
    childrenRectChanged();
}
void RectTransform::setPivot(Vec2 v) {
    pivot_ = v;
    applyPosition();
    childrenRectChanged();
}
// Moving leaves the local rectangle as it was, so the children need no new placement.
void RectTransform::setAnchoredPosition(Vec2 v) {
    anchoredPosition_ = v;
    applyPosition();
}
// Writes z as well, which applyPosition would keep at its old value.
void RectTransform::setAnchoredPosition3D(Vec3 v) {
    anchoredPosition_ = Vec2(v);
    Vec2 p = anchorReference() + anchoredPosition_;
    applied_ = true;
    lastApplied_ = Vec3(p.x, p.y, v.z);
    applying_ = true;
    setLocalPosition(lastApplied_);
    applying_ = false;
}
void RectTransform::setSizeDelta(Vec2 v) {
    // An equal value is skipped only once the rect has been placed; until then the position must
    // still be derived.
    if (v == sizeDelta_ && applied_) return;
    sizeDelta_ = v;
    applyPosition();
    childrenRectChanged();
}
void RectTransform::setOffsetMin(Vec2 v) {
    // Moves the lower-left corner and keeps the upper-right one. With pivot 0.5, delta 100 and
    // position 0, going from -50 to -30 gives d = 20, delta 80 and position 10, so the far edge
    // stays at 10 + 40 = 50.
    Vec2 d = v - offsetMin();
    sizeDelta_ -= d;
    anchoredPosition_ += d * (Vec2(1) - pivot_);
    applyPosition();
    childrenRectChanged();
}
void RectTransform::setOffsetMax(Vec2 v) {
    Vec2 d = v - offsetMax();
    sizeDelta_ += d;
    anchoredPosition_ += d * pivot_;
    applyPosition();
    childrenRectChanged();
}
void RectTransform::setSizeWithCurrentAnchors(int axis, float s) {
    Rect pr = parentRect();
    Vec2 d = sizeDelta_;
    float parentSize = axis == 0 ? pr.width : pr.height;
    // For a wanted 500 in an 800 wide parent with anchors 0.25 to 0.75, the delta is 500 - 400 =
    // 100.
    d[axis] = s - parentSize * (anchorMax_[axis] - anchorMin_[axis]);
    setSizeDelta(d);
}

std::array<Vec3, 4> RectTransform::localCorners() const {
    Rect r = rect();
    return {Vec3(r.x, r.y, 0), Vec3(r.x, r.yMax(), 0), Vec3(r.xMax(), r.yMax(), 0), Vec3(r.xMax(), r.y, 0)};
}

std::array<Vec3, 4> RectTransform::worldCorners() const {
    auto c = localCorners();
    Mat4 m = localToWorldMatrix();
    for (auto& p : c) p = Vec3(m * Vec4(p, 1));
    return c;
}

Vec3 RectTransform::localPointToWorld(Vec2 local) const {
    return Vec3(localToWorldMatrix() * Vec4(local, 0, 1));
}

namespace {
struct Plane {
    Vec3 origin, ex, ey;
};
// The matrix columns give the pivot's world position and the local x and y axes. The axes keep
// their scale, so the solved coefficients are already local units.
Plane planeOf(const RectTransform& rt) {
    Mat4 m = rt.localToWorldMatrix();
    return {Vec3(m[3]), Vec3(m[0]), Vec3(m[1])};
}
// Solves d = a*ex + b*ey in the least-squares sense (exact for points in the plane).
bool solveInPlane(const Plane& pl, Vec3 p, Vec2& out) {
    Vec3 d = p - pl.origin;
    float xx = glm::dot(pl.ex, pl.ex), xy = glm::dot(pl.ex, pl.ey), yy = glm::dot(pl.ey, pl.ey);
    float det = xx * yy - xy * xy;
    // The determinant vanishes when an axis has no length or both are parallel, and then no unique
    // local point exists.
    if (std::fabs(det) < 1e-20f) return false;
    float dx = glm::dot(d, pl.ex), dy = glm::dot(d, pl.ey);
    out = Vec2((dx * yy - dy * xy) / det, (dy * xx - dx * xy) / det);
    return true;
}
}  // namespace

bool RectTransform::worldPointToLocal(Vec3 world, Vec2& local) const {
    return solveInPlane(planeOf(*this), world, local);
}

bool RectTransform::screenPointToLocal(Vec2 screen, const Camera* cam, Vec2& local) const {
    Plane pl = planeOf(*this);
    Vec3 ro, rd;
    if (cam) {
        Ray r = cam->screenPointToRay(screen);
        ro = r.origin;
        rd = r.direction;
    } else {
        // The starting depth does not affect the hit, since t below may take either sign.
        ro = Vec3(screen, -1000.f);
        rd = Vec3(0, 0, 1);
    }
    Vec3 n = glm::cross(pl.ex, pl.ey);
    float denom = glm::dot(rd, n);
    // Near zero when the ray runs along the plane or the rect's axes span no area.
    if (std::fabs(denom) < 1e-12f) return false;
    float t = glm::dot(pl.origin - ro, n) / denom;
    return solveInPlane(pl, ro + rd * t, local);
}

bool RectTransform::containsScreenPoint(Vec2 screen, const Camera* cam) const {
    Vec2 p;
    if (!screenPointToLocal(screen, cam, p)) return false;
    Rect r = rect();
    return p.x >= r.x && p.x <= r.xMax() && p.y >= r.y && p.y <= r.yMax();
}

ENGINE_COMPONENT(RectTransform, "RectTransform") {
    t.base<Transform>();
    t.property("anchorMin", &RectTransform::anchorMin, &RectTransform::setAnchorMin);
    t.property("anchorMax", &RectTransform::anchorMax, &RectTransform::setAnchorMax);
    t.property("pivot", &RectTransform::pivot, &RectTransform::setPivot);
    t.property("anchoredPosition", &RectTransform::anchoredPosition3D, &RectTransform::setAnchoredPosition3D);
    t.property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::setSizeDelta);
    t.property("offsetMin", &RectTransform::offsetMin, &RectTransform::setOffsetMin);
    t.property("offsetMax", &RectTransform::offsetMax, &RectTransform::setOffsetMax);
}

}  // namespace engine
