/*
 * Runs coroutines as routines that wait in steps of the game loop. Scheduler::start and startTask
 * take the handle out of a Routine, list it in live_ with a shared RoutineState and run it to its
 * first wait. Each awaiter notes in that state what it waits for, and the three resume passes
 * continue the routines whose wait is over. Ending or stopping only sets flags; cleanup destroys
 * the coroutine frames at the end of a pass. A parent and the child it awaits are linked, so a
 * finished child continues its parent and a stopped parent stops its child.
 */
#include "engine/core/Routine.hpp"

#include <exception>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/World.hpp"

namespace engine {

namespace {
std::string ownerText(const RoutineState* s) {
    if (s && s->hasOwner && s->ownerRef) return s->ownerRef->object().path();
    return "a task";
}
}  // namespace

// Suspending at the end keeps the frame in existence until the scheduler destroys it through its
// handle. Only a pending outcome becomes Completed, so a failure noted by unhandled_exception
// stays.
std::suspend_always Routine::promise_type::final_suspend() noexcept {
    if (state) {
        state->done = true;
        if (state->outcome == TaskOutcome::Pending) state->outcome = TaskOutcome::Completed;
    }
    return {};
}

void Routine::promise_type::unhandled_exception() noexcept {
    std::string what = "unknown exception";
    try {
        // Rethrown only to get at the message. The exception ends here and does not reach the pass
        // that resumed the routine.
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    if (state) {
        state->outcome = TaskOutcome::Failed;
        state->error = what;
    }
    log::error("A routine on " + ownerText(state) + " failed: " + what);
}

// Returning false lets the parent go on at once. This happens when its owner is gone or when the
// child has already ended, since starting a child runs it to its first wait before the two are
// linked.
bool RoutineChildAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> parent) {
    RoutineState* ps = parent.promise().state;
    Scheduler& sch = World::get().scheduler();
    std::shared_ptr<RoutineState> cs;
    if (ps && ps->hasOwner) {
        if (!ps->ownerRef) return false;
        cs = sch.start(std::move(child), ps->owner);
    } else {
        cs = sch.startTask(std::move(child), {}, {});
    }
    if (!cs || cs->done || cs->stopped) return false;
    if (!ps) return false;
    // The parent shares ownership of the child's state, while the child points back with a plain
    // pointer, which avoids an ownership cycle.
    cs->parent = ps;
    ps->child = cs;
    // No resume pass ends a Child wait; the parent goes on from resume when the child finishes, or
    // after RoutineHandle::stop.
    ps->wait = WaitKind::Child;
    return true;
}

void RoutineHandle::stop() const {
    if (!s_) return;
    RoutineState* parent = s_->parent;
    World::get().scheduler().stop(s_.get());
    // A routine waiting on a child stopped by handle goes on as if the child had ended.
    if (parent && parent->wait == WaitKind::Child && parent->child == s_) {
        parent->child.reset();
        parent->wait = WaitKind::NextFrame;
        // Dated one frame back so that the wait already counts as over, and a frame pass still to
        // come in this frame can resume the parent.
        parent->waitFrame = World::get().clock().frameCount - 1;
    }
}

const std::string& RoutineHandle::error() const {
    static const std::string empty;
    return s_ ? s_->error : empty;
}

namespace detail {
RoutineState* stateOf(std::coroutine_handle<Routine::promise_type> h) { return h.promise().state; }

// Only records the wait; the scheduler judges it later. The current frame is stored so that most
// waits cannot end in the frame they began.
void suspendOn(RoutineState* s, WaitKind kind, int64_t frames, double target, std::function<bool()> cond) {
    if (!s) {
        log::error("A routine awaited outside the scheduler; start it with startRoutine or startTask");
        return;
    }
    s->wait = kind;
    s->waitFrame = World::get().clock().frameCount;
    s->frames = frames;
    s->target = target;
    s->cond = std::move(cond);
}
}  // namespace detail

void NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    detail::suspendOn(detail::stateOf(h), WaitKind::NextFrame, 0, 0, {});
}
void WaitFrames::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    detail::suspendOn(detail::stateOf(h), WaitKind::Frames, count, 0, {});
}
void WaitForSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    // The target is an absolute time: 0.5 seconds awaited at time 12 ends at 12.5.
    detail::suspendOn(detail::stateOf(h), WaitKind::Seconds, 0, World::get().clock().time + seconds, {});
}
void WaitForSecondsRealtime::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    detail::suspendOn(detail::stateOf(h), WaitKind::RealSeconds, 0, World::get().clock().realTime + seconds,
                      {});
}
void WaitUntil::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    detail::suspendOn(detail::stateOf(h), WaitKind::Condition, 0, 0, cond);
}
void WaitWhile::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    // Copied because the scheduler calls the condition in later frames, after this function has
    // returned.
    auto c = cond;
    detail::suspendOn(detail::stateOf(h), WaitKind::Condition, 0, 0, [c] { return !c(); });
}
void WaitForFixedUpdate::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    detail::suspendOn(detail::stateOf(h), WaitKind::FixedStep, 0, 0, {});
}
void WaitForEndOfFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    detail::suspendOn(detail::stateOf(h), WaitKind::EndOfFrame, 0, 0, {});
}
void PollAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    detail::suspendOn(detail::stateOf(h), WaitKind::Condition, 0, 0, ready);
}

RoutineHandle startTask(Routine r, std::function<bool()> cancelled, AnyRef boundOwner) {
    return RoutineHandle(World::get().scheduler().startTask(std::move(r), std::move(cancelled), boundOwner));
}

// ---------------------------------------------------------------- scheduler

std::shared_ptr<RoutineState> Scheduler::start(Routine r, Component* owner, std::string name) {
    // From here on the scheduler is responsible for destroying the frame.
    auto h = r.release();
    if (!h) return nullptr;
    auto s = std::make_shared<RoutineState>();
    s->id = ++nextId_;
    s->handle = h;
    s->owner = owner;
    s->ownerRef = Ref<Component>(owner);
    // Remembered separately, so that an empty ownerRef later means the owner is gone and not that
    // there never was one.
    s->hasOwner = owner != nullptr;
    s->name = std::move(name);
    h.promise().state = s.get();
    live_.push_back(s);
    if (owner) owner->routines_.push_back(s);
    // Runs the body up to its first wait before returning, so the caller may receive a state that
    // is already done.
    resume(s.get());
    return s;
}

std::shared_ptr<RoutineState> Scheduler::startTask(Routine r, std::function<bool()> cancelled,
                                                   AnyRef boundOwner) {
    auto h = r.release();
    if (!h) return nullptr;
    auto s = std::make_shared<RoutineState>();
    s->id = ++nextId_;
    s->handle = h;
    s->cancelled = std::move(cancelled);
    s->boundOwner = boundOwner;
    s->hasBoundOwner = static_cast<bool>(boundOwner);
    h.promise().state = s.get();
    live_.push_back(s);
    // A task cancelled beforehand is never resumed; its frame waits for the next cleanup.
    if (s->cancelled && s->cancelled()) {
        s->outcome = TaskOutcome::Cancelled;
        stop(s.get());
        return s;
    }
    resume(s.get());
    return s;
}

// Only marks the state, so a routine can be stopped even while it is running. Its frame is
// destroyed later.
void Scheduler::stop(RoutineState* s) {
    if (!s || s->done || s->stopped) return;
    s->stopped = true;
    // Callers that know a better reason, such as Failed, must set the outcome before calling stop.
    if (s->outcome == TaskOutcome::Pending) s->outcome = TaskOutcome::Cancelled;
    dirty_ = true;
    // Stopping a routine stops the one it waits on.
    if (s->child) {
        auto child = s->child;
        s->child.reset();
        // Unlinked first, so that the child cannot resume the stopped parent.
        child->parent = nullptr;
        stop(child.get());
    }
}

bool Scheduler::resume(RoutineState* s) {
    // The running check prevents resuming a coroutine from within itself.
    if (s->done || s->stopped || s->running || !s->handle) return false;
    // Cleared before the body runs, because the next awaiter writes its own wait here during
    // handle.resume().
    s->wait = WaitKind::None;
    s->cond = nullptr;
    s->running = true;
    s->handle.resume();
    s->running = false;
    if (s->done || s->stopped) dirty_ = true;
    if (s->done) {
        RoutineState* p = s->parent;
        // A finished child continues its parent within the same call, without waiting for another
        // frame.
        if (p && p->wait == WaitKind::Child && p->child.get() == s) {
            auto keep = p->child;
            p->child.reset();
            s->parent = nullptr;
            resume(p);
        }
        return false;
    }
    return !s->stopped;
}

void Scheduler::resumeKind(bool fixedPhase, bool endOfFrame) {
    const Clock& c = World::get().clock();
    // Routines started during this pass lie beyond n and are left for a later one; they have
    // already run to their first wait.
    size_t n = live_.size();
    for (size_t i = 0; i < n; ++i) {
        // A copy, because a resumed routine may start others and make live_ reallocate.
        std::shared_ptr<RoutineState> s = live_[i];
        if (s->done || s->stopped || s->running) continue;
        if (s->hasOwner && !s->ownerRef) {
            stop(s.get());
            continue;
        }
        if (s->hasBoundOwner && !s->boundOwner) {
            s->outcome = TaskOutcome::Cancelled;
            stop(s.get());
            continue;
        }
        if (s->cancelled && s->cancelled()) {
            s->outcome = TaskOutcome::Cancelled;
            stop(s.get());
            continue;
        }
        bool ready = false;
        // Fixed steps ignore the frame number, so a routine can go on in each of several fixed
        // passes within one frame.
        if (fixedPhase) {
            ready = s->wait == WaitKind::FixedStep;
        } else if (endOfFrame) {
            ready = s->wait == WaitKind::EndOfFrame;
        } else {
            bool later = c.frameCount > s->waitFrame;
            switch (s->wait) {
                case WaitKind::NextFrame:
                    ready = later;
                    break;
                case WaitKind::Frames:
                    // Three frames awaited in frame 10 end in frame 13.
                    ready = c.frameCount >= s->waitFrame + s->frames;
                    break;
                case WaitKind::Seconds:
                    // The small tolerance keeps a rounding error in the summed time from costing
                    // an extra frame. Even a wait of zero seconds lasts until the next frame.
                    ready = later && c.time + 1e-7 >= s->target;
                    break;
                case WaitKind::RealSeconds:
                    ready = later && c.realTime + 1e-7 >= s->target;
                    break;
                case WaitKind::Condition:
                    if (later) {
                        try {
                            ready = !s->cond || s->cond();
                        } catch (const std::exception& e) {
                            log::error("A routine's wait condition on " + ownerText(s.get()) +
                                       " threw: " + e.what());
                            // Set before stop, which would otherwise record Cancelled.
                            s->outcome = TaskOutcome::Failed;
                            stop(s.get());
                        }
                    }
                    break;
                default:
                    break;
            }
        }
        if (ready) resume(s.get());
    }
    cleanup();
}

void Scheduler::resumeFrame() { resumeKind(false, false); }
void Scheduler::resumeFixed() { resumeKind(true, false); }
void Scheduler::resumeEndOfFrame() { resumeKind(false, true); }

void Scheduler::cleanup() {
    if (!dirty_) return;
    // Reset before any frame is destroyed, so that a stop made by a destructor requests another
    // cleanup.
    dirty_ = false;
    std::vector<std::shared_ptr<RoutineState>> keep, gone;
    keep.reserve(live_.size());
    for (auto& s : live_) {
        // A running frame must not be destroyed; it stays listed, and resume sets dirty_ again
        // once it suspends.
        if ((s->done || s->stopped) && !s->running)
            gone.push_back(s);
        else
            keep.push_back(s);
    }
    live_.swap(keep);
    // Destroying frames runs destructors of their locals, which may start or stop routines.
    for (auto& s : gone) {
        if (s->handle) {
            auto h = s->handle;
            // Cleared before destroy, so that code run by the destructors cannot reach the dying
            // frame through its state.
            s->handle = {};
            h.destroy();
        }
    }
}

size_t Scheduler::liveCount() const {
    size_t n = 0;
    for (auto& s : live_) n += !(s->done || s->stopped);
    return n;
}

// Drops all routines at once, without waiting for a pass.
void Scheduler::clear() {
    for (auto& s : live_) {
        s->stopped = true;
        if (s->handle && !s->running) {
            auto h = s->handle;
            s->handle = {};
            h.destroy();
        }
    }
    live_.clear();
}

}  // namespace engine
