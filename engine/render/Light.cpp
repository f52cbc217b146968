/*
 * Answers two scene-wide lighting queries by searching the World on every call, and registers both
 * component types with the type registry.
 */
#include "engine/render/Light.hpp"

#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"

namespace engine {

const Light* Light::mainDirectional() {
    for (const Light* l : World::get().findAll<Light>())
        if (l->type == LightType::Directional && l->isActiveAndEnabled()) return l;
    return nullptr;
}

Color RenderSettings::ambient() {
    const RenderSettings* s = World::get().findFirst<RenderSettings>();
    // Only the first RenderSettings found is looked at, so when that one is disabled the grey is
    // used even if another is enabled.
    return s && s->isActiveAndEnabled() ? s->ambientLight : Color{0.4f, 0.4f, 0.4f, 1};
}

[[maybe_unused]] static const bool kLightEnumRegistered =
    registerEnum<LightType>({{"Directional", 0}, {"Point", 1}, {"Spot", 2}});

ENGINE_COMPONENT(Light, "Light") {
    t.field("type", &Light::type);
    t.field("color", &Light::color);
    t.field("intensity", &Light::intensity);
}

ENGINE_COMPONENT(RenderSettings, "RenderSettings") { t.field("ambientLight", &RenderSettings::ambientLight); }

}  // namespace engine
