/*
 * Converts Euler degrees to quaternions and back. Both directions must keep the same order: the
 * product qy * qx * qz here matches the matrix that eulerFromQuat takes apart.
 */
#include "engine/core/Euler.hpp"

#include <cmath>

namespace engine {

namespace {
constexpr float kDeg = 57.29578f;
float wrap360(float a) {
    a = std::fmod(a, 360.f);
    // fmod keeps the sign, so -30 becomes 330. A tiny negative angle can round to exactly 360 when
    // added, which the next test turns into 0.
    if (a < 0) a += 360.f;
    if (a >= 360.f) a -= 360.f;
    return a;
}
}  // namespace

Quat quatFromEuler(Vec3 d) {
    Quat qx = glm::angleAxis(d.x / kDeg, Vec3(1, 0, 0));
    Quat qy = glm::angleAxis(d.y / kDeg, Vec3(0, 1, 0));
    Quat qz = glm::angleAxis(d.z / kDeg, Vec3(0, 0, 1));
    return qy * qx * qz;
}

Vec3 eulerFromQuat(Quat q) {
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[col][row]; M = Ry * Rx * Rz.
    float m12 = m[2][1], m02 = m[2][0], m22 = m[2][2], m10 = m[0][1], m11 = m[1][1], m00 = m[0][0], m20 = m[0][2];
    float sx = -m12;
    // Rounding can push the sine just past 1, where asin would return NaN.
    sx = sx > 1.f ? 1.f : (sx < -1.f ? -1.f : sx);
    float x = std::asin(sx);
    float y, z;
    // Near x = 90 or -90 degrees the y and z turns share an axis and cannot be separated, so the
    // whole turn is given to y.
    if (std::fabs(sx) < 0.9999999f) {
        y = std::atan2(m02, m22);
        z = std::atan2(m10, m11);
    } else {
        y = std::atan2(-m20, m00);
        z = 0;
    }
    return {wrap360(x * kDeg), wrap360(y * kDeg), wrap360(z * kDeg)};
}

}  // namespace engine
