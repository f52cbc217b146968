#pragma once
// Animation clips: keyed tracks (transform values, active flags, bound float or text properties of
// components on the object or a child by path) and animation events at clip times.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Handle.hpp"

namespace engine {

class Object;

// A stable 32-bit hash of a state or parameter name (FNV-1a), read as a signed integer.
int32_t stateNameHash(std::string_view name);

enum class KeyInterpolation { Constant, Linear, Cubic };

struct AnimationKey {
    float time = 0;
    float value[4] = {0, 0, 0, 0};
    float inTangent[4] = {0, 0, 0, 0};
    float outTangent[4] = {0, 0, 0, 0};
    bool hasTangents = false;
    std::string text;  // for text tracks (a sprite reference, say)
};

struct AnimationTrack {
    // Child path from the animator's object ("a/b"); empty for the object itself.
    std::string path;
    // "localPosition", "localEulerAngles", "localScale" (each also with ".x", ".y" or ".z"), "active",
    // or a property bound through the animatable-property registry ("SpriteRenderer.color.a", ...).
    std::string property;
    int dims = 1;
    bool isText = false;
    KeyInterpolation interpolation = KeyInterpolation::Linear;
    std::vector<AnimationKey> keys;

    void evaluate(float time, float* out) const;
    const std::string* evaluateText(float time) const;
};

struct AnimationEvent {
    float time = 0;
    std::string function;  // the operation called on the animator object's components
    int intParameter = 0;
    float floatParameter = 0;
    std::string stringParameter;
    std::string objectParameter;  // a path from the animator's object
};

class AnimationClip : public HandleBase {
  public:
    AnimationClip() = default;

    // See the data format in the module notes; errors name the source and give null.
    static std::shared_ptr<AnimationClip> fromJson(const nlohmann::json& j, const std::string& source);
    static std::shared_ptr<AnimationClip> loadFile(const std::string& path);

    std::string name;
    float length = 0;  // seconds
    bool loop = false;
    float frameRate = 60;
    std::vector<AnimationTrack> tracks;
    // With the animator's root motion on, this path's "localPosition" track moves the animator's object
    // instead of its target: "" (the object's own track), or a model's top node.
    std::string rootMotionPath;

    // Events sorted by time (stable for equal times). Shared: adding one affects every animator using
    // the clip.
    const std::vector<AnimationEvent>& events() const { return events_; }
    void addEvent(AnimationEvent e);
    void clearEvents() { events_.clear(); }

  private:
    std::vector<AnimationEvent> events_;
};

}  // namespace engine
