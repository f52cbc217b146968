#pragma once
// An offscreen render target a camera can draw into; read back into pictures for captures.
#include <cstdint>

#include "engine/core/Handle.hpp"

namespace engine {

enum class RenderTextureFormat { RGBA8, R8, RGBAHalf };

class RenderTexture : public HandleBase {
  public:
    RenderTexture(int width, int height, int depthBits = 0,
                  RenderTextureFormat format = RenderTextureFormat::RGBA8);
    ~RenderTexture() override;
    int width() const { return width_; }
    int height() const { return height_; }
    int depthBits() const { return depthBits_; }
    RenderTextureFormat format() const { return format_; }
    // Changing the size drops the contents; the backend recreates the target on next use.
    void setSize(int width, int height);
    // Frees the backend resource; references read as empty afterwards.
    void release();

    // The target read-backs use when none is given (null: the screen).
    static RenderTexture* active();
    static void setActive(RenderTexture* target);

    // Backend resource id (0 when none was created yet) and a change counter for the backend.
    uint32_t backendId = 0;
    uint32_t revision = 0;

  private:
    int width_, height_, depthBits_;
    RenderTextureFormat format_;
};

}  // namespace engine
