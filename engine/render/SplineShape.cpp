/*
 * Samples a closed spline of cubic curves into a polygon, cuts that polygon into triangles and
 * submits the fill, plus an optional textured strip along the outline. Sampling and triangulation
 * happen in rebuild, whose cached outline and indices are what bounds and collect read, so edited
 * points show nothing new until rebuild runs again. awake does this once for shapes that already
 * have their points. When triangulation fails, the sampled outline stays for bounds but the index
 * list is empty, and collect then draws nothing.
 */
#include "engine/render/SplineShape.hpp"

#include <cmath>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/render/LineGeometry.hpp"

namespace engine {

namespace {
float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
// Shoelace sum over the edges, starting with the closing edge from last point to first. Positive
// means counter-clockwise: the unit square (0,0), (1,0), (1,1), (0,1) gives 1, and the reverse
// order gives -1.
float signedArea(const std::vector<Vec2>& p) {
    float a = 0;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) a += cross(p[j], p[i]);
    return a * 0.5f;
}
// Expects a, b, c counter-clockwise. A point on an edge counts as inside, so a vertex that merely
// touches a candidate ear blocks it.
bool inTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    float d1 = cross(b - a, p - a), d2 = cross(c - b, p - b), d3 = cross(a - c, p - c);
    return d1 >= 0 && d2 >= 0 && d3 >= 0;
}
}  // namespace

// Cuts off one convex corner at a time until three vertices remain. For the unit square, corner 0
// goes first as {3, 0, 1}, and the remaining {1, 2, 3} closes the list.
std::vector<uint32_t> triangulatePolygon(const std::vector<Vec2>& poly) {
    std::vector<uint32_t> out;
    size_t n = poly.size();
    if (n < 3) return out;
    std::vector<uint32_t> v(n);
    bool ccw = signedArea(poly) > 0;
    // The tests below assume counter-clockwise order, so a clockwise polygon is walked backwards.
    // The emitted indices still address the caller's array.
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint32_t>(ccw ? i : n - 1 - i);
    size_t guard = 0;
    // Each pass removes one vertex or returns, so at most n - 3 passes run and the n * n bound is
    // a backstop.
    while (v.size() > 3 && guard++ < n * n) {
        bool clipped = false;
        for (size_t i = 0; i < v.size(); ++i) {
            uint32_t a = v[(i + v.size() - 1) % v.size()], b = v[i], c = v[(i + 1) % v.size()];
            if (cross(poly[b] - poly[a], poly[c] - poly[b]) <= 0) continue;  // reflex or flat
            bool empty = true;
            for (uint32_t k : v) {
                if (k == a || k == b || k == c) continue;
                if (inTriangle(poly[k], poly[a], poly[b], poly[c])) {
                    empty = false;
                    break;
                }
            }
            if (!empty) continue;
            out.insert(out.end(), {a, b, c});
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        if (!clipped) {
            // Only collinear leftovers remain (or the polygon crosses itself): drop flat vertices.
            bool removed = false;
            for (size_t i = 0; i < v.size() && !removed; ++i) {
                uint32_t a = v[(i + v.size() - 1) % v.size()], b = v[i], c = v[(i + 1) % v.size()];
                if (std::fabs(cross(poly[b] - poly[a], poly[c] - poly[b])) < 1e-9f) {
                    // A flat vertex spans no area, so it goes without a triangle, and the next
                    // pass looks for ears again among the neighbours it leaves.
                    v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
                    removed = true;
                }
            }
            // Triangles already cut are thrown away too: the caller gets a full result or an empty
            // one.
            if (!removed) return {};
        }
    }
    if (v.size() == 3) out.insert(out.end(), {v[0], v[1], v[2]});
    return out;
}

// Both caches are cleared first, so a shape with too few points draws nothing rather than its
// previous outline.
bool SplineShape::rebuild() {
    outline_.clear();
    triangles_.clear();
    size_t n = points.size();
    if (n < 3) {
        log::error(format("SplineShape on {0}: {1} points, at least 3 needed", object().path(), n));
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        const SplineControlPoint& a = points[i];
        const SplineControlPoint& b = points[(i + 1) % n];
        Vec2 p0 = a.position, p1 = a.position + a.rightTangent, p2 = b.position + b.leftTangent,
             p3 = b.position;
        // Both tangents facing the span must be near zero. One curved end is enough to need full
        // sampling.
        bool straight = glm::length(a.rightTangent) < 1e-6f && glm::length(b.leftTangent) < 1e-6f;
        int steps = straight ? 1 : std::max(1, segmentsPerCurve);
        // Stops before t = 1, because that point is the next curve's first sample and would appear
        // twice. Four points without tangents give 4 samples; four curved spans at 12 segments
        // give 48.
        for (int s = 0; s < steps; ++s) {
            float t = static_cast<float>(s) / static_cast<float>(steps), u = 1 - t;
            outline_.push_back(u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3);
        }
    }
    // After a reversal the samples no longer follow the order of points.
    if (signedArea(outline_) < 0) std::reverse(outline_.begin(), outline_.end());
    triangles_ = triangulatePolygon(outline_);
    if (triangles_.empty()) {
        log::error(format("SplineShape on {0}: the outline could not be triangulated (does it cross itself?)",
                          object().path()));
        return false;
    }
    return true;
}

void SplineShape::awake() {
    Renderer::awake();
    // Shapes with fewer points are passed over silently here, where rebuild would log an error.
    if (points.size() >= 3) rebuild();
}

Bounds SplineShape::bounds() const {
    if (outline_.empty()) return {transform().position(), {0, 0, 0}};
    Mat4 m = transform().localToWorldMatrix();
    Vec3 lo(1e30f), hi(-1e30f);
    for (Vec2 p : outline_) {
        // Each sample is transformed before taking the extremes, since a rotation can make any of
        // them the outermost.
        Vec3 w = Vec3(m * Vec4(p, 0, 1));
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    return {(lo + hi) * 0.5f, {hi.x - lo.x, hi.y - lo.y, 0}};
}

void SplineShape::collect(DrawList& list, const Camera&) {
    if (outline_.empty() || triangles_.empty()) return;
    Mat4 m = transform().localToWorldMatrix();
    verts_.clear();
    Vec2 texSize{1, 1};
    if (fillTexture) {
        texSize = {static_cast<float>(fillTexture->width()), static_cast<float>(fillTexture->height())};
        if (fillTexture->wrapMode() != TextureWrapMode::Repeat)
            fillTexture->setWrapMode(TextureWrapMode::Repeat);
    }
    for (Vec2 p : outline_) {
        Vec3 w = Vec3(m * Vec4(p, 0, 1));
        // Positions stay local but texture coordinates come from the world position, so the
        // pattern stays fixed in the world when the shape moves. At 100 pixels per unit, 5.12
        // units cover a 256-pixel texture twice.
        verts_.push_back({{p.x, p.y, 0}, Vec2(w) * fillPixelsPerUnit / texSize, {1, 1, 1, 1}});
    }
    DrawItem& fill = list.add(verts_, triangles_);
    // The fill item is completed before the edge is added, because a reference from the list dies
    // with the next add.
    fillCommon(fill);
    fill.world = m;
    fill.color = color;
    if (fillTexture) fill.mainTexture = fillTexture.get();

    if (edgeSprite && edgeSprite->texture() && edgeWidth > 0) {
        LineStyle style;
        style.startWidth = style.endWidth = edgeWidth;
        style.textureMode = LineTextureMode::Tile;
        std::vector<Vec3> pts;
        pts.reserve(outline_.size());
        for (Vec2 p : outline_) pts.push_back({p.x, p.y, 0});
        verts_.clear();
        idx_.clear();
        if (!buildLineStrip(pts, true, style, verts_, idx_)) return;
        float tile = std::max(edgeSprite->size().x, 1e-4f);
        Vec4 uv = edgeSprite->uv();
        // Dividing by the sprite's width gives one repeat per width: 3 along a 1.5-wide sprite
        // becomes 2. Across the line, 0..1 is mapped into the sprite's own v range.
        for (Vertex& v : verts_) v.uv = {v.uv.x / tile, uv.y + (uv.w - uv.y) * v.uv.y};
        if (edgeSprite->texture()->wrapMode() != TextureWrapMode::Repeat)
            edgeSprite->texture()->setWrapMode(TextureWrapMode::Repeat);
        DrawItem& edge = list.add(verts_, idx_);
        fillCommon(edge);
        edge.world = m;
        edge.color = color;
        edge.mainTexture = edgeSprite->texture().get();
    }
}

ENGINE_RECORD(SplineControlPoint, "SplineControlPoint") {
    t.field("position", &SplineControlPoint::position);
    t.field("leftTangent", &SplineControlPoint::leftTangent);
    t.field("rightTangent", &SplineControlPoint::rightTangent);
}

ENGINE_COMPONENT(SplineShape, "SplineShape") {
    t.base<Renderer>();
    t.field("points", &SplineShape::points);
    t.field("segmentsPerCurve", &SplineShape::segmentsPerCurve);
    t.field("fillPixelsPerUnit", &SplineShape::fillPixelsPerUnit);
    t.field("color", &SplineShape::color);
    t.field("edgeWidth", &SplineShape::edgeWidth);
    // Setting the fields above does not resample the spline; this operation does.
    t.op("Rebuild", &SplineShape::rebuildOp);
}

}  // namespace engine
