/*
 * Keeps a render target's size within 1 to 8192 and tells the render layer when the target is
 * created and when it goes away. A resize only changes the stored numbers and bumps a revision
 * counter, through which the backend can notice the change. The active target itself is held by
 * the render functions, not here.
 */
#include "engine/render/RenderTexture.hpp"

#include <algorithm>

#include "engine/core/Log.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/render/TextureRegistry.hpp"

namespace engine {

RenderTexture::RenderTexture(int width, int height, int depthBits, RenderTextureFormat format)
    : width_(std::clamp(width, 1, 8192)),
      height_(std::clamp(height, 1, 8192)),
      depthBits_(depthBits),
      format_(format) {
    if (width < 1 || height < 1 || width > 8192 || height > 8192)
        log::error(
            engine::format("Render texture size {0}x{1} clamped to {2}x{3}", width, height, width_, height_));
    detail::targetCreated(this);
}

RenderTexture::~RenderTexture() { detail::targetDestroyed(this); }

void RenderTexture::setSize(int width, int height) {
    width = std::clamp(width, 1, 8192);
    height = std::clamp(height, 1, 8192);
    // Compared after clamping, so asking for 9000 on a target already 8192 wide leaves the
    // revision alone.
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    ++revision;
}

void RenderTexture::release() {
    // Makes a repeated release do nothing. The render layer is told before the handle is
    // invalidated.
    if (!handleAlive()) return;
    detail::targetDestroyed(this);
    invalidateHandle();
}

RenderTexture* RenderTexture::active() { return render::activeTarget(); }
void RenderTexture::setActive(RenderTexture* target) { render::setActiveTarget(target); }

}  // namespace engine
