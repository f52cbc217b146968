#pragma once
// Scalar, vector and quaternion helpers, all in single precision.
// Angles are in degrees unless a name says otherwise.
#include <limits>

#include "engine/core/Types.hpp"

namespace engine::math {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kRad2Deg = 57.29578f;
inline constexpr float kDeg2Rad = kPi / 180.f;
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Minimum tested first: when min > max the result is min for values below it.
float clamp(float v, float min, float max);
int clamp(int v, int min, int max);
float clamp01(float v);

float lerp(float a, float b, float t);  // t clamped to [0, 1]
float lerpUnclamped(float a, float b, float t);
float inverseLerp(float a, float b, float v);  // clamped; 0 when a == b
Vec2 lerp(Vec2 a, Vec2 b, float t);
Vec3 lerp(Vec3 a, Vec3 b, float t);
Vec2 lerpUnclamped(Vec2 a, Vec2 b, float t);
Vec3 lerpUnclamped(Vec3 a, Vec3 b, float t);
Color lerp(Color a, Color b, float t);

float moveTowards(float current, float target, float maxDelta);
Vec2 moveTowards(Vec2 current, Vec2 target, float maxDistance);
Vec3 moveTowards(Vec3 current, Vec3 target, float maxDistance);
float moveTowardsAngle(float current, float target, float maxDelta);

// Hermite ease between from and to, t clamped.
float smoothStep(float from, float to, float t);
// Critically damped spring towards target; velocity is carried between calls.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = kInfinity);
Vec2 smoothDamp(Vec2 current, Vec2 target, Vec2& velocity, float smoothTime, float deltaTime,
                float maxSpeed = kInfinity);
Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed = kInfinity);

// t - floor(t / length) * length, kept in [0, length].
float repeat(float t, float length);
float pingPong(float t, float length);
// Shortest difference between two angles, in (-180, 180].
float deltaAngle(float current, float target);

// 1 for zero and positive values, -1 for negative ones.
float sign(float v);
// Vector equality as used for positions: squared distance < 1e-10.
bool nearlyEqual(Vec2 a, Vec2 b);
bool nearlyEqual(Vec3 a, Vec3 b);

// |a - b| < max(1e-6 * max(|a|, |b|), 8 * smallest positive float).
bool approximately(float a, float b);

// Zero when the length is <= 1e-5.
Vec2 normalize(Vec2 v);
Vec3 normalize(Vec3 v);
// Normalises the normal, makes the tangent orthogonal to it and normalises it.
void orthoNormalize(Vec3& normal, Vec3& tangent);

// Unsigned angle in degrees; 0 when either vector is (nearly) zero.
float angle(Vec2 a, Vec2 b);
float angle(Vec3 a, Vec3 b);
// Counter-clockwise positive in 2D; about the axis in 3D.
float signedAngle(Vec2 from, Vec2 to);
float signedAngle(Vec3 from, Vec3 to, Vec3 axis);

// Rounding: half to even, as under the default floating-point mode.
float round(float v);
int roundToInt(float v);
int floorToInt(float v);
int ceilToInt(float v);
int truncateToInt(float v);

// Quaternions. Rotations follow the +z forward, +y up convention.
Quat lerp(Quat a, Quat b, float t);  // normalised, shortest path, t clamped
Quat lerpUnclamped(Quat a, Quat b, float t);
Quat slerp(Quat a, Quat b, float t);  // t clamped
Quat slerpUnclamped(Quat a, Quat b, float t);
// Angle in degrees between two rotations; 0 when |dot| > 0.999999.
float angle(Quat a, Quat b);
Quat angleAxis(float degrees, Vec3 axis);
// Maps +z to forward with +y turned towards up; identity for a zero forward.
Quat lookRotation(Vec3 forward, Vec3 up = Vec3(0, 1, 0));
Quat fromToRotation(Vec3 from, Vec3 to);
Quat rotateTowards(Quat from, Quat to, float maxDegrees);

// Euler angles in degrees, applied about z, then x, then y. Read back in [0, 360).
Quat euler(Vec3 degrees);
inline Quat euler(float x, float y, float z) { return euler(Vec3(x, y, z)); }
Vec3 eulerAngles(Quat q);
// Brings an angle into [0, 360).
float wrapAngle360(float degrees);

}  // namespace engine::math
