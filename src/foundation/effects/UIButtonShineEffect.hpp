#pragma once
// A shine that sweeps across a button once a second (the "UI/Shine" shader's "_ShineLocation" from 0
// to 1 with a punch of the scale), then rests 2 s, forever. Each button gets its own material copy so
// one sequence per button can animate it.
#include <memory>

#include "engine/anim/Tween.hpp"
#include "engine/core/Component.hpp"

namespace engine {
class Material;
}

class UIButtonShineEffect : public engine::Component {
  public:
    static constexpr const char* SHINE_PROPERTY = "_ShineLocation";
    static constexpr float ANIM_DURATION = 1.f;
    static int _shineLocation;
    engine::Material* _newMaterial = nullptr;
    engine::TweenHandle _animSequence;

    // Starts the loop, or restarts the running one.
    void Animate();
    void awake() override;
    void start() override;
};
