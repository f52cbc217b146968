/*
 * Draws a smooth curve through a list of points and lets callers address it by parameter or by
 * distance. Each pair of neighbouring points forms a cubic Bezier segment, and every segment takes
 * an equal share of t whatever its length. For even speed, a table of accumulated lengths
 * translates between distance and t. The table is rebuilt on demand after dirty_ is set, so
 * changes to the points or to closure must set that flag, and const queries may write the table.
 */
#include "engine/anim/Spline.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Table steps per segment; more steps make distances more accurate and rebuilding slower.
constexpr int kSamples = 32;
}

Spline::Spline(std::vector<Vec3> points, bool closed) : points_(std::move(points)), closed_(closed) {}

void Spline::setPoints(std::vector<Vec3> p) {
    points_ = std::move(p);
    dirty_ = true;
}
void Spline::addPoint(Vec3 p) {
    points_.push_back(p);
    dirty_ = true;
}
void Spline::clear() {
    points_.clear();
    dirty_ = true;
}
void Spline::setClosed(bool c) {
    closed_ = c;
    dirty_ = true;
}

// A closed curve has one more segment, from the last point back to the first: 4 points give 4
// segments instead of 3.
int Spline::segmentCount() const {
    const int n = pointCount();
    if (n < 2) return 0;
    return closed_ ? n : n - 1;
}

Vec3 Spline::point(int i) const {
    const int n = pointCount();
    // The remainder keeps the sign of i in C++, hence the second step: with n = 4, -1 becomes 3.
    // At least one point is required.
    if (closed_) return points_[static_cast<size_t>(((i % n) + n) % n)];
    // Open ends continue straight (mirrored neighbours), so the end tangents follow the end segments.
    if (i < 0) return 2.f * points_[0] - points_[std::min<size_t>(1, points_.size() - 1)];
    if (i >= n)
        return 2.f * points_[static_cast<size_t>(n - 1)] - points_[static_cast<size_t>(std::max(0, n - 2))];
    return points_[static_cast<size_t>(i)];
}

// Converts Catmull-Rom tangents to Bezier handles. Segments meeting at a point use the same
// neighbour difference there, so the direction does not break. For open points at x = 0, 1, 3,
// segment 0 has its mirrored neighbour at -1, giving c1 = 2/6 and c2 = 1 - 3/6 = 0.5.
void Spline::controlPoints(int s, Vec3& c1, Vec3& c2) const {
    c1 = point(s) + (point(s + 1) - point(s - 1)) / 6.f;
    c2 = point(s + 1) - (point(s + 2) - point(s)) / 6.f;
}

// Needs at least one segment, which the callers ensure by checking the point count.
void Spline::locate(float t, int& segment, float& u) const {
    const int segs = segmentCount();
    if (closed_)
        t = t - std::floor(t);
    else
        t = std::clamp(t, 0.f, 1.f);
    float x = t * static_cast<float>(segs);
    // At t = 1 on an open curve x equals the segment count; the cap yields the last segment with u
    // = 1 rather than one past the end.
    segment = std::min(segs - 1, static_cast<int>(x));
    u = x - static_cast<float>(segment);
}

Vec3 Spline::position(float t) const {
    if (points_.empty()) return Vec3(0);
    if (points_.size() == 1) return points_[0];
    int s;
    float u;
    locate(t, s, u);
    Vec3 p0 = point(s), p3 = point(s + 1), c1, c2;
    controlPoints(s, c1, c2);
    float v = 1 - u;
    return v * v * v * p0 + 3 * v * v * u * c1 + 3 * v * u * u * c2 + u * u * u * p3;
}

Vec3 Spline::tangent(float t) const {
    if (points_.size() < 2) return Vec3(0, 0, 1);
    int s;
    float u;
    locate(t, s, u);
    Vec3 p0 = point(s), p3 = point(s + 1), c1, c2;
    controlPoints(s, c1, c2);
    float v = 1 - u;
    Vec3 d = 3 * v * v * (c1 - p0) + 6 * v * u * (c2 - c1) + 3 * u * u * (p3 - c2);
    float len = glm::length(d);
    // The derivative vanishes where handles coincide with their points, so the straight line
    // between the segment's ends gives the direction instead.
    if (len < 1e-7f) {
        d = p3 - p0;
        len = glm::length(d);
    }
    return len > 1e-7f ? d / len : Vec3(0, 0, 1);
}

// Blends the up vectors of the segment's two points and normalises the result. Points without an
// entry use +Y, as does a blend that cancels out, such as halfway between opposite vectors.
Vec3 Spline::up(float t) const {
    if (ups_.empty() || points_.size() < 2) return Vec3(0, 1, 0);
    int s;
    float u;
    locate(t, s, u);
    auto at = [&](int i) {
        const int n = pointCount();
        int k = closed_ ? ((i % n) + n) % n : std::clamp(i, 0, n - 1);
        return k < static_cast<int>(ups_.size()) ? ups_[static_cast<size_t>(k)] : Vec3(0, 1, 0);
    };
    Vec3 v = at(s) * (1 - u) + at(s + 1) * u;
    float len = glm::length(v);
    return len > 1e-6f ? v / len : Vec3(0, 1, 0);
}

void Spline::rebuild() const {
    if (!dirty_) return;
    dirty_ = false;
    table_.clear();
    const int segs = segmentCount();
    if (segs == 0) return;
    const int total = segs * kSamples;
    // One entry per step plus the zero at the start, so 3 segments give 97 entries.
    table_.resize(static_cast<size_t>(total) + 1);
    table_[0] = 0;
    Vec3 prev = position(0);
    for (int i = 1; i <= total; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(total);
        // The closed curve's last sample is its end, not its wrapped start.
        Vec3 p = (closed_ && i == total) ? points_[0] : position(t);
        // Adds straight chords, so the total is at most the true curve length.
        table_[static_cast<size_t>(i)] = table_[static_cast<size_t>(i - 1)] + glm::length(p - prev);
        prev = p;
    }
}

float Spline::length() const {
    rebuild();
    return table_.empty() ? 0.f : table_.back();
}

// Finds the table step containing d and interpolates within it. With a table shortened to 0, 2, 6,
// d = 3 lies a quarter into the second step, so t = (1 + 0.25) / 2 = 0.625.
float Spline::tAtDistance(float d) const {
    rebuild();
    if (table_.empty()) return 0;
    const float len = table_.back();
    if (len <= 0) return 0;
    if (closed_) {
        d = std::fmod(d, len);
        // fmod keeps the sign of d, so a negative distance is brought round to count back from the
        // end.
        if (d < 0) d += len;
    } else {
        d = std::clamp(d, 0.f, len);
    }
    auto it = std::lower_bound(table_.begin(), table_.end(), d);
    if (it == table_.begin()) return 0;
    if (it == table_.end()) return 1;
    const size_t i = static_cast<size_t>(it - table_.begin());
    const float a = table_[i - 1], b = table_[i];
    const float f = b > a ? (d - a) / (b - a) : 0;
    return (static_cast<float>(i - 1) + f) / static_cast<float>(table_.size() - 1);
}

float Spline::distanceAtT(float t) const {
    rebuild();
    if (table_.empty()) return 0;
    t = closed_ ? t - std::floor(t) : std::clamp(t, 0.f, 1.f);
    const float x = t * static_cast<float>(table_.size() - 1);
    // Stops at the second-to-last entry so that i + 1 stays valid when t is 1.
    const size_t i = std::min(table_.size() - 2, static_cast<size_t>(x));
    const float f = x - static_cast<float>(i);
    return table_[i] + (table_[i + 1] - table_[i]) * f;
}

Quat Spline::orientationAtDistance(float d) const {
    const float t = tAtDistance(d);
    Vec3 f = tangent(t), u = up(t);
    // When up is almost parallel to the direction of travel, the sideways axis is undefined.
    // Another axis is used: +Y, or +X if the direction is itself nearly vertical.
    if (std::abs(glm::dot(f, u)) > 0.999f) u = std::abs(f.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    return glm::quatLookAtLH(f, u);
}

std::vector<Vec3> Spline::sample(int n) const {
    std::vector<Vec3> out;
    if (points_.empty()) return out;
    // Two samples at least, which also keeps the division by n - 1 valid. For n = 5 and length 8
    // the distances are 0, 2, 4, 6 and 8.
    n = std::max(2, n);
    const float len = length();
    for (int i = 0; i < n; ++i) {
        float d = len * static_cast<float>(i) / static_cast<float>(n - 1);
        // The full length wraps back to the start on a closed curve, so the first point is used
        // directly to end the loop exactly where it began.
        out.push_back(closed_ && i == n - 1 ? points_[0] : positionAtDistance(d));
    }
    return out;
}

}  // namespace engine
