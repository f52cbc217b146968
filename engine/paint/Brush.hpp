#pragma once
// Brush, tool and mode settings of a painting layer.
#include <memory>

#include "engine/core/Types.hpp"
#include "engine/image/Picture.hpp"

namespace engine {

// Default: coverage from the stamp's alpha, colour from the brush alone. Additive: the colour is the
// brush colour times the stamp's (or pattern's) texel, so tiles painted in white keep their colours.
enum class PaintMode { Default, Additive };
enum class PaintTool { Brush, Erase };

// Largest brush size; sizes are clamped to [0, kMaxBrushSize] and non-finite sizes become 0.
inline constexpr float kMaxBrushSize = 65536.f;

struct Brush {
    Color color = Color::white();
    // Footprint in layer pixels = size x the stamp texture's width (and height). With the default
    // 100-pixel stamp, size 1 is 100 pixels.
    float size = 0.1f;
    std::shared_ptr<const Picture> texture;  // none: the default hard disc
    float hardness = 1.f;                    // 0..1; 1 is a hard edge
    float angle = 0.f;                       // degrees, counter-clockwise
};

// Pattern settings of the brush tool: the texture is wrapped and scaled, sampled at page pixels.
struct PatternSettings {
    bool usePattern = false;
    std::shared_ptr<const Picture> texture;
    Vec2 scale{1.f, 1.f};
};

// The default stamp: an RGBA picture 100 x 100, a white disc with a hard, one-pixel anti-aliased edge.
std::shared_ptr<const Picture> defaultStampTexture();
// A white disc stamp of any width (for callers that want other sizes of texel).
Picture makeDiscStamp(int diameter);

float clampBrushSize(float size);

}  // namespace engine
