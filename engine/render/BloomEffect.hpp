#pragma once
// Bloom for the main camera: bright parts above the threshold are blurred through a downsampled chain
// and added back with the intensity. The effect is on while an active, enabled BloomEffect exists.
// HDR colours (above 1) reach it unclamped where half-float targets exist; otherwise the scene is
// 8-bit and the lower threshold applies. The null backend keeps only the state.
#include "engine/core/Component.hpp"

namespace engine {

class Camera;

class BloomEffect : public Component {
  public:
    float threshold = 1.f;      // with half-float targets
    float thresholdLdr = 0.8f;  // with 8-bit targets
    float intensity = 1.f;
    int iterations = 4;  // levels of the downsampled chain

    // The effect in force for this camera (the main camera only), or null.
    static const BloomEffect* activeFor(const Camera& camera);
};

}  // namespace engine
