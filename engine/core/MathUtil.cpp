/*
 * Implements stateless interpolation, easing, angle and rotation helpers on top of glm. The
 * clamped forms limit t and pass on to the unclamped ones, and the 2D and 3D overloads share
 * templates. Angle code builds on repeat, which folds a value into one period, and on deltaAngle,
 * which picks the shorter way round. Degenerate input such as a zero vector mostly gets a fixed
 * result, zero or identity, instead of a division by zero. Callers of smoothDamp own the velocity
 * and must pass the same variable on each step.
 */
#include "engine/core/MathUtil.hpp"

#include <cmath>
#include <glm/gtx/quaternion.hpp>

namespace engine::math {

float clamp(float v, float min, float max) {
    // NaN fails both comparisons and is returned unchanged.
    if (v < min) return min;
    if (v > max) return max;
    return v;
}
int clamp(int v, int min, int max) {
    if (v < min) return min;
    if (v > max) return max;
    return v;
}
float clamp01(float v) { return clamp(v, 0.f, 1.f); }

float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Also works with a > b: a = 10, b = 0, v = 2.5 gives -7.5 / -10 = 0.75.
float inverseLerp(float a, float b, float v) { return a != b ? clamp01((v - a) / (b - a)) : 0.f; }
Vec2 lerp(Vec2 a, Vec2 b, float t) { return lerpUnclamped(a, b, clamp01(t)); }
Vec3 lerp(Vec3 a, Vec3 b, float t) { return lerpUnclamped(a, b, clamp01(t)); }
Vec2 lerpUnclamped(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
Vec3 lerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
Color lerp(Color a, Color b, float t) {
    t = clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

float moveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    // A negative maxDelta never passes the test above, so the value moves away from the target
    // without limit.
    return current + (target > current ? maxDelta : -maxDelta);
}

template <class V>
static V moveTowardsV(V current, V target, float maxDistance) {
    const V to = target - current;
    const float sq = glm::dot(to, to);
    // The sign of maxDistance is tested because squaring would hide it; a negative distance moves
    // away from the target. The zero test keeps the division below from producing NaN.
    if (sq == 0.f || (maxDistance >= 0.f && sq <= maxDistance * maxDistance)) return target;
    return current + to / std::sqrt(sq) * maxDistance;
}
Vec2 moveTowards(Vec2 c, Vec2 t, float d) { return moveTowardsV(c, t, d); }
Vec3 moveTowards(Vec3 c, Vec3 t, float d) { return moveTowardsV(c, t, d); }

float moveTowardsAngle(float current, float target, float maxDelta) {
    const float d = deltaAngle(current, target);
    if (-maxDelta < d && d < maxDelta) return target;
    // Steps along the shorter way and does not wrap the result: from 350 towards 10 with maxDelta
    // 15, d is 20 and the result is 365.
    return moveTowards(current, current + d, maxDelta);
}

float smoothStep(float from, float to, float t) {
    t = clamp01(t);
    // The curve 3t^2 - 2t^3 has zero slope at both ends; t = 0.25 becomes 0.15625.
    t = -2.f * t * t * t + 3.f * t * t;
    return to * t + from * (1.f - t);
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
    // The lower bound keeps omega finite when smoothTime is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.f / smoothTime;
    const float x = omega * deltaTime;
    // Polynomial approximation of exp(-x): x = 1 gives 1 / 2.715, about 0.368. It stays between 0
    // and 1 for positive x, so long frames remain stable.
    const float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float maxChange = maxSpeed * smoothTime;
    const float change = clamp(current - target, -maxChange, maxChange);
    const float goal = target;
    // The spring runs towards a target no further away than maxChange, which limits the speed. The
    // real target is kept in goal for the overshoot test.
    target = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // Never overshoot the goal.
    if ((goal - current > 0.f) == (out > goal)) {
        out = goal;
        velocity = deltaTime > 0.f ? (out - goal) / deltaTime : 0.f;
    }
    return out;
}

template <class V>
static V smoothDampV(V current, V target, V& velocity, float smoothTime, float deltaTime, float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    V change = current - target;
    const V goal = target;
    const float maxChange = maxSpeed * smoothTime;
    const float sq = glm::dot(change, change);
    // Limits the length and not the separate components, so the direction of travel is kept. With
    // the default infinite maxSpeed this test is false for finite input.
    if (sq > maxChange * maxChange) change = change / std::sqrt(sq) * maxChange;
    target = current - change;
    const V temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    V out = target + (change + temp) * decay;
    // A positive dot product means out lies beyond the goal as seen from current, so the motion
    // stops there.
    if (glm::dot(goal - current, out - goal) > 0.f) {
        out = goal;
        velocity = V(0.f);
    }
    return out;
}
Vec2 smoothDamp(Vec2 c, Vec2 t, Vec2& v, float st, float dt, float ms) {
    return smoothDampV(c, t, v, st, dt, ms);
}
Vec3 smoothDamp(Vec3 c, Vec3 t, Vec3& v, float st, float dt, float ms) {
    return smoothDampV(c, t, v, st, dt, ms);
}

// floor, unlike fmod, brings negative input into range: repeat(-30, 360) is -30 + 360 = 330. The
// clamp removes small rounding errors at the ends.
float repeat(float t, float length) { return clamp(t - std::floor(t / length) * length, 0.f, length); }

float pingPong(float t, float length) {
    t = repeat(t, length * 2.f);
    // Folds the second half of the doubled period back: t = 5 with length 4 gives 4 - |5 - 4| = 3.
    return length - std::fabs(t - length);
}

float deltaAngle(float current, float target) {
    float d = repeat(target - current, 360.f);
    // From 10 to 350, repeat gives 340, which becomes -20. Exactly 180 stays positive.
    if (d > 180.f) d -= 360.f;
    return d;
}

float sign(float v) { return v >= 0.f ? 1.f : -1.f; }
bool nearlyEqual(Vec2 a, Vec2 b) { return glm::dot(a - b, a - b) < 1e-10f; }
bool nearlyEqual(Vec3 a, Vec3 b) { return glm::dot(a - b, a - b) < 1e-10f; }

bool approximately(float a, float b) {
    // The second term gives a non-zero tolerance near zero. Without it two zeros would compare as
    // different, since the test below is strict.
    const float tol = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)),
                               8.f * std::numeric_limits<float>::denorm_min());
    return std::fabs(b - a) < tol;
}

Vec2 normalize(Vec2 v) {
    const float len = glm::length(v);
    return len > 1e-5f ? v / len : Vec2(0.f);
}
Vec3 normalize(Vec3 v) {
    const float len = glm::length(v);
    return len > 1e-5f ? v / len : Vec3(0.f);
}

void orthoNormalize(Vec3& normal, Vec3& tangent) {
    normal = normalize(normal);
    // The projection is only right because normal already has unit length. A tangent parallel to
    // the normal leaves almost nothing here and becomes zero.
    tangent = normalize(tangent - normal * glm::dot(normal, tangent));
}

template <class V>
static float angleV(V a, V b) {
    const float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (denom < 1e-15f) return 0.f;
    // Rounding can push the ratio just past 1 or -1, where acos returns NaN.
    return std::acos(clamp(glm::dot(a, b) / denom, -1.f, 1.f)) * kRad2Deg;
}
float angle(Vec2 a, Vec2 b) { return angleV(a, b); }
float angle(Vec3 a, Vec3 b) { return angleV(a, b); }

float signedAngle(Vec2 from, Vec2 to) {
    // The z component of the cross product: positive when to lies counter-clockwise of from.
    // Opposite vectors give exactly zero or a rounding remainder, so the sign at 180 degrees is
    // not meaningful.
    const float s = from.x * to.y - from.y * to.x;
    return angle(from, to) * (s >= 0.f ? 1.f : -1.f);
}
float signedAngle(Vec3 from, Vec3 to, Vec3 axis) {
    const float s = glm::dot(axis, glm::cross(from, to));
    return angle(from, to) * (s >= 0.f ? 1.f : -1.f);
}

float round(float v) { return std::nearbyint(v); }
// NaN and values outside the int range give INT_MIN, as an x86 conversion does, without the
// undefined behaviour of a plain cast.
static int toIntChecked(float whole) {
    // NaN fails the comparison. The limit is 2^31, and -2^31 itself takes the fallback, which is
    // the same value.
    return std::fabs(whole) < 2147483648.f ? static_cast<int>(whole) : std::numeric_limits<int>::min();
}
int roundToInt(float v) { return toIntChecked(std::nearbyint(v)); }
int floorToInt(float v) { return toIntChecked(std::floor(v)); }
int ceilToInt(float v) { return toIntChecked(std::ceil(v)); }
int truncateToInt(float v) { return toIntChecked(std::trunc(v)); }

Quat lerpUnclamped(Quat a, Quat b, float t) {
    // q and -q are the same rotation; flipping one when the dot product is negative blends along
    // the shorter arc.
    if (glm::dot(a, b) < 0.f) b = -b;
    Quat q(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
    const float len = std::sqrt(glm::dot(q, q));
    return len > 0.f ? Quat(q.w / len, q.x / len, q.y / len, q.z / len) : Quat(1, 0, 0, 0);
}
Quat lerp(Quat a, Quat b, float t) { return lerpUnclamped(a, b, clamp01(t)); }
// glm::slerp makes the same sign flip itself. Normalising afterwards removes rounding drift.
Quat slerpUnclamped(Quat a, Quat b, float t) { return glm::normalize(glm::slerp(a, b, t)); }
Quat slerp(Quat a, Quat b, float t) { return slerpUnclamped(a, b, clamp01(t)); }

float angle(Quat a, Quat b) {
    // The dot product is the cosine of half the angle, hence the doubling: a quarter turn gives
    // 0.7071, 45 degrees, then 90. The absolute value treats q and -q as equal, and rotations less
    // than about 0.16 degrees apart count as 0.
    const float d = std::min(std::fabs(glm::dot(a, b)), 1.f);
    return d > 0.999999f ? 0.f : std::acos(d) * 2.f * kRad2Deg;
}

Quat angleAxis(float degrees, Vec3 axis) {
    const Vec3 n = normalize(axis);
    if (n == Vec3(0.f)) return Quat(1, 0, 0, 0);
    return glm::angleAxis(degrees * kDeg2Rad, n);
}

Quat lookRotation(Vec3 forward, Vec3 up) {
    const Vec3 f = normalize(forward);
    if (f == Vec3(0.f)) return Quat(1, 0, 0, 0);
    Vec3 r = normalize(glm::cross(up, f));
    if (r == Vec3(0.f)) {
        // Forward parallel to up: any right vector orthogonal to forward will do.
        return fromToRotation(Vec3(0, 0, 1), f);
    }
    const Vec3 u = glm::cross(f, r);
    // The matrix columns are the images of +x, +y and +z, so their order fixes the axis
    // convention.
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

Quat fromToRotation(Vec3 from, Vec3 to) {
    const Vec3 a = normalize(from), b = normalize(to);
    if (a == Vec3(0.f) || b == Vec3(0.f)) return Quat(1, 0, 0, 0);
    return glm::normalize(glm::rotation(a, b));
}

Quat rotateTowards(Quat from, Quat to, float maxDegrees) {
    const float a = angle(from, to);
    // Avoids dividing by zero below and snaps to the target once angle() reports no difference.
    // For a = 90 and maxDegrees = 30 the fraction is 1/3.
    if (a == 0.f) return to;
    return slerpUnclamped(from, to, std::min(1.f, maxDegrees / a));
}

Quat euler(Vec3 d) {
    const Quat qx = glm::angleAxis(d.x * kDeg2Rad, Vec3(1, 0, 0));
    const Quat qy = glm::angleAxis(d.y * kDeg2Rad, Vec3(0, 1, 0));
    const Quat qz = glm::angleAxis(d.z * kDeg2Rad, Vec3(0, 0, 1));
    // The rightmost factor acts first. eulerAngles takes apart exactly this product, so both must
    // change together.
    return qy * qx * qz;
}

float wrapAngle360(float a) {
    a = std::fmod(a, 360.f);
    if (a < 0.f) a += 360.f;
    if (a >= 360.f) a = 0.f;  // a tiny negative angle rounds up to 360
    return a;
}

Vec3 eulerAngles(Quat q) {
    // For R = Ry * Rx * Rz: m12 = -sin x, m02 / m22 give y, m10 / m11 give z (row, column).
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm indexes by column first, so the indices are swapped to read as row, column.
    auto at = [&](int row, int col) { return m[col][row]; };
    const float sx = clamp(-at(1, 2), -1.f, 1.f);
    float x = std::asin(sx), y, z;
    if (std::fabs(sx) < 0.9999995f) {
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    } else {
        // Gimbal lock: z folded into y.
        z = 0.f;
        // At x = 90 or -90, y and z turn about the same axis and only their combination can be
        // recovered. With z = 0, m00 is cos y and m20 is -sin y.
        y = std::atan2(-at(2, 0), at(0, 0));
    }
    return {wrapAngle360(x * kRad2Deg), wrapAngle360(y * kRad2Deg), wrapAngle360(z * kRad2Deg)};
}

}  // namespace engine::math
