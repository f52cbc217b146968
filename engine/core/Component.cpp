/*
 * Ties a component's enabled state and its routines to the World. Delayed and repeating calls are
 * coroutines started through startRoutine, which hands them to the World's scheduler with this
 * component as owner, and they are told apart afterwards by the name put on their state.
 * Destruction first closes the way to new routines and then stops the running ones.
 */
#include "engine/core/Component.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"

namespace engine {

Component::~Component() {
    for (auto& r : routines_) World::get().scheduler().stop(r.get());
}

Transform& Component::transform() const { return object_->transform(); }
const std::string& Component::name() const { return object_->name(); }

std::string Component::typeName() const {
    if (type_) return type_->name;
    return typeid(*this).name();
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // The flag is already stored, so a change made before creation or on an inactive object is
    // remembered, but the World is told only when the component could really switch.
    if (destroyed_ || !object_ || !created_ || !object_->activeInHierarchy()) return;
    if (on)
        World::get().componentEnabled(this);
    else
        World::get().componentDisabled(this);
}

RoutineHandle Component::startRoutine(Routine routine) {
    if (!routine.valid()) return {};
    // The component's own enabled flag is not tested: a disabled component on an active object can
    // still start routines.
    if (destroyed_ || !object_ || !object_->activeInHierarchy() || object_->isMarkedDestroyed()) {
        log::warning("Cannot start a routine on " + (object_ ? object_->path() : std::string("?")) +
                     ": the object is inactive or destroyed");
        return {};
    }
    // Finished states are cleared out at each start, so they do not pile up in a component that
    // starts many routines.
    std::erase_if(routines_, [](const std::shared_ptr<RoutineState>& s) { return s->done || s->stopped; });
    return RoutineHandle(World::get().scheduler().start(std::move(routine), this));
}

void Component::stopRoutine(const RoutineHandle& h) {
    // A handle to another component's routine is ignored.
    if (h.state() && h.state()->owner == this) h.stop();
}

void Component::stopAllRoutines() {
    // The list is moved out first, so the loop stays valid even if stopping a routine leads to a
    // change in routines_.
    auto copy = std::move(routines_);
    routines_.clear();
    for (auto& r : copy) World::get().scheduler().stop(r.get());
}

namespace {
Routine delayedCall(std::function<void()> fn, float delay, bool realTime) {
    if (realTime)
        co_await WaitForSecondsRealtime(delay);
    else
        co_await WaitForSeconds(delay);
    if (fn) fn();
}
Routine repeatingCall(std::function<void()> fn, float delay, float interval) {
    co_await WaitForSeconds(delay);
    // Has no end of its own and runs until stopped. A delay of 2 and an interval of 3 give calls
    // at about 2, 5 and 8 seconds.
    for (;;) {
        if (fn) fn();
        co_await WaitForSeconds(interval);
    }
}
}  // namespace

RoutineHandle Component::invoke(std::function<void()> fn, float delay, bool realTime, std::string name) {
    auto h = startRoutine(delayedCall(std::move(fn), delay, realTime));
    // The state is null when startRoutine refused. The placeholder name matters: cancelAllInvokes
    // picks routines by a name that is not empty.
    if (h.state()) h.state()->name = name.empty() ? std::string("<invoke>") : std::move(name);
    return h;
}

RoutineHandle Component::invokeRepeating(std::function<void()> fn, float delay, float interval,
                                         std::string name) {
    auto h = startRoutine(repeatingCall(std::move(fn), delay, interval));
    if (h.state()) h.state()->name = name.empty() ? std::string("<invoke>") : std::move(name);
    return h;
}

RoutineHandle Component::invokeOperation(const std::string& operation, float delay) {
    // The reference is resolved when the delay ends, so nothing is called if the component is gone
    // by then. The operation also serves as the routine's name, so cancelInvoke(operation) finds
    // it.
    Ref<Component> self(this);
    return invoke(
        [self, operation] {
            if (Component* c = self.get())
                TypeRegistry::get().invoke(c->object(), c->typeName(), operation, OpArg{});
        },
        delay, false, operation);
}

void Component::cancelInvoke(const std::string& name) {
    for (auto& r : routines_)
        if (r->name == name) World::get().scheduler().stop(r.get());
}

void Component::cancelAllInvokes() {
    for (auto& r : routines_)
        if (!r->name.empty()) World::get().scheduler().stop(r.get());
}

void Component::markDestroyed() {
    if (destroyed_) return;
    // Set before the routines are stopped, so that startRoutine refuses any new one requested
    // while they are being stopped.
    destroyed_ = true;
    invalidateHandle();
    stopAllRoutines();
}

}  // namespace engine
