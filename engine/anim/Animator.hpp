#pragma once
// Plays an animator controller on its object: states advance on the scaled (or real) clock in the
// animation phase after tweens, clips write their tracks and fire their events, transitions blend.
// Disabled or on an inactive object it is frozen with its pose kept; after its object is activated
// again it restarts at the default state, unless a play request comes first.
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/AnimatableProperty.hpp"
#include "engine/anim/AnimatorController.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Object.hpp"

namespace engine {

struct AnimatorStateInfo {
    int32_t shortNameHash = 0;
    std::string name;
    float normalizedTime = 0;  // loops counted in the integer part
    float length = 0;          // clip length / |state speed|
    float speed = 1;
    bool loop = false;
    bool valid = false;
    bool isName(std::string_view n) const { return shortNameHash == stateNameHash(n); }
};

struct AnimatorClipInfo {
    std::string name;
    float length = 0;
    bool valid = false;
};

class Animator : public Component {
  public:
    static constexpr float kKeepTime = std::numeric_limits<float>::quiet_NaN();

    // Content fields.
    std::string controllerPath;
    float speed = 1;
    bool realTime = false;  // update on real time instead of the scaled clock
    // The clip's own position track of the object (path "") moves the object by its change each
    // update instead of setting the position.
    bool applyRootMotion = false;

    ~Animator() override;

    void setController(std::shared_ptr<AnimatorController> c);
    const std::shared_ptr<AnimatorController>& controller() const { return controller_; }

    // Takes effect at once: the state becomes current and its pose at that time is applied now.
    // With kKeepTime a state already current keeps its time, another starts at 0. layer -1 searches
    // every layer for the state.
    bool play(std::string_view state, int layer = -1, float normalizedTime = kKeepTime);
    bool play(int32_t hash, int layer = -1, float normalizedTime = kKeepTime);
    void playOp(std::string state) { play(state); }

    void setTrigger(std::string_view name) { setTrigger(stateNameHash(name)); }
    void setTrigger(int32_t hash);
    void resetTrigger(std::string_view name) { resetTrigger(stateNameHash(name)); }
    void resetTrigger(int32_t hash);
    void setBool(std::string_view name, bool v);
    void setInt(std::string_view name, int v);
    void setFloat(std::string_view name, float v);
    bool getBool(std::string_view name) const;
    int getInt(std::string_view name) const;
    float getFloat(std::string_view name) const;
    void setTriggerOp(std::string name) { setTrigger(name); }
    void resetTriggerOp(std::string name) { resetTrigger(name); }

    // The current state (the source state during a transition) has this short-name hash.
    bool isPlaying(int32_t hash, int layer = 0) const {
        return currentStateInfo(layer).shortNameHash == hash;
    }
    bool isPlaying(std::string_view state, int layer = 0) const {
        return isPlaying(stateNameHash(state), layer);
    }
    AnimatorStateInfo currentStateInfo(int layer = 0) const;
    AnimatorStateInfo nextStateInfo(int layer = 0) const;
    bool isInTransition(int layer = 0) const;
    AnimatorClipInfo currentClipInfo(int layer = 0) const;
    float currentClipLength(int layer = 0) const { return currentClipInfo(layer).length; }
    int layerCount() const { return static_cast<int>(layers_.size()); }

    // Replaces a clip of the controller for this animator, by slot index (controller->clips()) or by
    // the original clip's name; null restores the original.
    bool overrideClip(int slot, std::shared_ptr<AnimationClip> clip);
    bool overrideClip(const std::string& originalName, std::shared_ptr<AnimationClip> clip);

    // Advances by dt seconds (the animation phase calls this).
    void tick(float dt);
    // Applies the current pose without advancing.
    void applyPose();

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    struct Playback {
        int state = -1;
        double time = 0;  // clip seconds, unwrapped
        bool inclusive = true;
    };
    struct LayerRun {
        Playback current, next;
        bool inTransition = false;
        float transitionElapsed = 0;
        float transitionDuration = 0;
        // Root motion: the last root value and clip time written.
        bool rootValid = false;
        float rootLast[3] = {0, 0, 0};
        int rootState = -1;
        double rootClipTime = 0;
    };
    enum class Channel { Position, Euler, Scale, Rotation, Active, Float, Text, None };
    struct Bound {
        Channel channel = Channel::None;
        Ref<Transform> transform;
        Ref<Object> object;
        int axis = 0;
        AnimFloatSetter floatSetter;
        AnimTextSetter textSetter;
    };
    const AnimationClip* clipOf(int layer, int state) const;
    AnimatorStateInfo stateInfo(int layer, const Playback& run) const;
    const std::vector<Bound>& bindings(const AnimationClip* clip);
    void resetLayers();
    void enter(int layer, int state, float normalizedTime);
    void advance(int layer, Playback& p, float dt);
    void fireEvents(const AnimationClip& clip, double t0, double t1, bool inclusive);
    void dispatch(const AnimationEvent& e);
    bool conditionsHold(const StateTransition& t, const Playback& p, double prevTime) const;
    void startTransition(int layer, const StateTransition& t);
    void applyLayer(int layer);
    float stateSpeed(int layer, int state) const;
    bool ensureController();

    std::shared_ptr<AnimatorController> controller_;
    std::string loadedPath_;
    std::vector<LayerRun> layers_;
    std::vector<float> params_;
    std::vector<bool> triggers_;
    std::map<const AnimationClip*, std::shared_ptr<AnimationClip>> overrides_;
    std::unordered_map<const AnimationClip*, std::vector<Bound>> bound_;
    std::vector<std::string> warned_;
    bool restartPending_ = false;
    uint64_t enterSerial_ = 0;  // changes whenever a state is entered (events stop firing for the old one)
};

}  // namespace engine
