#pragma once
// How clips reach component properties of other modules. A module registers a binder for a property
// name prefix; the animator asks it once per clip and object for a setter.
//
//   registerAnimatableFloat("CanvasGroup.alpha", [](Object& o, std::string_view) -> AnimFloatSetter {
//       auto* g = o.getComponent<CanvasGroup>();
//       if (!g) return {};
//       Ref<CanvasGroup> r(g);
//       return [r](const float* v, int) { if (r) r->setAlpha(v[0]); };
//   });
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class Object;

using AnimFloatSetter = std::function<void(const float* values, int count)>;
using AnimTextSetter = std::function<void(const std::string& value)>;

// The longest registered prefix of a track's property wins ("material." covers "material._Shine").
void registerAnimatableFloat(std::string prefix,
                             std::function<AnimFloatSetter(Object&, std::string_view)> binder);
void registerAnimatableText(std::string prefix,
                            std::function<AnimTextSetter(Object&, std::string_view)> binder);
AnimFloatSetter bindAnimatableFloat(Object& target, std::string_view property);
AnimTextSetter bindAnimatableText(Object& target, std::string_view property);

}  // namespace engine
