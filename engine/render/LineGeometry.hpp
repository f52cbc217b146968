#pragma once
// Shared by the line and trail renderers: a camera-facing strip in the XY plane through points, with a
// width and colour that vary along the line.
#include <functional>
#include <span>
#include <vector>

#include "engine/core/AnimationCurve.hpp"
#include "engine/core/Gradient.hpp"
#include "engine/core/Types.hpp"
#include "engine/render/DrawList.hpp"

namespace engine {

enum class LineTextureMode { Stretch, Tile };

struct LineStyle {
    float startWidth = 1.f;
    float endWidth = 1.f;
    float widthMultiplier = 1.f;
    AnimationCurve widthCurve;  // over [0, 1]; when it has keys it replaces the start/end widths
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 1};
    Gradient colorGradient;  // when it has keys it replaces the start/end colours
    LineTextureMode textureMode = LineTextureMode::Stretch;

    float widthAt(float t) const;
    Color colorAt(float t) const;
};

// Appends the strip's vertices and indices (two vertices per point, indices from 0). Returns false
// when there is nothing to draw (fewer than two distinct points).
bool buildLineStrip(std::span<const Vec3> points, bool loop, const LineStyle& style,
                    std::vector<Vertex>& vertices, std::vector<uint32_t>& indices);

}  // namespace engine
