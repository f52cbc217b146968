#pragma once
// Exact 2D geometry for collider queries: even-odd containment, distances, ray casts, triangulation and
// outlines of alpha masks.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Types.hpp"
#include "engine/physics2d/Collider2D.hpp"

namespace engine::geom2d {

// Even-odd rule over every closed path.
bool pointInPaths(Vec2 p, const std::vector<std::vector<Vec2>>& paths);
float distancePointSegment(Vec2 p, Vec2 a, Vec2 b);
float distanceSegmentSegment(Vec2 a0, Vec2 a1, Vec2 b0, Vec2 b1);
// Intersection of segment p0-p1 with q0-q1: t along p, false when parallel or apart.
bool segmentIntersection(Vec2 p0, Vec2 p1, Vec2 q0, Vec2 q1, float& t);

bool contains(const Shape2D& s, Vec2 p);
// True when the shapes touch or overlap (within eps).
bool overlap(const Shape2D& a, const Shape2D& b, float eps = 1e-5f);
// Ray from origin along unit dir up to maxDist; a start inside a filled shape hits at distance 0.
bool raycast(const Shape2D& s, Vec2 origin, Vec2 dir, float maxDist, float& dist, Vec2& normal);

float signedArea(const std::vector<Vec2>& path);
bool isConvex(const std::vector<Vec2>& path);
// Ear clipping of a simple polygon into triangles (counter-clockwise).
std::vector<std::array<Vec2, 3>> triangulate(const std::vector<Vec2>& path);
// Douglas-Peucker simplification of a closed path.
std::vector<Vec2> simplifyClosed(const std::vector<Vec2>& path, float tolerance);
// Boundary loops of the pixels above the threshold (row 0 at the bottom), in pixel corner coordinates.
std::vector<std::vector<Vec2>> traceAlpha(const uint8_t* alpha, int width, int height, int stride,
                                          uint8_t threshold);

}  // namespace engine::geom2d
