#pragma once
// A smooth curve through control points (cubic Bezier segments with automatic control points, the
// Catmull-Rom tangents), open or closed, with an arc-length table for queries by distance and an
// optional up vector per point for orientation.
#include <vector>

#include "engine/core/Types.hpp"

namespace engine {

class Spline {
  public:
    Spline() = default;
    explicit Spline(std::vector<Vec3> points, bool closed = false);

    void setPoints(std::vector<Vec3> points);
    void addPoint(Vec3 p);
    void clear();
    const std::vector<Vec3>& points() const { return points_; }
    int pointCount() const { return static_cast<int>(points_.size()); }
    void setClosed(bool c);
    bool closed() const { return closed_; }
    // One up vector per point (orientation anchors); missing ones are world up.
    void setUps(std::vector<Vec3> ups) { ups_ = std::move(ups); }
    int segmentCount() const;
    // The Bezier control points of segment i (from point i to point i + 1).
    void controlPoints(int segment, Vec3& c1, Vec3& c2) const;

    // t in [0, 1] over the whole curve (clamped; wrapped when closed).
    Vec3 position(float t) const;
    Vec3 tangent(float t) const;  // unit length
    Vec3 up(float t) const;

    float length() const;
    // Distance in [0, length] (clamped when open, wrapped when closed).
    float tAtDistance(float distance) const;
    float distanceAtT(float t) const;
    Vec3 positionAtDistance(float distance) const { return position(tAtDistance(distance)); }
    Vec3 directionAtDistance(float distance) const { return tangent(tAtDistance(distance)); }
    Quat orientationAtDistance(float distance) const;
    // n points evenly spaced by distance, both ends included (n >= 2).
    std::vector<Vec3> sample(int n) const;

  private:
    void locate(float t, int& segment, float& u) const;
    Vec3 point(int i) const;
    void rebuild() const;
    std::vector<Vec3> points_;
    std::vector<Vec3> ups_;
    bool closed_ = false;
    mutable bool dirty_ = true;
    mutable std::vector<float> table_;  // cumulative length at samples, kSamples per segment
};

}  // namespace engine
