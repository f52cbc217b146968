/*
 * Picks the bloom settings a camera renders with and registers the four tunable values as fields
 * under their names.
 */
#include "engine/render/BloomEffect.hpp"

#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/render/Camera.hpp"

namespace engine {

const BloomEffect* BloomEffect::activeFor(const Camera& camera) {
    // Cameras other than the main one get null, which callers must handle.
    if (Camera::main() != &camera) return nullptr;
    const BloomEffect* b = World::get().findFirst<BloomEffect>();
    return b && b->isActiveAndEnabled() ? b : nullptr;
}

ENGINE_COMPONENT(BloomEffect, "BloomEffect") {
    t.field("threshold", &BloomEffect::threshold);
    t.field("thresholdLdr", &BloomEffect::thresholdLdr);
    t.field("intensity", &BloomEffect::intensity);
    t.field("iterations", &BloomEffect::iterations);
}

}  // namespace engine
