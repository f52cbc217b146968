#pragma once
// Gives its graphic a soft shadow (size 10, offset 5) that stays on hover and once selected and
// disappears while pressed.
#include "engine/core/Component.hpp"

class UIShadowEffect : public engine::Component {
  public:
    static constexpr float SHADOW_SIZE = 10.f;
    static constexpr float SHADOW_DISTANCE = 5.f;
    void awake() override;
};
