#include "engine/render/RenderTexture.hpp"

namespace engine {
RenderTexture::~RenderTexture() = default;
}
