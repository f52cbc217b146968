#include "engine/render/RenderBackend.hpp"

namespace engine::render {
std::unique_ptr<RenderBackend> makeGlBackend(BackendKind) { return nullptr; }
bool createOffscreenContext() { return false; }
void destroyOffscreenContext() {}
}  // namespace engine::render
