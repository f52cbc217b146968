/*
 * Keeps a moving object's recent positions as a queue and turns them into a line strip. Once per
 * frame the registered system calls advance on each active trail, which retires old points at the
 * front and may append one at the back; collect builds the geometry from the points that remain.
 * The queue is a vector plus head_, so callers' indexes count from head_. Points must be appended
 * in order of birth, because ageing stops at the first live one.
 */
#include "engine/render/TrailRenderer.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"

namespace engine {

// With placed_ cleared, the next emitting advance adds a point whatever the distance; points still
// alive stay.
void TrailRenderer::onEnable() {
    // Re-enabling starts from wherever the object is then.
    placed_ = false;
}

void TrailRenderer::clear() {
    points_.clear();
    head_ = 0;
    placed_ = false;
}

Vec3 TrailRenderer::getPosition(int i) const {
    if (i < 0 || i >= positionCount()) {
        log::error(format("TrailRenderer on {0}: point {1} out of range (count {2})", object().path(), i,
                          positionCount()));
        return {0, 0, 0};
    }
    return points_[head_ + static_cast<size_t>(i)].position;
}

std::vector<Vec3> TrailRenderer::getPositions() const {
    std::vector<Vec3> out;
    out.reserve(points_.size() - head_);
    for (size_t i = head_; i < points_.size(); ++i) out.push_back(points_[i].position);
    return out;
}

void TrailRenderer::addPosition(Vec3 p) {
    points_.push_back({p, Time::timeAsDouble()});
    placed_ = true;
}

void TrailRenderer::addPositions(std::span<const Vec3> pts) {
    for (Vec3 p : pts) addPosition(p);
}

void TrailRenderer::compact() {
    // Erasing shifts the live points, so it waits until the dead number over 64 and over half:
    // head_ 65 of 129 points compacts, 65 of 130 does not.
    if (head_ > 64 && head_ * 2 > points_.size()) {
        points_.erase(points_.begin(), points_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
}

void TrailRenderer::advance(double now) {
    while (head_ < points_.size() && now - points_[head_].born > static_cast<double>(time)) ++head_;
    compact();
    if (emitting) {
        Vec3 p = transform().position();
        // The test for no live points comes before points_.back(), which must not run on an empty
        // vector. At 0.04 units a frame and a minimum of 0.1, the third frame after a point adds
        // the next.
        if (!placed_ || head_ == points_.size() ||
            glm::length(p - points_.back().position) >= minVertexDistance)
            points_.push_back({p, now});
        placed_ = true;
    } else if (autodestruct && placed_ && head_ == points_.size()) {
        // placed_ spares the object of a trail that has not had a point yet.
        destroy(&object());
    }
}

void TrailRenderer::advanceAll() {
    double now = Time::timeAsDouble();
    std::vector<Renderer*> all = Renderer::all();
    for (Renderer* r : all)
        if (auto* t = dynamic_cast<TrailRenderer*>(r);
            t && t->isActiveAndEnabled() && !t->isMarkedDestroyed())
            t->advance(now);
}

Bounds TrailRenderer::bounds() const {
    if (head_ >= points_.size()) return {transform().position(), {0, 0, 0}};
    // Inverted limits, so the first point replaces both.
    Vec3 lo(1e30f), hi(-1e30f);
    for (size_t i = head_; i < points_.size(); ++i) {
        lo = glm::min(lo, points_[i].position);
        hi = glm::max(hi, points_[i].position);
    }
    return {(lo + hi) * 0.5f, hi - lo};
}

void TrailRenderer::collect(DrawList& list, const Camera&) {
    scratch_.clear();
    for (size_t i = head_; i < points_.size(); ++i) scratch_.push_back(points_[i].position);
    // The trail reaches the object itself between emitted points.
    if (emitting && !scratch_.empty() && glm::length(transform().position() - scratch_.back()) > 1e-5f)
        scratch_.push_back(transform().position());
    verts_.clear();
    idx_.clear();
    // Newest first, so the start width and colour are at the object.
    std::reverse(scratch_.begin(), scratch_.end());
    if (!buildLineStrip(scratch_, false, *this, verts_, idx_)) return;
    DrawItem& item = list.add(verts_, idx_);
    fillCommon(item);
    // The points are already in world space; the object's matrix would move them twice.
    item.world = Mat4(1.f);
}

namespace {
// Runs during static initialisation; the constant exists only to trigger the registration.
[[maybe_unused]] const bool kTrailSystem = [] {
    World::get().addSystem(Phase::Render, SystemOrder::Trails, "trails", [] { TrailRenderer::advanceAll(); });
    return true;
}();
}  // namespace

ENGINE_COMPONENT(TrailRenderer, "TrailRenderer") {
    t.base<Renderer>();
    t.field("time", &TrailRenderer::time);
    t.field("minVertexDistance", &TrailRenderer::minVertexDistance);
    t.field("emitting", &TrailRenderer::emitting);
    t.field("autodestruct", &TrailRenderer::autodestruct);
    // These members are inherited, so the member pointer names the base class and the value type
    // is given explicitly.
    t.field<float>("startWidth", &TrailRenderer::startWidth);
    t.field<float>("endWidth", &TrailRenderer::endWidth);
    t.field<float>("widthMultiplier", &TrailRenderer::widthMultiplier);
    t.field<AnimationCurve>("widthCurve", &TrailRenderer::widthCurve);
    t.field<Color>("startColor", &TrailRenderer::startColor);
    t.field<Color>("endColor", &TrailRenderer::endColor);
    t.field<Gradient>("colorGradient", &TrailRenderer::colorGradient);
}

}  // namespace engine
