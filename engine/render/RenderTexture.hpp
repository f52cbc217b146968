#pragma once
// An offscreen render target a camera can draw into; read back into pictures for captures.
#include <cstdint>

#include "engine/core/Handle.hpp"

namespace engine {

enum class RenderTextureFormat { RGBA8, R8, RGBAHalf };

class RenderTexture : public HandleBase {
public:
    RenderTexture(int width, int height, int depthBits = 0, RenderTextureFormat format = RenderTextureFormat::RGBA8)
        : width_(width), height_(height), depthBits_(depthBits), format_(format) {}
    ~RenderTexture() override;
    int width() const { return width_; }
    int height() const { return height_; }
    int depthBits() const { return depthBits_; }
    RenderTextureFormat format() const { return format_; }
    // Backend resource id (0 when none was created yet).
    uint32_t backendId = 0;

private:
    int width_, height_, depthBits_;
    RenderTextureFormat format_;
};

}  // namespace engine
