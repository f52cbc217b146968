#pragma once
// Animator controller data: parameters and layers of states (each with a clip and a speed) joined by
// transitions with conditions, exit times and durations. Loaded from JSON (see the module notes).
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.hpp"

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    int32_t hash = 0;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultValue = 0;  // floats, ints and bools (0 or 1)
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct TransitionCondition {
    int parameter = -1;  // index in the controller's parameters
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

struct StateTransition {
    int destination = -1;  // state index in the layer
    std::vector<TransitionCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;                // normalised
    float duration = 0;                // seconds
    float offset = 0;                  // normalised start time in the destination
    bool canTransitionToSelf = false;  // any-state transitions only
};

struct AnimatorState {
    std::string name;
    int32_t hash = 0;
    std::shared_ptr<AnimationClip> clip;
    float speed = 1;
    std::vector<StateTransition> transitions;
};

struct AnimatorLayer {
    std::string name;
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<StateTransition> anyState;
    int findState(int32_t hash) const;
};

class AnimatorController {
  public:
    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;

    int findParameter(int32_t hash) const;
    // Distinct clips in state order: the slots an override replaces by index.
    std::vector<std::shared_ptr<AnimationClip>> clips() const;

    // baseDir resolves clip paths given relative to the controller file.
    static std::shared_ptr<AnimatorController> fromJson(const nlohmann::json& j, const std::string& source,
                                                        const std::string& baseDir = {});
    static std::shared_ptr<AnimatorController> loadFile(const std::string& path);
    // By resource reference: the installed loader (the asset catalogue), else a file path (relative
    // to the content root). Cached.
    static std::shared_ptr<AnimatorController> load(const std::string& reference);
    static void setLoader(std::function<std::shared_ptr<AnimatorController>(const std::string&)> loader);
    static void setContentRoot(std::string dir);
    // Makes a controller available under a reference without a file (tests, generated content).
    static void registerNamed(const std::string& reference, std::shared_ptr<AnimatorController> c);
};

}  // namespace engine
