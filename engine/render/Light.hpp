#pragma once
// Scene lighting for lit meshes: a directional light (the first enabled one counts; it shines along its
// forward axis) and the scene's ambient colour. No shadows.
#include "engine/core/Component.hpp"
#include "engine/core/Types.hpp"

namespace engine {

enum class LightType { Directional = 0, Point = 1, Spot = 2 };

class Light : public Component {
  public:
    LightType type = LightType::Directional;
    Color color{1, 1, 1, 1};
    float intensity = 1.f;

    // The first active, enabled directional light in creation order, or null.
    static const Light* mainDirectional();
};

// The ambient colour lit meshes get where no light reaches (0.4 grey without one in the scene).
class RenderSettings : public Component {
  public:
    Color ambientLight{0.4f, 0.4f, 0.4f, 1};

    static Color ambient();
};

}  // namespace engine
