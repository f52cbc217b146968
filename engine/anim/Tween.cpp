/*
 * Keeps a tween's clock, loop count and callbacks, while subclasses write the actual value in
 * applyValue(). advance() uses up the delay, raises on-play and hands the new position to
 * goToPosition(), which complete(), restart(), rewind(), goTo() and a completing kill() also use.
 * That method turns a position into a loop index and an eased fraction, applies it and raises the
 * callbacks that are due. Start values are read once, just before the first move. A callback may
 * kill the tween, so killed_ is tested again before work goes on after one.
 */
#include "engine/anim/Tween.hpp"

#include <cmath>
#include <exception>
#include <limits>

#include "engine/anim/Sequence.hpp"
#include "engine/core/Log.hpp"

namespace engine {

// The tween must already be owned by a shared_ptr, or shared_from_this() throws.
TweenHandle::TweenHandle(Tween& t) : t_(t.shared_from_this()) {}
bool TweenHandle::isActive() const { return t_ && t_->isActive(); }
// An empty handle counts as done, so waiting on one ends at once.
bool TweenHandle::isDone() const { return !t_ || t_->isDone(); }
void TweenHandle::kill(bool complete) const {
    if (t_ && t_->isActive()) t_->kill(complete);
}

Tween& Tween::setEase(Ease e, float overshootOrAmplitude, float period) {
    ease_ = e;
    easeParam_ = overshootOrAmplitude;
    easePeriod_ = period;
    if (e != Ease::Custom) {
        curve_.reset();
        easeFn_ = nullptr;
    }
    return *this;
}
Tween& Tween::setEase(AnimationCurve curve) {
    ease_ = Ease::Custom;
    curve_ = std::make_shared<AnimationCurve>(std::move(curve));
    easeFn_ = nullptr;
    return *this;
}
Tween& Tween::setEase(std::function<float(float)> fn) {
    ease_ = Ease::Custom;
    // easeValue() tries the curve first, so an old one would hide the function.
    curve_.reset();
    easeFn_ = std::move(fn);
    return *this;
}
Tween& Tween::setDelay(float s) {
    delay_ = std::max(0.f, s);
    return *this;
}
Tween& Tween::setLoops(int count, LoopType type) {
    // Any negative count becomes -1, and 0 becomes 1.
    loops_ = count < 0 ? -1 : std::max(1, count);
    loopType_ = type;
    // The length of the enclosing sequence depends on this loop count.
    if (parent_) parent_->recomputeLength();
    return *this;
}
Tween& Tween::setRelative(bool on) {
    relative_ = on;
    return *this;
}
Tween& Tween::setSpeedBased(bool on) {
    speedBased_ = on;
    return *this;
}
Tween& Tween::setAutoKill(bool on) {
    autoKill_ = on;
    return *this;
}
Tween& Tween::setRealTime(bool on) {
    realTime_ = on;
    return *this;
}
Tween& Tween::setTimeScale(float s) {
    timeScale_ = std::max(0.f, s);
    return *this;
}
Tween& Tween::setId(std::string id) {
    stringId_ = std::move(id);
    return *this;
}
Tween& Tween::setId(int id) {
    intId_ = id;
    hasIntId_ = true;
    return *this;
}
Tween& Tween::setTarget(AnyRef target) {
    target_ = target;
    // Remembered separately so that a target that died later can be told from none given.
    hasTarget_ = static_cast<bool>(target);
    return *this;
}
Tween& Tween::from(bool) { return *this; }
Tween& Tween::onStart(Callback fn) {
    onStart_ = std::move(fn);
    return *this;
}
Tween& Tween::onPlay(Callback fn) {
    onPlay_ = std::move(fn);
    return *this;
}
Tween& Tween::onUpdate(Callback fn) {
    onUpdate_ = std::move(fn);
    return *this;
}
Tween& Tween::onStepComplete(Callback fn) {
    onStepComplete_ = std::move(fn);
    return *this;
}
Tween& Tween::onComplete(Callback fn) {
    onComplete_ = std::move(fn);
    return *this;
}
Tween& Tween::onKill(Callback fn) {
    onKill_ = std::move(fn);
    return *this;
}

float Tween::easeValue(float t) const {
    if (ease_ == Ease::Custom) {
        if (t >= 1) return curve_ ? curve_->evaluate(1) : (easeFn_ ? easeFn_(1) : 1.f);
        if (curve_) return curve_->evaluate(t);
        if (easeFn_) return easeFn_(t);
    }
    // The default ease is looked up at each evaluation, not stored in the tween.
    return evaluateEase(ease_ == Ease::Unset ? defaultEase() : ease_, t, easeParam_, easePeriod_);
}

// An exception from a callback is logged and goes no further, so the tween carries on.
void Tween::call(const Callback& fn, const char* what) {
    if (!fn) return;
    // Keep this tween alive while its callback runs (the callback may kill it).
    auto self = shared_from_this();
    try {
        fn();
    } catch (const std::exception& e) {
        log::error(format("Exception in the {0} callback of a tween{1}: {2}", what,
                          stringId_.empty() ? std::string() : " \"" + stringId_ + "\"", e.what()));
    } catch (...) {
        log::error(format("Exception in the {0} callback of a tween", what));
    }
}

void Tween::ensureStarted() {
    if (started_) return;
    // Set before startup() so that a nested call cannot run it twice.
    started_ = true;
    startup();
    if (speedBased_) {
        // Until now duration_ held a speed. The distance is known only after startup(): 10 units
        // at speed 4 give 2.5 seconds, and a speed of 0 or less gives a zero duration.
        float speed = duration_;
        duration_ = speed > 0 ? distance() / speed : 0;
        speedBased_ = false;
    }
}

void Tween::advance(float dt) {
    if (killed_ || !playing_ || complete_) return;
    // A destroyed target ends the tween without on-kill.
    if (!targetAlive()) {
        killSilently();
        return;
    }
    double d = static_cast<double>(dt) * timeScale_;
    if (delayElapsed_ < delay_) {
        delayElapsed_ += static_cast<float>(d);
        if (delayElapsed_ < delay_) return;
        // Time beyond the delay goes into playback: with a delay of 0.5, 0.45 elapsed and a step
        // of 0.1, the tween moves by 0.05.
        d = delayElapsed_ - delay_;
        delayElapsed_ = delay_;
    }
    if (!playFired_) {
        playFired_ = true;
        call(onPlay_, "play");
        if (killed_) return;
    }
    goToPosition(position_ + d, true);
}

// With fire false the move raises no callbacks and never auto-kills. forceFinish goes to the end
// whatever pos is.
void Tween::goToPosition(double pos, bool fire, bool forceFinish) {
    if (killed_) return;
    ensureStarted();
    if (fire && !startFired_) {
        startFired_ = true;
        call(onStart_, "start");
        if (killed_) return;
    }
    const int oldLoops = completedLoops_;
    bool finished = false;
    int loopIndex;
    float frac;
    const double total =
        loops_ < 0 ? std::numeric_limits<double>::infinity() : static_cast<double>(duration_) * loops_;
    // An endless tween finishes its current loop: after 3 full loops of 1 second it lands on
    // position 4 with 4 loops completed.
    if (forceFinish && loops_ < 0) {
        loopIndex = completedLoops_;
        frac = 1;
        completedLoops_ += 1;
        position_ = duration_ * static_cast<double>(completedLoops_);
        finished = true;
    } else if (duration_ <= 0) {
        // Handled apart because the general case divides by the duration. An endless tween counts
        // one loop per firing move and does not finish.
        frac = 1;
        if (loops_ < 0 && !forceFinish) {
            loopIndex = completedLoops_;
            if (fire) completedLoops_ += 1;
        } else {
            loopIndex = std::max(0, loops_ - 1);
            completedLoops_ = loops_;
            finished = true;
        }
        position_ = 0;
    } else if (forceFinish || pos >= total) {
        position_ = total;
        completedLoops_ = loops_;
        // The end is the last loop at fraction 1; the next loop at fraction 0 would show the start
        // value.
        loopIndex = loops_ - 1;
        frac = 1;
        finished = true;
    } else {
        position_ = std::max(0.0, pos);
        // With a duration of 2, position 5 gives 2 completed loops and a fraction of 0.5.
        completedLoops_ = static_cast<int>(std::floor(position_ / duration_));
        loopIndex = completedLoops_;
        frac = static_cast<float>((position_ - loopIndex * static_cast<double>(duration_)) / duration_);
    }
    // Moving back from the end lets the tween play again, but on-complete stays spent until
    // restart() or rewind().
    if (!finished) complete_ = false;
    // Odd loops run backward, so a yoyo of 2 loops finishes on the start value.
    const bool backward = loopType_ == LoopType::Yoyo && (loopIndex % 2) == 1;
    const float f = backward ? 1.f - frac : frac;
    // The ends bypass the ease, so a custom curve that ends at 0.9 still lands on 1.
    const float eased = f >= 1.f ? 1.f : (f <= 0.f ? 0.f : easeValue(f));
    firing_ = fire;
    applyValue(eased, f, loopType_ == LoopType::Incremental ? loopIndex : 0);
    if (killed_ || !fire) {
        if (finished) complete_ = true;
        return;
    }
    call(onUpdate_, "update");
    // Runs once per loop passed: going from 0.5 to 3.2 with a duration of 1 raises it three times.
    // Moving backward raises none.
    for (int k = oldLoops; k < completedLoops_ && !killed_; ++k) call(onStepComplete_, "step-complete");
    if (killed_) return;
    if (finished) {
        complete_ = true;
        if (!completeFired_) {
            completeFired_ = true;
            call(onComplete_, "complete");
        }
        // A nested tween stays alive after completing.
        if (!killed_ && autoKill_ && !parent_) kill(false);
    }
}

float Tween::elapsed(bool includeLoops) const {
    if (includeLoops || duration_ <= 0) return static_cast<float>(position_);
    // At the end the subtraction below would give 0 instead of a full loop.
    if (complete_) return duration_;
    return static_cast<float>(position_ - completedLoops_ * static_cast<double>(duration_));
}

float Tween::duration(bool includeLoops) const {
    if (!includeLoops) return duration_;
    if (loops_ < 0) return std::numeric_limits<float>::infinity();
    return duration_ * loops_;
}

void Tween::kill(bool completeFirst) {
    if (killed_) return;
    if (completeFirst && !complete_) {
        bool wasAutoKill = autoKill_;
        autoKill_ = false;  // the kill below raises on-kill once
        goToPosition(position_, true, true);
        autoKill_ = wasAutoKill;
        // A callback raised by the completion may have killed the tween, and on-kill has then
        // already run.
        if (killed_) return;
    }
    // Set before the hook and the callback, so a kill() made from them returns at once.
    killed_ = true;
    onKilled();
    call(onKill_, "kill");
}

// Skips the on-kill callback but still runs the onKilled() hook.
void Tween::killSilently() {
    if (killed_) return;
    killed_ = true;
    onKilled();
}

void Tween::complete() {
    if (killed_ || complete_) return;
    // Skips what is left of the delay.
    if (delayElapsed_ < delay_) delayElapsed_ = delay_;
    goToPosition(position_, true, true);
}

void Tween::pause() { playing_ = false; }

void Tween::play() {
    if (killed_) return;
    // Only a paused tween raises on-play again; play() on a running one changes nothing.
    if (!playing_) playFired_ = false;
    playing_ = true;
}

void Tween::togglePause() {
    if (playing_)
        pause();
    else
        play();
}

void Tween::restart(bool includeDelay) {
    if (killed_) return;
    complete_ = false;
    completeFired_ = false;
    if (includeDelay) delayElapsed_ = 0;
    // Puts the start value back without callbacks. A tween that has not started has no start
    // values to apply yet.
    if (started_) goToPosition(0, false);
    position_ = 0;
    completedLoops_ = 0;
    playing_ = true;
    playFired_ = false;
}

void Tween::rewind(bool includeDelay) {
    if (killed_) return;
    if (started_) goToPosition(0, false);
    position_ = 0;
    completedLoops_ = 0;
    // Cleared after the move, since a zero-length tween with finite loops counts as complete even
    // at position 0.
    complete_ = false;
    completeFired_ = false;
    if (includeDelay) delayElapsed_ = 0;
    playing_ = false;
}

void Tween::goTo(float seconds, bool andPlay) {
    if (killed_) return;
    // Seconds count from the end of the delay, so the delay is treated as spent.
    delayElapsed_ = delay_;
    goToPosition(std::max(0.f, seconds), false);
    playing_ = andPlay;
}

}  // namespace engine
