/*
 * Widens a polyline into quads. One pass measures distances along it, the next places a left and a
 * right vertex at each point, and the last joins neighbouring pairs with two triangles. LineStyle
 * supplies width and colour at the normalised distance t. Lengths and directions use x and y only;
 * z is just copied to the vertices.
 */
#include "engine/render/LineGeometry.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

float LineStyle::widthAt(float t) const {
    float w = widthCurve.keys.empty() ? startWidth + (endWidth - startWidth) * t : widthCurve.evaluate(t);
    return w * widthMultiplier;
}

Color LineStyle::colorAt(float t) const {
    if (!colorGradient.colorKeys.empty() || !colorGradient.alphaKeys.empty())
        return colorGradient.evaluate(t);
    return {startColor.r + (endColor.r - startColor.r) * t, startColor.g + (endColor.g - startColor.g) * t,
            startColor.b + (endColor.b - startColor.b) * t, startColor.a + (endColor.a - startColor.a) * t};
}

namespace {
Vec2 perp(Vec2 d) { return {-d.y, d.x}; }
Vec2 safeNormalize(Vec2 v, Vec2 fallback) {
    float l = glm::length(v);
    return l > 1e-9f ? v / l : fallback;
}
}  // namespace

bool buildLineStrip(std::span<const Vec3> pts, bool loop, const LineStyle& style, std::vector<Vertex>& verts,
                    std::vector<uint32_t>& idx) {
    size_t n = pts.size();
    if (n < 2) return false;
    // Distances along the line, for t and texture coordinates.
    std::vector<float> dist(n + 1, 0.f);
    for (size_t i = 1; i < n; ++i) dist[i] = dist[i - 1] + glm::length(Vec2(pts[i]) - Vec2(pts[i - 1]));
    float total = dist[n - 1];
    if (loop) dist[n] = total + glm::length(Vec2(pts[0]) - Vec2(pts[n - 1]));
    float length = loop ? dist[n] : total;
    // Points that differ only in z end up here too. Past this line the division by length is
    // sound.
    if (length <= 0) return false;

    size_t count = loop ? n + 1 : n;  // a loop repeats the first point at the end
    auto point = [&](size_t i) { return Vec2(pts[i % n]); };
    auto zAt = [&](size_t i) { return pts[i % n].z; };
    verts.reserve(verts.size() + count * 2);
    Vec2 lastDir{1, 0};
    for (size_t i = 0; i < count; ++i) {
        Vec2 p = point(i);
        Vec2 dIn{0, 0}, dOut{0, 0};
        if (i > 0 || loop) dIn = p - point(i == 0 ? n - 1 : i - 1);
        // The closing copy of a loop (i == n) looks ahead to point 1, as the first copy does, so
        // both get the same join and the seam meets.
        if (i + 1 < count || loop) dOut = point(i + 1 == count ? 1 : i + 1) - p;
        Vec2 a = safeNormalize(dIn, Vec2{0, 0});
        Vec2 b = safeNormalize(dOut, Vec2{0, 0});
        // A repeated point leaves one side zero, so the other side's direction is used. On an
        // exact reversal a + b cancels and a wins.
        Vec2 dir = safeNormalize(a + b, glm::length(a) > 0 ? a : glm::length(b) > 0 ? b : lastDir);
        lastDir = dir;
        Vec2 normal = perp(dir);
        // Mitre joins keep the width across the bend, limited so sharp turns do not spike.
        float scale = 1.f;
        if (glm::length(a) > 0 && glm::length(b) > 0) {
            // c is the cosine of half the turn: a 90 degree bend gives 0.707 and a scale of 1.41.
            // The limit of 2 applies from 120 degrees on.
            float c = glm::dot(perp(a), normal);
            scale = std::min(1.f / std::max(c, 1e-3f), 2.f);
        }
        float d = i < n ? dist[i] : dist[n];
        float t = d / length;
        float half = style.widthAt(t) * 0.5f * scale;
        Color col = style.colorAt(t);
        float u = style.textureMode == LineTextureMode::Stretch ? t : d;
        Vec2 l = p + normal * half, r = p - normal * half;
        verts.push_back({{l.x, l.y, zAt(i)}, {u, 1}, col});
        verts.push_back({{r.x, r.y, zAt(i)}, {u, 0}, col});
    }
    for (size_t i = 0; i + 1 < count; ++i) {
        auto k = static_cast<uint32_t>(i * 2);
        // Vertices k and k + 1 are this point's left and right, k + 2 and k + 3 the next point's.
        // Counting ignores vertices already in verts, so pass it in empty.
        for (uint32_t o : {0u, 1u, 3u, 0u, 3u, 2u}) idx.push_back(k + o);
    }
    return true;
}

}  // namespace engine
