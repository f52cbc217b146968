#pragma once
// Tweens: a value driven from a start to an end over a duration, with an ease, a delay, loops and
// callbacks. Tweens are owned by the tween manager and updated once per frame in the animation phase,
// in creation order; callers keep a TweenHandle (never a raw pointer across frames).
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/anim/Ease.hpp"
#include "engine/core/AnimationCurve.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Types.hpp"

namespace engine {

enum class LoopType { Restart, Yoyo, Incremental };

class Tween;
class Sequence;

// A shared handle to a tween. isDone() is true once the tween completed or was killed, so a routine
// can `co_await handle`.
class TweenHandle {
  public:
    TweenHandle() = default;
    TweenHandle(Tween& t);  // NOLINT: implicit, so a chain of setters can be stored directly
    explicit TweenHandle(std::shared_ptr<Tween> t) : t_(std::move(t)) {}
    Tween* get() const { return t_.get(); }
    Tween* operator->() const { return t_.get(); }
    Tween& operator*() const { return *t_; }
    explicit operator bool() const { return t_ != nullptr; }
    bool isActive() const;
    bool isDone() const;
    // Kills the tween when it is still alive; safe on an empty handle.
    void kill(bool complete = false) const;
    bool operator==(const TweenHandle& o) const { return t_ == o.t_; }

  private:
    std::shared_ptr<Tween> t_;
};

class Tween : public std::enable_shared_from_this<Tween> {
  public:
    using Callback = std::function<void()>;
    virtual ~Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // --- Settings (chainable) ---
    Tween& setEase(Ease e, float overshootOrAmplitude = kEaseDefault, float period = kEaseDefault);
    Tween& setEase(AnimationCurve curve);
    Tween& setEase(std::function<float(float)> fn);
    Tween& setDelay(float seconds);
    // count -1 loops forever; 0 counts as 1.
    Tween& setLoops(int count, LoopType type = LoopType::Restart);
    // The end value is an offset from the start value read when the tween starts.
    Tween& setRelative(bool on = true);
    // The duration given is a speed (units per second); the duration is fixed when the tween starts.
    Tween& setSpeedBased(bool on = true);
    // On by default: the tween is killed when it completes.
    Tween& setAutoKill(bool on);
    // Real (unscaled) time instead of the scaled clock.
    Tween& setRealTime(bool on = true);
    Tween& setTimeScale(float scale);
    Tween& setId(std::string id);
    Tween& setId(int id);
    // Object or component for kill-by-target; a tween whose target is destroyed dies silently.
    Tween& setTarget(AnyRef target);
    // "From" form: the given value becomes the start (applied at once) and the current value the end.
    virtual Tween& from(bool relative = false);

    // Each callback slot holds one function (setting it again replaces it).
    Tween& onStart(Callback fn);         // playback first begins, after the delay
    Tween& onPlay(Callback fn);          // every time it starts playing (after a pause too)
    Tween& onUpdate(Callback fn);        // every update that moved it
    Tween& onStepComplete(Callback fn);  // each loop end
    Tween& onComplete(Callback fn);
    Tween& onKill(Callback fn);

    // --- Control ---
    // Without completion no further callback runs except on-kill; with it, the end value is applied and
    // the pending complete callbacks run first. Safe inside the tween's own callbacks.
    void kill(bool complete = false);
    // Jumps to the end (the end of the current loop for endless loops); killed after when auto-kill is on.
    void complete();
    void pause();
    void play();
    void togglePause();
    void restart(bool includeDelay = true);
    // Back to the start value, paused.
    void rewind(bool includeDelay = true);
    // Seconds after the delay, loops included.
    void goTo(float seconds, bool andPlay = false);

    // --- Reading ---
    bool isActive() const { return !killed_; }
    bool isPlaying() const { return !killed_ && playing_ && !complete_; }
    bool isComplete() const { return complete_; }
    bool hasStarted() const { return started_; }
    bool isDone() const { return killed_ || complete_; }
    // Seconds played after the delay (this loop only, or all loops).
    float elapsed(bool includeLoops = true) const;
    float elapsedDelay() const { return delayElapsed_; }
    // A loop's duration, or all loops' (infinite for endless loops).
    float duration(bool includeLoops = false) const;
    float delay() const { return delay_; }
    int loops() const { return loops_; }
    LoopType loopType() const { return loopType_; }
    int completedLoops() const { return completedLoops_; }
    bool isRealTime() const { return realTime_; }
    bool isRelative() const { return relative_; }
    bool autoKill() const { return autoKill_; }
    Ease ease() const { return ease_; }
    const std::string& stringId() const { return stringId_; }
    int intId() const { return intId_; }
    bool hasIntId() const { return hasIntId_; }
    const AnyRef& target() const { return target_; }
    bool hasTarget() const { return hasTarget_; }
    bool isNested() const { return parent_ != nullptr; }
    TweenHandle handle() { return TweenHandle(shared_from_this()); }
    // The same handle: isDone() once complete or killed.
    TweenHandle waitForCompletion() { return handle(); }

    // Whether the target (when one was given) is still alive.
    bool targetAlive() const { return !hasTarget_ || static_cast<bool>(target_); }
    float easeValue(float t) const;

    // Used by the manager and by sequences.
    void advance(float dt);
    // Moves to a position (seconds after the delay, loops included), optionally raising callbacks.
    void goToPosition(double position, bool fireCallbacks, bool forceFinish = false);
    void killSilently();

  protected:
    Tween() = default;
    // Reads start values; runs once, when playback first begins.
    virtual void startup() {}
    // Writes the value for an eased fraction (already reversed for backward yoyo loops), the raw
    // fraction and the number of increments for incremental loops.
    virtual void applyValue(float eased, float linear, int increments) = 0;
    // For speed-based tweens: the distance the value travels.
    virtual float distance() const { return 0; }
    virtual void onKilled() {}
    void call(const Callback& fn, const char* what);
    void ensureStarted();

    friend class Sequence;
    friend class TweenManager;
    float duration_ = 0;
    float delay_ = 0;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    Ease ease_ = Ease::Unset;
    float easeParam_ = kEaseDefault;
    float easePeriod_ = kEaseDefault;
    std::shared_ptr<AnimationCurve> curve_;
    std::function<float(float)> easeFn_;
    bool autoKill_ = true;
    bool realTime_ = false;
    float timeScale_ = 1;
    bool relative_ = false;
    bool speedBased_ = false;
    std::string stringId_;
    int intId_ = 0;
    bool hasIntId_ = false;
    AnyRef target_;
    bool hasTarget_ = false;
    Callback onStart_, onPlay_, onUpdate_, onStepComplete_, onComplete_, onKill_;

    // Runtime state.
    float delayElapsed_ = 0;
    double position_ = 0;
    int completedLoops_ = 0;
    bool started_ = false;
    bool startFired_ = false;
    bool playFired_ = false;
    bool playing_ = true;
    bool complete_ = false;
    bool completeFired_ = false;
    bool killed_ = false;
    bool firing_ = false;  // whether the current move raises callbacks
    Sequence* parent_ = nullptr;
    uint64_t order_ = 0;
};

// Arithmetic a tweened value type needs; specialised for Quat (rotation composition).
template <class T>
struct TweenValueOps {
    static T add(const T& a, const T& b) { return a + b; }
    static T sub(const T& a, const T& b) { return a - b; }
    static T scale(const T& a, float k) { return a * k; }
    static T lerp(const T& a, const T& b, float t) { return a + (b - a) * t; }
    static float distance(const T& a, const T& b) {
        if constexpr (std::is_arithmetic_v<T>)
            return static_cast<float>(a > b ? a - b : b - a);
        else
            return glm::length(b - a);
    }
};
template <>
struct TweenValueOps<Color> {
    static Color add(const Color& a, const Color& b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
    static Color sub(const Color& a, const Color& b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }
    static Color scale(const Color& a, float k) { return {a.r * k, a.g * k, a.b * k, a.a * k}; }
    static Color lerp(const Color& a, const Color& b, float t) { return add(a, scale(sub(b, a), t)); }
    static float distance(const Color& a, const Color& b) {
        return glm::length(Vec4(b.r - a.r, b.g - a.g, b.b - a.b, b.a - a.a));
    }
};
template <>
struct TweenValueOps<Quat> {
    static Quat add(const Quat& a, const Quat& b) { return a * b; }
    static Quat sub(const Quat& a, const Quat& b) { return glm::inverse(b) * a; }
    static Quat scale(const Quat& a, float k) { return glm::slerp(Quat(1, 0, 0, 0), a, k); }
    static Quat lerp(const Quat& a, const Quat& b, float t) { return glm::slerp(a, b, t); }
    static float distance(const Quat& a, const Quat& b) {
        return glm::degrees(glm::angle(glm::inverse(a) * b));
    }
};

// A tween of one value through a getter and a setter.
template <class T>
class ValueTween : public Tween {
  public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;
    // (start, end, eased fraction, raw fraction) -> value, for punch, shake, jump and paths.
    using Evaluator = std::function<T(const T&, const T&, float, float)>;
    using Ops = TweenValueOps<T>;

    ValueTween(Getter g, Setter s, T end, float duration)
        : getter_(std::move(g)), setter_(std::move(s)), input_(end) {
        duration_ = duration;
        start_ = end_ = end;
    }
    T startValue() const { return start_; }
    T endValue() const { return end_; }
    // A new end value; with snapStartValue the start is read again. Restarts an already started tween.
    ValueTween& changeEndValue(T v, bool snapStartValue = false) {
        input_ = v;
        if (started_) {
            if (snapStartValue) start_ = getter_();
            end_ = relative_ ? Ops::add(start_, v) : v;
            change_ = Ops::sub(end_, start_);
        }
        return *this;
    }
    Tween& from(bool relative = false) override {
        T current = getter_ ? getter_() : input_;
        fromSet_ = true;
        start_ = relative ? Ops::add(current, input_) : input_;
        end_ = current;
        change_ = Ops::sub(end_, start_);
        if (setter_) setter_(start_);
        return *this;
    }
    Tween& fromValue(T value, bool relative = false) {
        input_ = value;
        return from(relative);
    }
    void setEvaluator(Evaluator e) { evaluator_ = std::move(e); }
    void setStartupHook(std::function<void(ValueTween&)> h) { startupHook_ = std::move(h); }
    void setStartValue(T v) {
        start_ = v;
        change_ = Ops::sub(end_, start_);
    }

  protected:
    void startup() override {
        if (!fromSet_) {
            start_ = getter_ ? getter_() : input_;
            end_ = relative_ ? Ops::add(start_, input_) : input_;
        }
        change_ = Ops::sub(end_, start_);
        if (startupHook_) startupHook_(*this);
    }
    void applyValue(float eased, float linear, int increments) override {
        T s = start_, e = end_;
        if (increments > 0) {
            T shift = Ops::scale(change_, static_cast<float>(increments));
            s = Ops::add(s, shift);
            e = Ops::add(e, shift);
        }
        // Snap to the exact end only at the end: overshooting eases pass 1 on the way.
        T v = evaluator_ ? evaluator_(s, e, eased, linear)
                         : (eased >= 1.f && linear >= 1.f ? e : Ops::lerp(s, e, eased));
        if (setter_) setter_(v);
    }
    float distance() const override { return Ops::distance(start_, end_); }

    Getter getter_;
    Setter setter_;
    T input_;
    T start_{};
    T end_{};
    T change_{};
    bool fromSet_ = false;
    Evaluator evaluator_;
    std::function<void(ValueTween&)> startupHook_;
};

// A tween with no value of its own: a delayed call, or an interval.
class CallbackTween : public Tween {
  public:
    explicit CallbackTween(float duration) { duration_ = duration; }

  protected:
    void applyValue(float, float, int) override {}
};

}  // namespace engine
