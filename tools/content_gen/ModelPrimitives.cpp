/*
 * Builds textured triangle meshes from JSON shape descriptions. buildShape picks a generator by
 * type, which fills a fresh MeshData with texture charts laid out in the unit square; the result
 * is then scaled, rotated, moved, squeezed into the caller's texture cell and appended to the
 * output mesh. The generators add vertices with their normals through vert and faces through tri,
 * which turns each face to agree with those normals, so normals must be right before faces are
 * added. Tangents are computed separately from the positions, normals, texture coordinates and
 * indices gathered so far.
 */
#include "ModelPrimitives.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace content_gen {

V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A vector too short to have a direction becomes straight up, so callers get a unit vector and no
// division by zero.
V3 normalized(V3 a) {
    float l = std::sqrt(dot(a, a));
    return l > 1e-12f ? a * (1.f / l) : V3{0, 1, 0};
}

namespace {
constexpr float kPi = 3.14159265358979f;

// Quaternion product with components in the order x, y, z, w; the result applies b first, then a.
std::array<float, 4> mul(const std::array<float, 4>& a, const std::array<float, 4>& b) {
    return {a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
            a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
            a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
            a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}
}  // namespace

// Angles are in degrees. Dividing by 360 rather than 180 gives the half angle a quaternion needs:
// 90 degrees about z becomes (0, 0, 0.707, 0.707).
std::array<float, 4> eulerQuat(V3 d) {
    auto axis = [](float deg, int k) {
        float h = deg * kPi / 360.f;
        std::array<float, 4> q{0, 0, 0, std::cos(h)};
        q[static_cast<size_t>(k)] = std::sin(h);
        return q;
    };
    // x first, then y, then z: q = qz * qy * qx.
    return mul(axis(d.z, 2), mul(axis(d.y, 1), axis(d.x, 0)));
}

// Expects a unit quaternion, as eulerQuat returns; any other length would also distort the vector.
// With 90 degrees about z and v = (1, 0, 0), t is (0, 1.414, 0), the w term adds (0, 1, 0) and the
// last cross product adds (-1, 0, 0), giving (0, 1, 0).
V3 rotate(const std::array<float, 4>& q, V3 v) {
    V3 u{q[0], q[1], q[2]};
    V3 t = cross(u, v) * 2.f;
    return v + t * q[3] + cross(u, t);
}

// Keeps the arrays in step: one position, one normal and two uv floats per vertex, so vertex i has
// its uv at 2 * i and 2 * i + 1.
uint32_t MeshData::vert(V3 p, V3 n, float u, float v) {
    pos.push_back(p);
    nrm.push_back(n);
    uv.insert(uv.end(), {u, v});
    return static_cast<uint32_t>(pos.size() - 1);
}

// The three vertices must already exist with their normals, because the winding is chosen from
// them: if the face normal opposes the sum of the vertex normals, b and c change places. Callers
// can therefore pass corners in either order, and may end up with fewer triangles than they asked
// for.
void MeshData::tri(uint32_t a, uint32_t b, uint32_t c) {
    V3 n = cross(pos[b] - pos[a], pos[c] - pos[a]);
    if (dot(n, n) < 1e-14f) return;  // no area: nothing to draw or paint
    if (dot(n, nrm[a] + nrm[b] + nrm[c]) < 0) std::swap(b, c);
    idx.insert(idx.end(), {a, b, c});
}

// Indices of the other mesh count from its own first vertex, so each is shifted by the vertex
// count held before the copy. Tangents are not carried over, so computeTangents belongs after the
// last append.
void MeshData::append(const MeshData& o) {
    uint32_t base = static_cast<uint32_t>(pos.size());
    pos.insert(pos.end(), o.pos.begin(), o.pos.end());
    nrm.insert(nrm.end(), o.nrm.begin(), o.nrm.end());
    uv.insert(uv.end(), o.uv.begin(), o.uv.end());
    for (uint32_t i : o.idx) idx.push_back(base + i);
}

// Sums each triangle's directions of growing u and growing v into its vertices, then makes the u
// direction a unit vector perpendicular to the normal. The fourth component is the sign that turns
// cross(normal, tangent) into the v direction; it is -1 where the chart is mirrored.
void MeshData::computeTangents() {
    std::vector<V3> sd(pos.size()), td(pos.size());
    for (size_t k = 0; k + 2 < idx.size(); k += 3) {
        uint32_t i[3] = {idx[k], idx[k + 1], idx[k + 2]};
        V3 e1 = pos[i[1]] - pos[i[0]], e2 = pos[i[2]] - pos[i[0]];
        float s1 = uv[i[1] * 2] - uv[i[0] * 2], t1 = uv[i[1] * 2 + 1] - uv[i[0] * 2 + 1];
        float s2 = uv[i[2] * 2] - uv[i[0] * 2], t2 = uv[i[2] * 2 + 1] - uv[i[0] * 2 + 1];
        float det = s1 * t2 - s2 * t1;
        // A triangle whose chart has no area gives no direction and would divide by zero.
        if (std::fabs(det) < 1e-12f) continue;
        float r = 1.f / det;
        V3 s = (e1 * t2 - e2 * t1) * r, t = (e2 * s1 - e1 * s2) * r;
        for (uint32_t v : i) {
            sd[v] = sd[v] + s;
            td[v] = td[v] + t;
        }
    }
    tangent.resize(pos.size());
    for (size_t v = 0; v < pos.size(); ++v) {
        V3 n = nrm[v];
        // Removes the part along the normal, leaving the tangent in the surface plane.
        V3 t = sd[v] - n * dot(n, sd[v]);
        if (dot(t, t) < 1e-12f) {
            // No uv direction here (a pole): any direction across the normal.
            V3 a = std::fabs(n.x) < 0.9f ? V3{1, 0, 0} : V3{0, 0, 1};
            t = a - n * dot(n, a);
        }
        t = normalized(t);
        float w = dot(cross(n, t), td[v]) < 0 ? -1.f : 1.f;
        tangent[v] = {t.x, t.y, t.z, w};
    }
}

namespace {

// A missing or wrongly sized array yields the fallback, but an element that is not a number makes
// get throw.
V3 v3(const nlohmann::json& j, V3 fallback) {
    if (!j.is_array() || j.size() != 3) return fallback;
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

// Charts fill the unit square of the shape; remapped into its cell afterwards.
void box(MeshData& p, V3 s) {
    const V3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    V3 h = s * 0.5f;
    for (int f = 0; f < 6; ++f) {
        V3 n = axes[f];
        // The cross product with the y axis vanishes for the top and bottom faces, so they take x
        // as their u direction. On the four side faces this makes v point up.
        V3 u = std::fabs(n.y) > 0.5f ? V3{1, 0, 0} : normalized(cross({0, 1, 0}, n));
        V3 v = cross(n, u);
        auto scaled = [&](V3 d) { return V3{d.x * h.x, d.y * h.y, d.z * h.z}; };
        float cu = static_cast<float>(f % 3) / 3.f, cv = static_cast<float>(f / 3) / 2.f;
        uint32_t base = 0;
        for (int k = 0; k < 4; ++k) {
            float a = (k == 1 || k == 2) ? 1.f : -1.f, b = (k >= 2) ? 1.f : -1.f;
            V3 q = scaled(n) + scaled(u * a) + scaled(v * b);
            // The factor 0.45 leaves a margin of 5% of the cell on each side, keeping neighbouring
            // charts apart. Face 4 sits in column 1, row 1, so its u runs from 0.35 to 0.65.
            uint32_t i = p.vert(q, n, cu + (a * 0.45f + 0.5f) / 3.f, cv + (b * 0.45f + 0.5f) / 2.f);
            if (k == 0) base = i;
        }
        p.tri(base, base + 1, base + 2);
        p.tri(base, base + 2, base + 3);
    }
}

// Indices count from zero, so the mesh must be empty on entry. Each ring has seg + 1 vertices: the
// last repeats the first position with u = 1, since sharing them would run the whole texture
// backwards across the final strip.
void sphere(MeshData& p, float r, int seg, int rings) {
    for (int y = 0; y <= rings; ++y)
        for (int x = 0; x <= seg; ++x) {
            float th = kPi * static_cast<float>(y) / static_cast<float>(rings);
            float ph = 2.f * kPi * static_cast<float>(x) / static_cast<float>(seg);
            V3 n{std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
            p.vert(n * r, n, static_cast<float>(x) / static_cast<float>(seg),
                   static_cast<float>(y) / static_cast<float>(rings));
        }
    for (int y = 0; y < rings; ++y)
        for (int x = 0; x < seg; ++x) {
            uint32_t a = static_cast<uint32_t>(y * (seg + 1) + x), b = a + 1;
            uint32_t d = a + static_cast<uint32_t>(seg + 1), e = d + 1;
            // Next to a pole one triangle of each quad collapses to a line, so only the other is
            // added. With 24 segments and 16 rings that makes 720 triangles.
            if (y > 0) p.tri(a, b, e);
            if (y < rings - 1) p.tri(a, e, d);
        }
}

// A four-sided roof over a w x d base, ridge at height h (flat-shaded faces, a 2 x 2 grid of charts).
void hipRoof(MeshData& p, float w, float d, float h) {
    V3 corners[4] = {{-w / 2, 0, -d / 2}, {w / 2, 0, -d / 2}, {w / 2, 0, d / 2}, {-w / 2, 0, d / 2}};
    // The ridge covers the middle 60% of the width; the base stays open.
    V3 ridgeA{-w * 0.3f, h, 0}, ridgeB{w * 0.3f, h, 0};
    auto face = [&](std::vector<V3> q, int cell) {
        V3 n = normalized(cross(q[1] - q[0], q[2] - q[0]));
        V3 mid{0, 0, 0};
        for (V3 v : q) mid = mid + v;
        // The base is centred on the origin, so a normal that points away from the origin points
        // out of the roof.
        if (dot(n, mid) < 0) n = n * -1.f;
        float cu = static_cast<float>(cell % 2) / 2.f, cv = static_cast<float>(cell / 2) / 2.f;
        std::vector<uint32_t> ids;
        for (size_t k = 0; k < q.size(); ++k) {
            float u = (k == 1 || k == 2) ? 0.95f : 0.05f, v = k >= 2 ? 0.95f : 0.05f;
            ids.push_back(p.vert(q[k], n, cu + u / 2.f, cv + v / 2.f));
        }
        p.tri(ids[0], ids[1], ids[2]);
        if (ids.size() == 4) p.tri(ids[0], ids[2], ids[3]);
    };
    face({corners[0], corners[1], ridgeB, ridgeA}, 0);
    face({corners[2], corners[3], ridgeA, ridgeB}, 1);
    face({corners[1], corners[2], ridgeB}, 2);
    face({corners[3], corners[0], ridgeA}, 3);
}

// A profile (r, y) turned about the y axis from angle a0 to a1 (degrees); u runs round, v along the
// profile. Normals from the profile's neighbouring segments, pointing away from the axis for a profile
// that runs upwards.
void lathe(MeshData& p, const std::vector<std::array<float, 2>>& prof, int seg, float a0, float a1, float ub0,
           float ub1, float vb0, float vb1) {
    size_t n = prof.size();
    std::vector<float> len(n, 0.f);
    // The v coordinate follows the length along the profile rather than the point number, so
    // unevenly spaced points do not stretch the texture.
    for (size_t k = 1; k < n; ++k)
        len[k] = len[k - 1] + std::hypot(prof[k][0] - prof[k - 1][0], prof[k][1] - prof[k - 1][1]);
    float total = len.back() > 0 ? len.back() : 1.f;
    std::vector<std::array<float, 2>> pn(n);  // 2D normals (r, y)
    for (size_t k = 0; k < n; ++k) {
        float nr = 0, ny = 0;
        auto add = [&](size_t i, size_t j) {
            float dr = prof[j][0] - prof[i][0], dy = prof[j][1] - prof[i][1];
            float l = std::hypot(dr, dy);
            if (l > 0) {
                // The segment's direction turned by a quarter: a cone side with dr = -0.5 and dy =
                // 1 gives (0.894, 0.447), outwards and up. Adding the unit normals of both
                // neighbours smooths corners, and repeated points have no length and are skipped.
                nr += dy / l;
                ny += -dr / l;
            }
        };
        if (k > 0) add(k - 1, k);
        if (k + 1 < n) add(k, k + 1);
        float l = std::hypot(nr, ny);
        pn[k] = l > 0 ? std::array<float, 2>{nr / l, ny / l} : std::array<float, 2>{1.f, 0.f};
    }
    uint32_t base = static_cast<uint32_t>(p.pos.size());
    for (size_t k = 0; k < n; ++k)
        for (int i = 0; i <= seg; ++i) {
            float f = static_cast<float>(i) / static_cast<float>(seg);
            float ph = (a0 + (a1 - a0) * f) * kPi / 180.f;
            float c = std::cos(ph), s = std::sin(ph);
            p.vert({prof[k][0] * c, prof[k][1], prof[k][0] * s},
                   normalized({pn[k][0] * c, pn[k][1], pn[k][0] * s}), ub0 + (ub1 - ub0) * f,
                   vb0 + (vb1 - vb0) * len[k] / total);
        }
    for (size_t k = 0; k + 1 < n; ++k)
        for (int i = 0; i < seg; ++i) {
            uint32_t a =
                base + static_cast<uint32_t>(k * static_cast<size_t>(seg + 1) + static_cast<size_t>(i));
            uint32_t b = a + 1, d = a + static_cast<uint32_t>(seg + 1), e = d + 1;
            p.tri(a, b, e);
            p.tri(a, e, d);
        }
}

// A flat disc at height y facing ny (+1 up, -1 down), its chart a disc in the cell (cu, cv, radius cr).
void disc(MeshData& p, float r, float y, float ny, int seg, float cu, float cv, float cr) {
    V3 n{0, ny, 0};
    uint32_t c = p.vert({0, y, 0}, n, cu, cv);
    for (int i = 0; i <= seg; ++i) {
        float ph = 2.f * kPi * static_cast<float>(i) / static_cast<float>(seg);
        p.vert({r * std::cos(ph), y, r * std::sin(ph)}, n, cu + cr * std::cos(ph), cv + cr * std::sin(ph));
    }
    for (int i = 0; i < seg; ++i)
        p.tri(c, c + 1 + static_cast<uint32_t>(i), c + 2 + static_cast<uint32_t>(i));
}

// Ear clipping of a simple polygon (any orientation); indices into the points.
std::vector<uint32_t> triangulate(const std::vector<std::array<float, 2>>& pts) {
    std::vector<uint32_t> out, ring;
    float area = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const auto& a = pts[i];
        const auto& b = pts[(i + 1) % pts.size()];
        area += a[0] * b[1] - b[0] * a[1];
    }
    for (size_t i = 0; i < pts.size(); ++i)
        ring.push_back(static_cast<uint32_t>(area >= 0 ? i : pts.size() - 1 - i));
    auto crossAt = [&](uint32_t a, uint32_t b, uint32_t c) {
        return (pts[b][0] - pts[a][0]) * (pts[c][1] - pts[a][1]) -
               (pts[b][1] - pts[a][1]) * (pts[c][0] - pts[a][0]);
    };
    size_t guard = 0;
    while (ring.size() > 3 && guard++ < 10000) {
        bool clipped = false;
        for (size_t i = 0; i < ring.size() && !clipped; ++i) {
            uint32_t a = ring[(i + ring.size() - 1) % ring.size()], b = ring[i],
                     c = ring[(i + 1) % ring.size()];
            if (crossAt(a, b, c) <= 0) continue;
            bool inside = false;
            for (uint32_t q : ring) {
                if (q == a || q == b || q == c) continue;
                // Points lying on the candidate's border count as inside, so a corner touched by
                // another point is not cut.
                if (crossAt(a, b, q) >= 0 && crossAt(b, c, q) >= 0 && crossAt(c, a, q) >= 0) inside = true;
            }
            if (inside) continue;
            out.insert(out.end(), {a, b, c});
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
        }
        if (!clipped) break;
    }
    if (ring.size() == 3) out.insert(out.end(), {ring[0], ring[1], ring[2]});
    return out;
}

// A polygon in the xy plane extruded along z over `depth`, centred: side band in the lower half of the
// square, front (+z) and back caps in the upper quarters.
void extrusion(MeshData& p, const std::vector<std::array<float, 2>>& pts, float depth) {
    size_t n = pts.size();
    float area = 0, perim = 0;
    float lo[2] = {pts[0][0], pts[0][1]}, hi[2] = {pts[0][0], pts[0][1]};
    for (size_t i = 0; i < n; ++i) {
        const auto& a = pts[i];
        const auto& b = pts[(i + 1) % n];
        area += a[0] * b[1] - b[0] * a[1];
        perim += std::hypot(b[0] - a[0], b[1] - a[1]);
        for (int k = 0; k < 2; ++k) {
            lo[k] = std::min(lo[k], a[static_cast<size_t>(k)]);
            hi[k] = std::max(hi[k], a[static_cast<size_t>(k)]);
        }
    }
    float sign = area >= 0 ? 1.f : -1.f;
    float zf = depth / 2, zb = -depth / 2, run = 0;
    for (size_t i = 0; i < n; ++i) {
        const auto& a = pts[i];
        const auto& b = pts[(i + 1) % n];
        float dx = b[0] - a[0], dy = b[1] - a[1], l = std::hypot(dx, dy);
        if (l <= 0) continue;
        // For a counter-clockwise outline (dy, -dx) points outwards; the sign of the area corrects
        // a clockwise one. Each edge has its own four vertices, so the sides are flat-shaded.
        V3 nn = normalized(V3{dy, -dx, 0} * sign);
        // Each edge takes a share of u equal to its share of the perimeter. On a unit square the
        // second edge starts at run = 1 of 4 and covers 0.26 to 0.50.
        float u0 = 0.02f + 0.96f * run / perim, u1 = 0.02f + 0.96f * (run + l) / perim;
        run += l;
        uint32_t q0 = p.vert({a[0], a[1], zb}, nn, u0, 0.02f), q1 = p.vert({b[0], b[1], zb}, nn, u1, 0.02f);
        uint32_t q2 = p.vert({b[0], b[1], zf}, nn, u1, 0.48f), q3 = p.vert({a[0], a[1], zf}, nn, u0, 0.48f);
        p.tri(q0, q1, q2);
        p.tri(q0, q2, q3);
    }
    // Both axes divide by the longer side, so the caps keep their proportions in the texture.
    float span = std::max(hi[0] - lo[0], hi[1] - lo[1]);
    if (span <= 0) span = 1;
    std::vector<uint32_t> tris = triangulate(pts);
    for (int side = 0; side < 2; ++side) {
        float z = side == 0 ? zf : zb, cu = side == 0 ? 0.02f : 0.52f;
        V3 nn{0, 0, side == 0 ? 1.f : -1.f};
        uint32_t base = static_cast<uint32_t>(p.pos.size());
        for (const auto& q : pts) {
            float u = (q[0] - lo[0]) / span, v = (q[1] - lo[1]) / span;
            // The back cap mirrors u, so its picture is not reversed when seen from behind.
            p.vert({q[0], q[1], z}, nn, cu + 0.46f * (side == 0 ? u : 1.f - u), 0.52f + 0.46f * v);
        }
        for (size_t k = 0; k + 2 < tris.size(); k += 3)
            p.tri(base + tris[k], base + tris[k + 1], base + tris[k + 2]);
    }
}

// Entries that are not pairs are dropped, so the minimum counts checked in buildShape apply to the
// pairs that remain.
std::vector<std::array<float, 2>> points2(const nlohmann::json& j) {
    std::vector<std::array<float, 2>> out;
    if (!j.is_array()) return out;
    for (const auto& q : j)
        if (q.is_array() && q.size() == 2) out.push_back({q[0].get<float>(), q[1].get<float>()});
    return out;
}

}  // namespace

// Returns an empty string on success or a message on failure. The shape is built in a local mesh
// and appended last, so an error leaves out unchanged. A JSON value of the wrong type makes the
// library throw instead of returning a message.
std::string buildShape(const nlohmann::json& s, float u0, float v0, float u1, float v1, MeshData& out) {
    const std::string type = s.value("type", "");
    MeshData m;
    const int seg = s.value("segments", 20);
    if (type == "box") {
        box(m, v3(s.value("size", nlohmann::json()), {1, 1, 1}));
    } else if (type == "sphere") {
        sphere(m, s.value("radius", 0.5f), s.value("segments", 24), s.value("rings", 16));
    } else if (type == "roof") {
        hipRoof(m, s.value("width", 1.f), s.value("depth", 1.f), s.value("height", 1.f));
    } else if (type == "cylinder" || type == "cone") {
        float r = s.value("radius", 0.5f), h = s.value("height", 1.f);
        float rt = type == "cone" ? 0.f : s.value("radiusTop", r);
        // The side takes the lower half of the square and the caps the upper quarters: a disc
        // centred at 0.75 with radius 0.23 spans 0.52 to 0.98. A cone ignores radiusTop and has no
        // top disc.
        lathe(m, {{r, -h / 2}, {rt, h / 2}}, seg, 0, 360, 0.02f, 0.98f, 0.02f, 0.48f);
        if (s.value("caps", true)) {
            disc(m, r, -h / 2, -1, seg, 0.75f, 0.75f, 0.23f);
            if (rt > 0) disc(m, rt, h / 2, 1, seg, 0.25f, 0.75f, 0.23f);
        }
    } else if (type == "capsule") {
        // The height includes both round ends, so it is raised to at least twice the radius, where
        // the capsule becomes a sphere.
        float r = s.value("radius", 0.5f), h = std::max(s.value("height", 2.f), 2 * r);
        int rings = s.value("rings", 6);
        std::vector<std::array<float, 2>> prof;
        for (int k = 0; k <= rings; ++k) {
            float a = -kPi / 2 + kPi / 2 * static_cast<float>(k) / static_cast<float>(rings);
            prof.push_back({r * std::cos(a), -(h / 2 - r) + r * std::sin(a)});
        }
        // Both arcs include their equator point; the segment between those two points forms the
        // straight side.
        for (int k = 0; k <= rings; ++k) {
            float a = kPi / 2 * static_cast<float>(k) / static_cast<float>(rings);
            prof.push_back({r * std::cos(a), (h / 2 - r) + r * std::sin(a)});
        }
        // The cosine of a rounded quarter turn is not quite zero. Exact zeros bring each pole's
        // vertices together, so tri drops the collapsed triangles there.
        prof.front()[0] = 0;
        prof.back()[0] = 0;
        lathe(m, prof, seg, 0, 360, 0.02f, 0.98f, 0.02f, 0.98f);
    } else if (type == "lathe") {
        auto prof = points2(s.value("profile", nlohmann::json()));
        if (prof.size() < 2) return "a lathe needs a profile of two points or more";
        lathe(m, prof, seg, s.value("from", 0.f), s.value("to", 360.f), 0.02f, 0.98f, 0.02f, 0.98f);
    } else if (type == "torus") {
        float R = s.value("radius", 0.5f), r = s.value("tube", 0.1f);
        int sides = s.value("sides", 12);
        // The ring and the tube both close on themselves, so a row and a column are repeated to
        // let u and v reach the end of their range.
        for (int j = 0; j <= sides; ++j)
            for (int i = 0; i <= seg; ++i) {
                float ph = 2 * kPi * static_cast<float>(i) / static_cast<float>(seg);
                float th = 2 * kPi * static_cast<float>(j) / static_cast<float>(sides);
                V3 n{std::cos(th) * std::cos(ph), std::sin(th), std::cos(th) * std::sin(ph)};
                m.vert({(R + r * std::cos(th)) * std::cos(ph), r * std::sin(th),
                        (R + r * std::cos(th)) * std::sin(ph)},
                       n, 0.02f + 0.96f * static_cast<float>(i) / static_cast<float>(seg),
                       0.02f + 0.96f * static_cast<float>(j) / static_cast<float>(sides));
            }
        for (int j = 0; j < sides; ++j)
            for (int i = 0; i < seg; ++i) {
                uint32_t a = static_cast<uint32_t>(j * (seg + 1) + i), b = a + 1;
                uint32_t d = a + static_cast<uint32_t>(seg + 1), e = d + 1;
                m.tri(a, b, e);
                m.tri(a, e, d);
            }
    } else if (type == "extrusion") {
        auto pts = points2(s.value("points", nlohmann::json()));
        if (pts.size() < 3) return "an extrusion needs three points or more";
        extrusion(m, pts, s.value("depth", 0.2f));
    } else {
        return "unknown shape type \"" + type + "\"";
    }
    V3 sc = v3(s.value("scale", nlohmann::json()), {1, 1, 1});
    auto q = eulerQuat(v3(s.value("rotate", nlohmann::json()), {0, 0, 0}));
    V3 at = v3(s.value("at", nlohmann::json()), {0, 0, 0});
    // Scale comes first, then rotation, then the move, so scaling acts along the shape's own axes.
    // The uv values go from the unit square into the cell: 0.5 in a cell from 0.25 to 0.5 becomes
    // 0.375.
    for (size_t k = 0; k < m.pos.size(); ++k) {
        V3 p = m.pos[k];
        m.pos[k] = at + rotate(q, {p.x * sc.x, p.y * sc.y, p.z * sc.z});
        V3 n = m.nrm[k];
        // Normals divide by the scale to stay perpendicular to a stretched surface: under scale
        // (2, 1, 1) the normal (0.707, 0.707, 0) becomes (0.447, 0.894, 0). No component of the
        // scale may be zero.
        m.nrm[k] = normalized(rotate(q, {n.x / sc.x, n.y / sc.y, n.z / sc.z}));
        m.uv[k * 2] = u0 + (u1 - u0) * m.uv[k * 2];
        m.uv[k * 2 + 1] = v0 + (v1 - v0) * m.uv[k * 2 + 1];
    }
    // A mirroring scale turns the faces inside out; the winding follows the normals again.
    if (sc.x * sc.y * sc.z < 0)
        for (size_t k = 0; k + 2 < m.idx.size(); k += 3) std::swap(m.idx[k + 1], m.idx[k + 2]);
    out.append(m);
    return {};
}

}  // namespace content_gen
