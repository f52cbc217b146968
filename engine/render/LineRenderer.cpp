/*
 * Keeps the points of a line and rebuilds its strip from them on each collect, so edits need no
 * dirty flag. Points are stored exactly as given; useWorldSpace only decides whether the object's
 * transform is applied to them, and bounds and collect must agree on that.
 */
#include "engine/render/LineRenderer.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"

namespace engine {

void LineRenderer::setPositionCount(int n) {
    if (n < 0) n = 0;
    // Growing {A, B} to four points gives {A, B, B, B}; the added segments have no length until
    // the points are moved.
    Vec3 fill = points_.empty() ? Vec3{0, 0, 0} : points_.back();
    points_.resize(static_cast<size_t>(n), fill);
}

Vec3 LineRenderer::getPosition(int i) const {
    if (i < 0 || i >= positionCount()) {
        log::error(format("LineRenderer on {0}: point {1} out of range (count {2})", object().path(), i,
                          positionCount()));
        return {0, 0, 0};
    }
    return points_[static_cast<size_t>(i)];
}

void LineRenderer::setPosition(int i, Vec3 p) {
    if (i < 0 || i >= positionCount()) {
        log::error(format("LineRenderer on {0}: point {1} out of range (count {2})", object().path(), i,
                          positionCount()));
        return;
    }
    points_[static_cast<size_t>(i)] = p;
}

void LineRenderer::setPositions(std::span<const Vec3> points) {
    points_.assign(points.begin(), points.end());
}

Bounds LineRenderer::bounds() const {
    // Without this, the inverted start values of lo and hi below would come out as the box.
    if (points_.empty()) return {transform().position(), {0, 0, 0}};
    Mat4 m = useWorldSpace ? Mat4(1.f) : transform().localToWorldMatrix();
    Vec3 lo(1e30f), hi(-1e30f);
    for (Vec3 p : points_) {
        Vec3 w = Vec3(m * Vec4(p, 1));
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    // Half the wider end goes on each side: widths 1 and 3 with multiplier 1 give a pad of 1.5, so
    // x and y grow by 3. The strip has no thickness in z.
    float pad = std::max(startWidth, endWidth) * widthMultiplier * 0.5f;
    return {(lo + hi) * 0.5f, (hi - lo) + Vec3(pad * 2, pad * 2, 0)};
}

void LineRenderer::collect(DrawList& list, const Camera&) {
    // The strip builder appends and numbers its indices from 0, so the previous strip has to go
    // first.
    verts_.clear();
    idx_.clear();
    if (!buildLineStrip(points_, loop, *this, verts_, idx_)) return;
    DrawItem& item = list.add(verts_, idx_);
    fillCommon(item);
    // World-space points already are where they belong; the object's matrix would move them a
    // second time.
    item.world = useWorldSpace ? Mat4(1.f) : transform().localToWorldMatrix();
}

[[maybe_unused]] static const bool kLineEnums = registerEnum<LineTextureMode>({{"Stretch", 0}, {"Tile", 1}});

ENGINE_COMPONENT(LineRenderer, "LineRenderer") {
    t.base<Renderer>();
    t.field("useWorldSpace", &LineRenderer::useWorldSpace);
    t.field("loop", &LineRenderer::loop);
    // The members from here on are inherited from LineStyle, so their pointers have types such as
    // float LineStyle::*; the field type is therefore spelled out.
    t.field<float>("startWidth", &LineRenderer::startWidth);
    t.field<float>("endWidth", &LineRenderer::endWidth);
    t.field<float>("widthMultiplier", &LineRenderer::widthMultiplier);
    t.field<AnimationCurve>("widthCurve", &LineRenderer::widthCurve);
    t.field<Color>("startColor", &LineRenderer::startColor);
    t.field<Color>("endColor", &LineRenderer::endColor);
    t.field<Gradient>("colorGradient", &LineRenderer::colorGradient);
    t.field<LineTextureMode>("textureMode", &LineRenderer::textureMode);
}

}  // namespace engine
