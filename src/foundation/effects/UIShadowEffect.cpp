/*
 * Sets up a soft shadow and its per-state values once in awake, reusing either component if the
 * object already has it and overwriting the values it held.
 */
#include "foundation/effects/UIShadowEffect.hpp"

#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/ui/SoftShadow.hpp"

void UIShadowEffect::awake() {
    auto* shadow = object().getOrAddComponent<engine::SoftShadow>();
    shadow->shadowSize = SHADOW_SIZE;
    shadow->offsetDistance = SHADOW_DISTANCE;
    auto* states = object().getOrAddComponent<engine::SoftShadowInteractive>();
    states->hoverDistance = SHADOW_DISTANCE;
    states->hoverSize = SHADOW_SIZE;
    states->selectedDistance = SHADOW_DISTANCE;
    states->selectedSize = SHADOW_SIZE;
    // Zero distance and size leave no visible spread while pressed.
    states->pressedDistance = 0;
    states->pressedSize = 0;
}

ENGINE_COMPONENT(UIShadowEffect, "UIShadowEffect") {}
