/*
 * Plays a list of child tweens and callbacks along one timeline, itself driven as a tween.
 * Building calls place items at absolute times and keep the length and the inherited duration in
 * step. During playback applyValue turns the eased fraction into a timeline position, handles loop
 * changes, and lets moveTo carry every affected child from the previous position to the new one.
 * Children are positioned directly from the timeline, so their own delay and loops are folded into
 * the span they occupy.
 */
#include "engine/anim/Sequence.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.hpp"

namespace engine {

// Linear keeps timeline positions proportional to elapsed time; another ease would warp all the
// children together.
Sequence::Sequence() { ease_ = Ease::Linear; }

// An endless child counts as one loop, since the timeline needs a finite length. A delay of 0.5, a
// duration of 2 and 3 loops give 6.5.
double Sequence::spanOf(const Tween& t) const {
    int loops = t.loops_ < 0 ? 1 : t.loops_;
    return static_cast<double>(t.delay_) + static_cast<double>(t.duration_) * loops;
}

// Auto-kill is turned off so that a finished child stays available when the timeline loops or runs
// backwards.
void Sequence::adopt(Tween& t) {
    if (t.parent_) log::warning("A tween already in a sequence was added to another one");
    t.parent_ = this;
    t.autoKill_ = false;
}

void Sequence::recomputeLength() {
    double len = 0;
    for (auto& it : items_) {
        if (it.tween) it.span = spanOf(*it.tween);
        len = std::max(len, it.at + it.span);
    }
    length_ = len;
    duration_ = static_cast<float>(len);
}

// The sequence itself and killed tweens are ignored, and negative times become 0. The tween must
// already be owned by a shared_ptr for shared_from_this to work.
Sequence& Sequence::insert(float at, Tween& t) {
    if (&t == this || t.killed_) return *this;
    adopt(t);
    Item it;
    it.at = std::max(0.f, at);
    it.tween = t.shared_from_this();
    it.span = spanOf(t);
    lastStart_ = it.at;
    // Stable by insertion: items at the same time keep the order they were added in.
    items_.push_back(std::move(it));
    recomputeLength();
    return *this;
}

Sequence& Sequence::append(Tween& t) { return insert(static_cast<float>(length_), t); }
Sequence& Sequence::join(Tween& t) { return insert(static_cast<float>(lastStart_), t); }

// Makes room by shifting the items by the new tween's whole span. Insert leaves lastStart_ at 0,
// so a following join runs alongside the prepended tween.
Sequence& Sequence::prepend(Tween& t) {
    double shift = spanOf(t);
    for (auto& it : items_) it.at += shift;
    insert(0, t);
    // Prepended items come first in the list as well.
    std::rotate(items_.begin(), items_.end() - 1, items_.end());
    return *this;
}

// An interval is not an item, it only moves the end: at length 2, an interval of 1 puts the next
// appended tween at 3.
Sequence& Sequence::appendInterval(float seconds) {
    length_ += std::max(0.f, seconds);
    duration_ = static_cast<float>(length_);
    return *this;
}

Sequence& Sequence::prependInterval(float seconds) {
    double s = std::max(0.f, seconds);
    for (auto& it : items_) it.at += s;
    // Moved with the items so that join still lines up with the same tween.
    lastStart_ += s;
    length_ += s;
    duration_ = static_cast<float>(length_);
    return *this;
}

Sequence& Sequence::appendCallback(Callback fn) {
    return insertCallback(static_cast<float>(length_), std::move(fn));
}

Sequence& Sequence::insertCallback(float at, Callback fn) {
    Item it;
    it.at = std::max(0.f, at);
    it.callback = std::move(fn);
    items_.push_back(std::move(it));
    // Only ever extends the length, which preserves a trailing interval. lastStart_ is left alone,
    // so join still refers to the last tween.
    length_ = std::max(length_, items_.back().at);
    duration_ = static_cast<float>(length_);
    return *this;
}

// Forward moves walk the items in list order, backward moves in reverse and without firing
// callbacks. killed_ is tested on each step because a callback may kill the sequence midway.
void Sequence::moveTo(double target, bool fire) {
    if (target >= local_) {
        const double from = local_;
        const bool inclusive = inclusiveStart_;
        inclusiveStart_ = false;
        for (size_t i = 0; i < items_.size() && !killed_; ++i) {
            Item& it = items_[i];
            if (it.at > target) continue;
            if (it.tween) {
                Tween& t = *it.tween;
                if (t.killed_) continue;
                const double end = it.at + it.span;
                // Skips children that ended before this step. One ending exactly at its start is
                // still visited if it has not completed.
                if (end < from || (end == from && t.complete_ && !inclusive)) continue;
                if (!t.targetAlive()) {
                    t.killSilently();
                    continue;
                }
                // For a child at 1 with span 2.5 and delay 0.5, target 2 gives 1 - 0.5 = 0.5. A
                // negative result means the delay is still running.
                double childLocal = std::clamp(target - it.at, 0.0, it.span) - t.delay_;
                if (childLocal < 0 && !t.started_) continue;
                // The delay has been subtracted above, so it is marked as served and does not
                // count twice.
                t.delayElapsed_ = t.delay_;
                t.goToPosition(std::max(0.0, childLocal), fire);
            } else if (fire && it.callback && (it.at > from || (inclusive && it.at >= from))) {
                call(it.callback, "sequence");
            }
        }
    } else {
        for (size_t i = items_.size(); i-- > 0 && !killed_;) {
            Item& it = items_[i];
            if (!it.tween || it.tween->killed_ || !it.tween->started_) continue;
            if (it.at > local_ || it.at + it.span < target) continue;
            Tween& t = *it.tween;
            double childLocal = std::clamp(target - it.at, 0.0, it.span) - t.delay_;
            t.goToPosition(std::max(0.0, childLocal), false);
        }
    }
    local_ = target;
}

void Sequence::applyValue(float eased, float, int) {
    // eased is the timeline fraction (already reversed on backward yoyo loops).
    const double target = static_cast<double>(eased) * length_;
    // Once the final loop completes the count equals loops_, so it is held at the last index: 3 of
    // 3 becomes 2.
    const int loop = completedLoops_ >= loops_ && loops_ > 0 ? loops_ - 1 : completedLoops_;
    const bool fire = firing_;
    if (lastLoop_ >= 0 && loop != lastLoop_) {
        const bool wasBackward = loopType_ == LoopType::Yoyo && (lastLoop_ % 2) == 1;
        // Finish the loop that just ended, then start the new one.
        moveTo(wasBackward ? 0.0 : length_, fire);
        if (loopType_ != LoopType::Yoyo) {
            // Rewinds silently, then clears the completion flags and re-arms the inclusive start
            // so that children and callbacks at time 0 run again. Yoyo skips this because it
            // carries on from the end it reached.
            moveTo(0.0, false);
            for (auto& it : items_)
                if (it.tween) {
                    it.tween->complete_ = false;
                    it.tween->completeFired_ = false;
                }
            inclusiveStart_ = true;
        }
    }
    lastLoop_ = loop;
    moveTo(target, fire);
}

void Sequence::onKilled() {
    for (auto& it : items_)
        if (it.tween) it.tween->killSilently();
}

}  // namespace engine
