/*
 * Answers point, overlap and ray queries on circles, polygons and chains, and turns alpha masks
 * and outlines into simpler geometry. The shape queries rest on a few point and segment helpers,
 * and one segment walker feeds them the edges of polygons and chains alike. A shape's stored
 * bounds are tested before its paths, so they must match the paths and radius. The outline
 * functions work on plain point lists and keep no state between calls.
 */
#include "engine/physics2d/Geometry2D.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>

namespace engine::geom2d {

namespace {
float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
float dot2(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
float len2(Vec2 a) { return std::sqrt(dot2(a, a)); }

// Calls f for each edge of each path. Polygons also get the closing edge from last point to first,
// so 4 points give 4 edges, or 3 in a chain. A single point is passed as a zero-length segment so
// that distance tests still see it, and an empty path gives nothing.
template <class F>
void forEachSegment(const Shape2D& s, F&& f) {
    bool closed = s.kind == Shape2D::Kind::Polygons;
    for (auto& path : s.paths) {
        size_t n = path.size();
        if (n == 1) f(path[0], path[0]);
        size_t count = closed ? n : (n ? n - 1 : 0);
        for (size_t i = 0; i < count && n > 1; ++i) f(path[i], path[(i + 1) % n]);
    }
}
}  // namespace

bool pointInPaths(Vec2 p, const std::vector<std::vector<Vec2>>& paths) {
    bool inside = false;
    for (auto& path : paths) {
        size_t n = path.size();
        if (n < 3) continue;
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const Vec2& a = path[i];
            const Vec2& b = path[j];
            // The test is half-open: an end exactly at p.y counts as not above. A ray through a
            // shared corner is therefore not counted twice where the outline passes through it,
            // and horizontal edges are skipped, which keeps the division below from dividing by
            // zero.
            if ((a.y > p.y) != (b.y > p.y)) {
                // Where the edge meets the height of p. For an edge from (0,0) to (4,4) and p =
                // (1,2), x is 2, so p lies to the left and the state flips. A path nested in
                // another flips it back, which makes a hole.
                float x = (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x;
                if (p.x < x) inside = !inside;
            }
        }
    }
    return inside;
}

float distancePointSegment(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 ab = b - a;
    float l = dot2(ab, ab);
    // Clamping keeps the nearest point on the segment: for p = (5,3) and the segment (0,0) to
    // (4,0), 20/16 = 1.25 becomes 1, so the distance is measured to the end (4,0). A zero-length
    // segment is treated as the point a.
    float t = l > 0 ? std::clamp(dot2(p - a, ab) / l, 0.f, 1.f) : 0.f;
    return len2(p - (a + ab * t));
}

bool segmentIntersection(Vec2 p0, Vec2 p1, Vec2 q0, Vec2 q1, float& t) {
    Vec2 r = p1 - p0, s = q1 - q0;
    float d = cross(r, s);
    // Parallel segments report no crossing even when they lie on top of each other, because no
    // single t exists; t is then left unwritten.
    if (std::fabs(d) < 1e-12f) return false;
    Vec2 qp = q0 - p0;
    // For p from (0,0) to (4,0) and q from (1,-1) to (1,1), d is 8, giving tt = 2/8 = 0.25 and u =
    // 4/8 = 0.5, so they cross at (1,0).
    float tt = cross(qp, s) / d;
    float u = cross(qp, r) / d;
    if (tt < 0 || tt > 1 || u < 0 || u > 1) return false;
    t = tt;
    return true;
}

float distanceSegmentSegment(Vec2 a0, Vec2 a1, Vec2 b0, Vec2 b1) {
    float t;
    if (segmentIntersection(a0, a1, b0, b1, t)) return 0.f;
    // Segments that don't cross are closest at one of their four ends. This also yields 0 for
    // overlapping collinear segments, which the crossing test turns down.
    return std::min({distancePointSegment(a0, b0, b1), distancePointSegment(a1, b0, b1),
                     distancePointSegment(b0, a0, a1), distancePointSegment(b1, a0, a1)});
}

bool contains(const Shape2D& s, Vec2 p) {
    // An early rejection that also applies to chains, so the bounds of a chain with a radius have
    // to include that radius.
    if (p.x < s.boundsMin.x || p.y < s.boundsMin.y || p.x > s.boundsMax.x || p.y > s.boundsMax.y)
        return false;
    switch (s.kind) {
        case Shape2D::Kind::Circle: {
            Vec2 d = p - s.center;
            return dot2(d, d) <= s.radius * s.radius;
        }
        case Shape2D::Kind::Polygons:
            return pointInPaths(p, s.paths);
        case Shape2D::Kind::Chain: {
            // A chain without thickness has no interior, so it contains no point.
            if (s.radius <= 0) return false;
            bool hit = false;
            forEachSegment(s,
                           [&](Vec2 a, Vec2 b) { hit = hit || distancePointSegment(p, a, b) <= s.radius; });
            return hit;
        }
    }
    return false;
}

bool overlap(const Shape2D& a, const Shape2D& b, float eps) {
    if (a.boundsMax.x + eps < b.boundsMin.x || b.boundsMax.x + eps < a.boundsMin.x ||
        a.boundsMax.y + eps < b.boundsMin.y || b.boundsMax.y + eps < a.boundsMin.y)
        return false;
    using K = Shape2D::Kind;
    if (a.kind == K::Circle && b.kind == K::Circle)
        return len2(a.center - b.center) <= a.radius + b.radius + eps;
    // Two circles have already been handled, so the swapped call has its circle in a and does not
    // swap again.
    if (b.kind == K::Circle) return overlap(b, a, eps);
    if (a.kind == K::Circle) {
        // Catches a circle lying wholly inside a polygon, far from its edges.
        if (contains(b, a.center)) return true;
        float r = a.radius + (b.kind == K::Chain ? b.radius : 0.f) + eps;
        bool hit = false;
        forEachSegment(b, [&](Vec2 p, Vec2 q) { hit = hit || distancePointSegment(a.center, p, q) <= r; });
        return hit;
    }
    // Chain radii widen the edges, so they are added to the allowed gap; polygons add nothing.
    float r = (a.kind == K::Chain ? a.radius : 0.f) + (b.kind == K::Chain ? b.radius : 0.f) + eps;
    bool hit = false;
    forEachSegment(a, [&](Vec2 p0, Vec2 p1) {
        if (hit) return;
        forEachSegment(b, [&](Vec2 q0, Vec2 q1) {
            if (!hit && distanceSegmentSegment(p0, p1, q0, q1) <= r) hit = true;
        });
    });
    if (hit) return true;
    // With no edges within reach, a path lies either wholly inside the other shape or wholly
    // outside it, so testing its first point is enough. Both directions are needed, as either
    // shape may enclose the other.
    for (auto& path : b.paths)
        if (!path.empty() && contains(a, path[0])) return true;
    for (auto& path : a.paths)
        if (!path.empty() && contains(b, path[0])) return true;
    return false;
}

bool raycast(const Shape2D& s, Vec2 origin, Vec2 dir, float maxDist, float& dist, Vec2& normal) {
    if (s.kind != Shape2D::Kind::Chain && contains(s, origin)) {
        dist = 0.f;
        normal = -dir;
        return true;
    }
    if (s.kind == Shape2D::Kind::Circle) {
        Vec2 m = origin - s.center;
        // Solves |m + t * dir| = radius, which has this short form only for a unit dir. From
        // (-5,0) along (1,0) towards a unit circle at the origin, b = -5, c = 24 and disc = 1, so
        // t = 5 - 1 = 4.
        float b = dot2(m, dir);
        float c = dot2(m, m) - s.radius * s.radius;
        float disc = b * b - c;
        if (disc < 0) return false;
        float t = -b - std::sqrt(disc);
        // The start is outside the circle here, so a negative near root means that the circle lies
        // behind the ray.
        if (t < 0 || t > maxDist) return false;
        dist = t;
        Vec2 p = origin + dir * t;
        normal = (p - s.center) / std::max(s.radius, 1e-12f);
        return true;
    }
    // The ray is tested as a segment, which needs a finite end point. As dir has unit length, t *
    // far is the distance: t = 0.25 with far = 20 gives 5.
    float far = std::isfinite(maxDist) ? maxDist : 1e7f;
    Vec2 end = origin + dir * far;
    float best = std::numeric_limits<float>::infinity();
    Vec2 bestN{0, 0};
    forEachSegment(s, [&](Vec2 a, Vec2 b) {
        float t;
        if (!segmentIntersection(origin, end, a, b, t)) return;
        float d = t * far;
        if (d < best) {
            best = d;
            Vec2 e = b - a;
            Vec2 n{-e.y, e.x};
            float l = len2(n);
            n = l > 0 ? n / l : Vec2(0, 0);
            // Edges may run either way, so the normal is turned to face the ray's origin.
            if (dot2(n, dir) > 0) n = -n;
            bestN = n;
        }
    });
    if (!std::isfinite(best)) return false;
    dist = best;
    normal = bestN;
    return true;
}

// Shoelace sum: positive for counter-clockwise paths, negative for clockwise ones.
float signedArea(const std::vector<Vec2>& path) {
    float a = 0;
    for (size_t i = 0, n = path.size(); i < n; ++i) a += cross(path[i], path[(i + 1) % n]);
    return a * 0.5f;
}

// Convex means that all turns go the same way, in either winding. Nearly straight corners are
// skipped, and a path with no real turn at all returns false. Only turns are compared, so the path
// must not cross itself.
bool isConvex(const std::vector<Vec2>& path) {
    size_t n = path.size();
    if (n < 3) return false;
    int sign = 0;
    for (size_t i = 0; i < n; ++i) {
        float c = cross(path[(i + 1) % n] - path[i], path[(i + 2) % n] - path[(i + 1) % n]);
        if (std::fabs(c) < 1e-9f) continue;
        int sg = c > 0 ? 1 : -1;
        if (sign == 0)
            sign = sg;
        else if (sg != sign)
            return false;
    }
    return sign != 0;
}

std::vector<std::array<Vec2, 3>> triangulate(const std::vector<Vec2>& input) {
    std::vector<std::array<Vec2, 3>> out;
    std::vector<Vec2> p = input;
    if (p.size() < 3) return out;
    // The ear test below takes a positive cross product as a convex corner, which holds for
    // counter-clockwise order only.
    if (signedArea(p) < 0) std::reverse(p.begin(), p.end());
    std::vector<size_t> idx(p.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
    size_t guard = 0;
    // Each pass removes one corner or stops the loop. A square loses one ear and leaves three
    // corners, giving two triangles; dropped collinear corners lower the count further.
    while (idx.size() > 3 && guard < input.size() * input.size() + 16) {
        ++guard;
        bool clipped = false;
        size_t n = idx.size();
        for (size_t i = 0; i < n; ++i) {
            Vec2 a = p[idx[(i + n - 1) % n]], b = p[idx[i]], c = p[idx[(i + 1) % n]];
            float cr = cross(b - a, c - b);
            if (cr <= 1e-12f) {
                if (std::fabs(cr) <= 1e-12f) {  // collinear: drop the middle point
                    idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
                    clipped = true;
                    break;
                }
                continue;
            }
            bool empty = true;
            for (size_t j = 0; j < n && empty; ++j) {
                size_t k = idx[j];
                if (k == idx[(i + n - 1) % n] || k == idx[i] || k == idx[(i + 1) % n]) continue;
                Vec2 q = p[k];
                // Points on the triangle's border count as inside and block the ear.
                if (cross(b - a, q - a) >= 0 && cross(c - b, q - b) >= 0 && cross(a - c, q - c) >= 0)
                    empty = false;
            }
            if (!empty) continue;
            out.push_back({a, b, c});
            idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        if (!clipped) break;  // not simple: give up on the rest
    }
    if (idx.size() == 3) out.push_back({p[idx[0]], p[idx[1]], p[idx[2]]});
    return out;
}

namespace {
// Keeps the point farthest from the line a-b if it is more than tol away, then repeats on both
// sides of it. The ends themselves are marked by the caller.
void dp(const std::vector<Vec2>& pts, size_t a, size_t b, float tol, std::vector<bool>& keep) {
    if (b <= a + 1) return;
    float best = -1;
    size_t bi = a;
    for (size_t i = a + 1; i < b; ++i) {
        float d = distancePointSegment(pts[i], pts[a], pts[b]);
        if (d > best) {
            best = d;
            bi = i;
        }
    }
    if (best > tol) {
        keep[bi] = true;
        dp(pts, a, bi, tol, keep);
        dp(pts, bi, b, tol, keep);
    }
}
}  // namespace

std::vector<Vec2> simplifyClosed(const std::vector<Vec2>& path, float tol) {
    size_t n = path.size();
    if (n <= 4 || tol <= 0) return path;
    // Split at the point farthest from the first so both halves are open chains.
    size_t far = 0;
    float fd = -1;
    for (size_t i = 1; i < n; ++i) {
        Vec2 d = path[i] - path[0];
        float l = dot2(d, d);
        if (l > fd) {
            fd = l;
            far = i;
        }
    }
    std::vector<Vec2> pts = path;
    // Repeating the first point at index n lets the second half run as an open chain from far to
    // n; the copy is left out of the result.
    pts.push_back(path[0]);
    std::vector<bool> keep(pts.size(), false);
    keep[0] = keep[far] = keep[n] = true;
    dp(pts, 0, far, tol, keep);
    dp(pts, far, n, tol, keep);
    std::vector<Vec2> out;
    for (size_t i = 0; i < n; ++i)
        if (keep[i]) out.push_back(pts[i]);
    // A coarse tolerance can leave fewer than three points, which encloses no area, so the input
    // is returned instead.
    if (out.size() < 3) return path;
    return out;
}

std::vector<std::vector<Vec2>> traceAlpha(const uint8_t* alpha, int w, int h, int stride, uint8_t threshold) {
    // Pixels beyond the image count as outside, so shapes touching its border still get closed
    // outlines.
    auto in = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h &&
               alpha[static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x)] >
                   threshold;
    };
    // Directed boundary edges with the inside on the left, keyed by start corner.
    using Key = std::pair<int, int>;
    // Only sides between an inside and an outside pixel are stored. A multimap is needed because
    // two edges leave a corner where pixels meet diagonally. Outer loops come out
    // counter-clockwise and holes clockwise; a lone pixel at (0,0) gives (0,0), (1,0), (1,1),
    // (0,1).
    std::multimap<Key, Key> edges;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!in(x, y)) continue;
            if (!in(x, y - 1)) edges.insert({{x, y}, {x + 1, y}});
            if (!in(x + 1, y)) edges.insert({{x + 1, y}, {x + 1, y + 1}});
            if (!in(x, y + 1)) edges.insert({{x + 1, y + 1}, {x, y + 1}});
            if (!in(x - 1, y)) edges.insert({{x, y + 1}, {x, y}});
        }
    std::vector<std::vector<Vec2>> loops;
    while (!edges.empty()) {
        auto it = edges.begin();
        Key start = it->first, cur = it->second;
        Key prevDir{cur.first - start.first, cur.second - start.second};
        edges.erase(it);
        std::vector<Vec2> loop{{static_cast<float>(start.first), static_cast<float>(start.second)}};
        while (cur != start) {
            loop.push_back({static_cast<float>(cur.first), static_cast<float>(cur.second)});
            auto range = edges.equal_range(cur);
            if (range.first == range.second) break;
            // At a corner shared by two diagonal pixels, turn left so loops stay separate.
            auto pick = range.first;
            if (std::distance(range.first, range.second) > 1) {
                for (auto r = range.first; r != range.second; ++r) {
                    Key d{r->second.first - cur.first, r->second.second - cur.second};
                    // A positive cross product of the incoming and outgoing directions is a left
                    // turn.
                    if (prevDir.first * d.second - prevDir.second * d.first > 0) pick = r;
                }
            }
            Key next = pick->second;
            prevDir = {next.first - cur.first, next.second - cur.second};
            edges.erase(pick);
            cur = next;
        }
        // Drop collinear corners of the staircase.
        std::vector<Vec2> clean;
        size_t n = loop.size();
        for (size_t i = 0; i < n; ++i) {
            Vec2 a = loop[(i + n - 1) % n], b = loop[i], c = loop[(i + 1) % n];
            if (std::fabs(cross(b - a, c - b)) > 1e-9f) clean.push_back(b);
        }
        if (clean.size() >= 3) loops.push_back(std::move(clean));
    }
    return loops;
}

}  // namespace engine::geom2d
