/*
 * Plays the states of an animator controller on an object and its children. Once a frame the
 * registered system ticks the active animators: each layer advances its playback, fires the clip
 * events it passed, moves a running cross-fade on or looks for a new transition, and then writes
 * its pose. Layers are applied in order, so a later one overwrites what an earlier one set on the
 * same property. Playback time is kept unwrapped in seconds and folded into the clip only for
 * sampling, which lets events and exit times count loops. Event receivers can call back into the
 * animator, so the state is checked again after events have run.
 */
#include "engine/anim/Animator.hpp"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"

namespace engine {

namespace {
// Holds plain pointers, so an animator has to leave the list before its memory goes; both
// onDestroy and the destructor see to it, and the second erase simply finds nothing.
std::vector<Animator*>& animators() {
    static std::vector<Animator*> v;
    return v;
}

[[maybe_unused]] const bool g_registered = [] {
    World::get().addSystem(Phase::Animate, SystemOrder::Animators, "animators", [] {
        // Ticking can run event receivers that create or destroy animators, which would upset a
        // loop over the live list. The snapshot holds references instead, and each is resolved
        // again just before its tick.
        std::vector<Ref<Animator>> snapshot(animators().begin(), animators().end());
        const float scaled = Time::deltaTime(), real = Time::unscaledDeltaTime();
        for (auto& r : snapshot)
            if (Animator* a = r.get())
                if (a->isActiveAndEnabled()) a->tick(a->realTime ? real : scaled);
    });
    return true;
}();

double clipTime(const AnimationClip* clip, double t) {
    if (!clip || clip->length <= 0) return 0;
    if (clip->loop) {
        double r = std::fmod(t, static_cast<double>(clip->length));
        return r < 0 ? r + clip->length : r;
    }
    return std::clamp(t, 0.0, static_cast<double>(clip->length));
}
}  // namespace

ENGINE_COMPONENT(Animator, "Animator") {
    t.field("controller", &Animator::controllerPath);
    t.field("speed", &Animator::speed);
    t.field("realTime", &Animator::realTime);
    t.field("applyRootMotion", &Animator::applyRootMotion);
    // Operations registered here can also be called by animation events, because dispatch looks an
    // event's function up among the operations of the object's components, this one included.
    t.op("Play", &Animator::playOp);
    t.op("SetTrigger", &Animator::setTriggerOp);
    t.op("ResetTrigger", &Animator::resetTriggerOp);
}

Animator::~Animator() { std::erase(animators(), this); }

void Animator::awake() {
    // A second entry would tick the animator twice a frame and so double its speed.
    if (std::find(animators().begin(), animators().end(), this) == animators().end())
        animators().push_back(this);
    ensureController();
}

void Animator::onEnable() {}

void Animator::onDisable() {
    // Deactivation (not a plain disable) sends the animator back to its default state on return.
    if (!object().activeInHierarchy()) restartPending_ = true;
}

void Animator::onDestroy() { std::erase(animators(), this); }

// Takes a controller directly instead of from a file. Recording the current path as loaded stops
// ensureController from replacing it; a later change of controllerPath still does. Bindings and
// overrides are keyed by clips of the old controller, so they are dropped.
void Animator::setController(std::shared_ptr<AnimatorController> c) {
    controller_ = std::move(c);
    loadedPath_ = controllerPath;
    bound_.clear();
    overrides_.clear();
    resetLayers();
}

bool Animator::ensureController() {
    if (controllerPath != loadedPath_ && !controllerPath.empty()) {
        // The path is recorded before loading, so a controller that fails to load is reported once
        // and not tried again on every tick. After a failure the animator has no controller and no
        // layers until the path changes.
        loadedPath_ = controllerPath;
        auto c = AnimatorController::load(controllerPath);
        if (!c)
            log::error("Animator on " + object().path() + ": controller " + controllerPath +
                       " could not be loaded");
        controller_ = c;
        bound_.clear();
        overrides_.clear();
        resetLayers();
    }
    return controller_ != nullptr;
}

// Puts parameters, triggers and layers back to the controller's defaults. The parameter and
// trigger lists run parallel to the controller's parameters, so an index from findParameter fits
// all three.
void Animator::resetLayers() {
    layers_.clear();
    params_.clear();
    triggers_.clear();
    if (!controller_) return;
    for (auto& p : controller_->parameters) {
        params_.push_back(p.defaultValue);
        triggers_.push_back(false);
    }
    // All layers must exist before the first enter, which writes into them by index.
    layers_.resize(controller_->layers.size());
    for (size_t i = 0; i < layers_.size(); ++i)
        enter(static_cast<int>(i), controller_->layers[i].defaultState, 0);
}

const AnimationClip* Animator::clipOf(int layer, int state) const {
    if (!controller_ || state < 0) return nullptr;
    const auto& s = controller_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
    if (!s.clip) return nullptr;
    // Overrides are keyed by the original clip, so one override applies to every state that uses
    // that clip.
    if (auto it = overrides_.find(s.clip.get()); it != overrides_.end()) return it->second.get();
    return s.clip.get();
}

float Animator::stateSpeed(int layer, int state) const {
    if (!controller_ || state < 0) return 1;
    return controller_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)].speed;
}

// Switches a layer to a state at once and drops any cross-fade. The normalized time is scaled to
// seconds: 0.5 in a 2 s clip starts at 1 s.
void Animator::enter(int layer, int state, float normalizedTime) {
    // The changed number tells a running fireEvents that its state was replaced and it must stop.
    ++enterSerial_;
    LayerRun& L = layers_[static_cast<size_t>(layer)];
    const AnimationClip* clip = clipOf(layer, state);
    // The final true marks the start as inclusive, so an event placed exactly at the start time
    // fires on the first advance.
    L.current = {state, static_cast<double>(normalizedTime) * (clip ? clip->length : 0.f), true};
    L.next = {};
    L.inTransition = false;
    L.transitionElapsed = 0;
    L.transitionDuration = 0;
    // Root motion needs a new reference position, otherwise the jump between the two clips would
    // move the object.
    L.rootValid = false;
}

bool Animator::play(std::string_view state, int layer, float normalizedTime) {
    return play(stateNameHash(state), layer, normalizedTime);
}

bool Animator::play(int32_t hash, int layer, float normalizedTime) {
    if (!ensureController()) {
        log::error("Animator on " + object().path() + " has no controller to play a state on");
        return false;
    }
    // A restart still pending from a deactivation is carried out first; left for the next tick, it
    // would throw away the state played here.
    if (restartPending_) {
        resetLayers();
        restartPending_ = false;
    }
    int li = -1, si = -1;
    for (int i = 0; i < static_cast<int>(controller_->layers.size()); ++i) {
        // A negative layer searches all layers, and the first one that has the state is used.
        if (layer >= 0 && i != layer) continue;
        int s = controller_->layers[static_cast<size_t>(i)].findState(hash);
        if (s >= 0) {
            li = i;
            si = s;
            break;
        }
    }
    if (si < 0) {
        log::warning(format("Animator on {0}: no state with hash {1} in controller {2}", object().path(),
                            hash, controller_->name));
        return false;
    }
    LayerRun& L = layers_[static_cast<size_t>(li)];
    // NaN stands for no given start time: a state that is already playing outside a transition
    // carries on from where it is, while any other starts at 0. Passing a number always restarts
    // it.
    if (std::isnan(normalizedTime)) {
        if (L.current.state == si && !L.inTransition) {
            applyLayer(li);
            return true;
        }
        normalizedTime = 0;
    }
    enter(li, si, normalizedTime);
    // The pose is written now, so the object doesn't show the old state until the next tick.
    applyLayer(li);
    return true;
}

void Animator::setTrigger(int32_t hash) {
    if (!ensureController()) return;
    int i = controller_->findParameter(hash);
    if (i < 0) {
        log::warning(format("Animator on {0}: no parameter with hash {1}", object().path(), hash));
        return;
    }
    // The flag stays set until a transition that tests it starts, or until it is reset.
    triggers_[static_cast<size_t>(i)] = true;
}

void Animator::resetTrigger(int32_t hash) {
    if (!ensureController()) return;
    int i = controller_->findParameter(hash);
    if (i >= 0) triggers_[static_cast<size_t>(i)] = false;
}

void Animator::setBool(std::string_view name, bool v) { setFloat(name, v ? 1.f : 0.f); }
void Animator::setInt(std::string_view name, int v) { setFloat(name, static_cast<float>(v)); }
void Animator::setFloat(std::string_view name, float v) {
    if (!ensureController()) return;
    int i = controller_->findParameter(stateNameHash(name));
    if (i < 0) {
        log::warning("Animator on " + object().path() + ": no parameter " + std::string(name));
        return;
    }
    // All parameters are stored as floats, with integers rounded to the nearest: setting 2.6 on an
    // Int parameter stores 3.
    params_[static_cast<size_t>(i)] =
        controller_->parameters[static_cast<size_t>(i)].type == AnimatorParameterType::Int ? std::round(v)
                                                                                           : v;
}
bool Animator::getBool(std::string_view name) const { return getFloat(name) != 0; }
int Animator::getInt(std::string_view name) const { return static_cast<int>(getFloat(name)); }
float Animator::getFloat(std::string_view name) const {
    if (!controller_) return 0;
    int i = controller_->findParameter(stateNameHash(name));
    if (i < 0) return 0;
    // Triggers live in their own list and read as 1 while set.
    if (controller_->parameters[static_cast<size_t>(i)].type == AnimatorParameterType::Trigger)
        return triggers_[static_cast<size_t>(i)] ? 1.f : 0.f;
    return params_[static_cast<size_t>(i)];
}

AnimatorStateInfo Animator::stateInfo(int layer, const Playback& run) const {
    AnimatorStateInfo info;
    const auto& s = controller_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(run.state)];
    const AnimationClip* clip = clipOf(layer, run.state);
    float len = clip ? clip->length : 0;
    info.valid = true;
    info.shortNameHash = s.hash;
    info.name = s.name;
    info.speed = s.speed;
    info.loop = clip && clip->loop;
    // Not wrapped, so 2.5 means halfway through the third loop. A state without a clip, or with
    // one of zero length, reports 1 as if it had finished.
    info.normalizedTime = len > 0 ? static_cast<float>(run.time / len) : 1.f;
    // The length is the time the state takes at its own speed: a 2 s clip at speed 0.5 reports 4
    // s. The animator's overall speed is not counted.
    info.length = s.speed != 0 ? len / std::abs(s.speed) : len;
    return info;
}

AnimatorStateInfo Animator::currentStateInfo(int layer) const {
    if (!controller_ || layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
    const LayerRun& L = layers_[static_cast<size_t>(layer)];
    if (L.current.state < 0) return {};
    return stateInfo(layer, L.current);
}

AnimatorStateInfo Animator::nextStateInfo(int layer) const {
    if (!isInTransition(layer)) return {};
    return stateInfo(layer, layers_[static_cast<size_t>(layer)].next);
}

bool Animator::isInTransition(int layer) const {
    return controller_ && layer >= 0 && layer < static_cast<int>(layers_.size()) &&
           layers_[static_cast<size_t>(layer)].inTransition;
}

AnimatorClipInfo Animator::currentClipInfo(int layer) const {
    AnimatorClipInfo info;
    if (!controller_ || layer < 0 || layer >= static_cast<int>(layers_.size())) return info;
    const AnimationClip* clip = clipOf(layer, layers_[static_cast<size_t>(layer)].current.state);
    if (!clip) return info;
    info.valid = true;
    info.name = clip->name;
    info.length = clip->length;
    return info;
}

// The slot is an index into the controller's clip list. A null clip removes the override and
// brings the original back.
bool Animator::overrideClip(int slot, std::shared_ptr<AnimationClip> clip) {
    if (!controller_) return false;
    auto clips = controller_->clips();
    if (slot < 0 || slot >= static_cast<int>(clips.size())) return false;
    if (clip)
        overrides_[clips[static_cast<size_t>(slot)].get()] = std::move(clip);
    else
        overrides_.erase(clips[static_cast<size_t>(slot)].get());
    return true;
}

bool Animator::overrideClip(const std::string& originalName, std::shared_ptr<AnimationClip> clip) {
    if (!controller_) return false;
    auto clips = controller_->clips();
    // Names are compared with the original clips, so a slot is still found by the same name after
    // it has been overridden.
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i]->name == originalName) return overrideClip(static_cast<int>(i), std::move(clip));
    return false;
}

void Animator::advance(int layer, Playback& p, float dt) {
    if (p.state < 0) return;
    const AnimationClip* clip = clipOf(layer, p.state);
    const double prev = p.time;
    // Negative speed runs time backwards but stops at 0. There is no upper limit, since the loop
    // count is taken from the total time.
    p.time = std::max(0.0, p.time + static_cast<double>(dt) * stateSpeed(layer, p.state));
    const bool inclusive = p.inclusive;
    // Cleared before any event fires: a receiver that plays a state writes a new playback into
    // this same slot, and clearing afterwards would lose its start event.
    p.inclusive = false;
    // Events fire only when time moved forward or on the first advance, so backward playback fires
    // none on its way.
    if (clip && !clip->events().empty() && (p.time > prev || inclusive))
        fireEvents(*clip, prev, p.time, inclusive);
}

void Animator::fireEvents(const AnimationClip& clip, double t0, double t1, bool inclusive) {
    // Copied: a receiver may add events to the shared clip.
    const std::vector<AnimationEvent> events = clip.events();
    const double L = clip.length;
    const uint64_t serial = enterSerial_;
    // Stops once a receiver played another state or took the object out of play.
    auto stopped = [&] { return serial != enterSerial_ || !object().activeInHierarchy(); };
    // The window excludes its start and includes its end, so an event on the border of two ticks
    // fires once. Only the first advance of a state includes the start too.
    auto fires = [&](double at) { return (at > t0 || (inclusive && at >= t0)) && at <= t1; };
    if (L <= 0 || !clip.loop) {
        // Both ends are held to the clip length. Once playback is past the end they are equal, and
        // the last events don't fire again while the state stays there.
        const double a = L > 0 ? std::min(t0, L) : 0, b = L > 0 ? std::min(t1, L) : 0;
        if (a == b && !inclusive) return;
        for (auto& e : events) {
            double at = e.time;
            if ((at > a || (inclusive && at >= a)) && at <= b) {
                dispatch(e);
                if (stopped()) return;
            }
        }
        return;
    }
    // Each loop touched by the step is visited and the event times shifted to it. In a 1 s clip
    // going from 0.9 to 2.1, an event at 0.5 is tried at 0.5, 1.5 and 2.5 and fires once, at 1.5.
    const long k0 = static_cast<long>(std::floor(t0 / L)), k1 = static_cast<long>(std::floor(t1 / L));
    for (long k = k0; k <= k1; ++k)
        for (auto& e : events) {
            if (fires(k * L + e.time)) {
                dispatch(e);
                if (stopped()) return;
            }
        }
}

// Calls the event's operation on each enabled component that has one of that name, so one event
// can reach several receivers.
void Animator::dispatch(const AnimationEvent& e) {
    std::vector<Component*> comps = object().components();
    bool any = false;
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i];
        if (c->isMarkedDestroyed() || !c->enabled() || !c->typeInfo()) continue;
        const TypeInfo* ti = c->typeInfo();
        const OpInfo* op = ti->findOp(e.function);
        if (!op) continue;
        any = true;
        OpArg a;
        a.kind = op->arg;
        a.i = e.intParameter;
        a.f = e.floatParameter;
        a.s = e.stringParameter;
        // Events have no boolean field of their own; a nonzero int parameter counts as true.
        a.b = e.intParameter != 0;
        // A receiver taking the whole event gets every parameter at once.
        if (op->arg == ArgKind::Dynamic) a.dynamic = e;
        if (op->arg == ArgKind::Object && !e.objectParameter.empty())
            if (Transform* t = transform().find(e.objectParameter)) a.object = Ref<Object>(&t->object());
        // Counts the earlier components that match this type, so that the second of two alike gets
        // index 1 and invoke can tell it from the first.
        int index = 0;
        for (size_t j = 0; j < i; ++j)
            if (!comps[j]->isMarkedDestroyed() && comps[j]->typeInfo() && comps[j]->typeInfo()->isA(*ti))
                ++index;
        // An exception is logged and contained here, so the remaining receivers and the rest of
        // the frame still run.
        try {
            TypeRegistry::get().invoke(object(), ti->fullName, e.function, a, index);
        } catch (const std::exception& ex) {
            log::error(format("Exception in animation event {0} on {1}: {2}", e.function, object().path(),
                              ex.what()));
        } catch (...) {
            log::error(format("Exception in animation event {0} on {1}", e.function, object().path()));
        }
    }
    // Warned once per function name on this animator; a looping clip would otherwise log it on
    // every pass.
    if (!any && std::find(warned_.begin(), warned_.end(), e.function) == warned_.end()) {
        warned_.push_back(e.function);
        log::warning(format("Animation event {0} on {1} has no receiver", e.function, object().path()));
    }
}

// All conditions must hold, and the exit time as well if there is one. A transition with neither
// conditions nor an exit time is never taken.
bool Animator::conditionsHold(const StateTransition& t, const Playback& p, double prevTime) const {
    for (const auto& c : t.conditions) {
        const size_t i = static_cast<size_t>(c.parameter);
        const auto type = controller_->parameters[i].type;
        const float v = params_[i];
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::If:
                ok = type == AnimatorParameterType::Trigger ? triggers_[i] : v != 0;
                break;
            case ConditionMode::IfNot:
                ok = type == AnimatorParameterType::Trigger ? !triggers_[i] : v == 0;
                break;
            case ConditionMode::Greater:
                ok = v > c.threshold;
                break;
            case ConditionMode::Less:
                ok = v < c.threshold;
                break;
            case ConditionMode::Equals:
                ok = v == c.threshold;
                break;
            case ConditionMode::NotEqual:
                ok = v != c.threshold;
                break;
        }
        if (!ok) return false;
    }
    if (t.hasExitTime) {
        const AnimationClip* clip = nullptr;
        // The layer is found by comparing addresses, so the caller must pass a layer's own current
        // playback. With a copy no clip would be found and the exit time would be judged as if the
        // clip had ended.
        for (size_t l = 0; l < layers_.size(); ++l)
            if (&layers_[l].current == &p) clip = clipOf(static_cast<int>(l), p.state);
        const double len = clip ? clip->length : 0;
        const double norm = len > 0 ? p.time / len : 1.0, prev = len > 0 ? prevTime / len : 0.0;
        if (clip && clip->loop && t.exitTime < 1) {
            // Once per loop, when the exit point is passed.
            const double now = std::floor(norm - t.exitTime), before = std::floor(prev - t.exitTime);
            if (!(now >= 0 && (now > before || (prevTime == 0 && t.exitTime == 0)))) return false;
        } else if (norm < t.exitTime) {
            return false;
        }
    } else if (t.conditions.empty()) {
        return false;
    }
    return true;
}

void Animator::startTransition(int layer, const StateTransition& t) {
    // The triggers this transition tested are used up, so one call to setTrigger doesn't start a
    // second transition that waits for the same trigger.
    for (const auto& c : t.conditions)
        if (controller_->parameters[static_cast<size_t>(c.parameter)].type == AnimatorParameterType::Trigger)
            triggers_[static_cast<size_t>(c.parameter)] = false;
    LayerRun& L = layers_[static_cast<size_t>(layer)];
    // Without a duration there is nothing to fade, so the layer switches at once.
    if (t.duration <= 0) {
        enter(layer, t.destination, t.offset);
        return;
    }
    const AnimationClip* clip = clipOf(layer, t.destination);
    // The destination gets its own playback and runs beside the current state until the fade ends.
    // Its offset is a fraction of the clip, here turned into seconds.
    L.next = {t.destination, static_cast<double>(t.offset) * (clip ? clip->length : 0.f), true};
    L.inTransition = true;
    L.transitionElapsed = 0;
    L.transitionDuration = t.duration;
}

void Animator::tick(float dt) {
    if (!ensureController()) return;
    // Carries out the restart noted in onDisable, before time advances, so that the default state
    // starts from its beginning.
    if (restartPending_) {
        resetLayers();
        restartPending_ = false;
    }
    const float d = dt * speed;
    for (size_t i = 0; i < layers_.size(); ++i) {
        const int li = static_cast<int>(i);
        LayerRun& L = layers_[i];
        const double prevCur = L.current.time;
        // Remembered because a receiver called during advance may play another state and end the
        // fade. In that case the else branch below looks for transitions from the new state.
        const bool wasInTransition = L.inTransition;
        advance(li, L.current, d);
        if (L.inTransition) advance(li, L.next, d);
        // An event may have switched the object or this animator off; the pose must then be left
        // alone.
        if (!object().activeInHierarchy() || !enabled()) return;
        if (wasInTransition && L.inTransition) {
            L.transitionElapsed += d;
            if (L.transitionElapsed >= L.transitionDuration) {
                // The destination keeps the time it reached during the fade, so its motion goes on
                // without a jump.
                L.current = L.next;
                L.next = {};
                L.inTransition = false;
            }
        } else if (!L.inTransition) {
            const AnimatorLayer& layer = controller_->layers[i];
            bool started = false;
            // Transitions from any state are tried before the current state's own, and in each
            // list the first that holds wins. None are tried during a fade, so a fade isn't
            // interrupted by another transition.
            for (const auto& t : layer.anyState) {
                if (t.destination == L.current.state && !t.canTransitionToSelf) continue;
                if (conditionsHold(t, L.current, prevCur)) {
                    startTransition(li, t);
                    started = true;
                    break;
                }
            }
            if (!started && L.current.state >= 0)
                for (const auto& t : layer.states[static_cast<size_t>(L.current.state)].transitions)
                    if (conditionsHold(t, L.current, prevCur)) {
                        startTransition(li, t);
                        break;
                    }
        }
        applyLayer(li);
    }
}

// Writes the pose for the current times without advancing them or firing events.
void Animator::applyPose() {
    for (size_t i = 0; i < layers_.size(); ++i) applyLayer(static_cast<int>(i));
}

// Resolves a clip's tracks to targets once and keeps the result, so paths and properties aren't
// looked up each frame.
const std::vector<Animator::Bound>& Animator::bindings(const AnimationClip* clip) {
    auto it = bound_.find(clip);
    if (it != bound_.end()) return it->second;
    std::vector<Bound> out;
    out.reserve(clip->tracks.size());
    for (const auto& tr : clip->tracks) {
        Bound b;
        Transform* t = tr.path.empty() ? &transform() : transform().find(tr.path);
        if (!t) {
            log::warning(
                format("Clip {0} on {1}: no child at path {2}", clip->name, object().path(), tr.path));
            // A track without a target still gets an entry, with no channel set, because
            // applyLayer pairs bindings and tracks by index.
            out.push_back(b);
            continue;
        }
        b.transform = Ref<Transform>(t);
        b.object = Ref<Object>(&t->object());
        std::string_view prop = tr.property;
        // Splits off a component suffix: "localPosition.y" gives the base "localPosition" and axis
        // 1. Without a suffix the axis is 0 and the track writes from x onwards.
        std::string_view base = prop.substr(0, prop.find('.'));
        std::string_view suffix =
            prop.size() > base.size() ? prop.substr(base.size() + 1) : std::string_view();
        int axis = suffix == "y" ? 1 : suffix == "z" ? 2 : 0;
        if (base == "localPosition" || base == "localEulerAngles" || base == "localScale") {
            b.channel = base == "localPosition" ? Channel::Position
                        : base == "localScale"  ? Channel::Scale
                                                : Channel::Euler;
            b.axis = axis;
        } else if (prop == "localRotation") {
            b.channel = Channel::Rotation;
        } else if (prop == "active") {
            b.channel = Channel::Active;
        } else if (tr.isText) {
            b.textSetter = bindAnimatableText(t->object(), prop);
            // An empty setter means that nothing is registered for the property or the binder
            // turned this object down. The track then has no effect and is reported below.
            b.channel = b.textSetter ? Channel::Text : Channel::None;
        } else {
            b.floatSetter = bindAnimatableFloat(t->object(), prop);
            b.channel = b.floatSetter ? Channel::Float : Channel::None;
        }
        if (b.channel == Channel::None)
            log::warning(format("Clip {0} on {1}: property {2} cannot be animated here", clip->name,
                                object().path(), tr.property));
        out.push_back(std::move(b));
    }
    return bound_.emplace(clip, std::move(out)).first->second;
}

namespace {
void writeVec(Transform& t, int kind, int axis, const float* v, int dims) {
    // Starts from the current vector so that components the track doesn't cover keep their value:
    // a one-number track on axis 1 changes y alone.
    Vec3 x = kind == 0 ? t.localPosition() : kind == 1 ? t.localEulerAngles() : t.localScale();
    for (int d = 0; d < dims && axis + d < 3; ++d) x[axis + d] = v[d];
    if (kind == 0)
        t.setLocalPosition(x);
    else if (kind == 1)
        t.setLocalEulerAngles(x);
    else
        t.setLocalScale(x);
}
}  // namespace

void Animator::applyLayer(int layer) {
    if (!controller_ || layer < 0 || layer >= static_cast<int>(layers_.size())) return;
    const LayerRun& L = layers_[static_cast<size_t>(layer)];
    const AnimationClip* cur = clipOf(layer, L.current.state);
    const AnimationClip* nxt = L.inTransition ? clipOf(layer, L.next.state) : nullptr;
    // Share of the next state in the blend: 0 at the start of a fade, 1 at its end, and 0 outside
    // one.
    const float w = L.inTransition && L.transitionDuration > 0
                        ? std::clamp(L.transitionElapsed / L.transitionDuration, 0.f, 1.f)
                        : 0.f;
    LayerRun& LR = layers_[static_cast<size_t>(layer)];
    float rootNow[3] = {0, 0, 0};
    bool rootMask[3] = {false, false, false};
    const AnimationTrack* rootTrack = nullptr;
    auto write = [&](const Bound& b, const AnimationTrack& tr, const float* v, const std::string* text,
                     const AnimationClip& clip) {
        // With root motion on, the root position track isn't written to its target. Its value is
        // noted per axis and turned into a movement of the animator's object at the end.
        if (applyRootMotion && b.channel == Channel::Position && tr.path == clip.rootMotionPath) {
            for (int d = 0; d < tr.dims && b.axis + d < 3; ++d) {
                rootNow[b.axis + d] = v[d];
                rootMask[b.axis + d] = true;
            }
            rootTrack = &tr;
            return;
        }
        switch (b.channel) {
            case Channel::Position:
            case Channel::Euler:
            case Channel::Scale:
                if (Transform* t = b.transform.get())
                    writeVec(*t,
                             b.channel == Channel::Position ? 0
                             : b.channel == Channel::Euler  ? 1
                                                            : 2,
                             b.axis, v, tr.dims);
                break;
            case Channel::Rotation:
                if (Transform* t = b.transform.get())
                    t->setLocalRotation(glm::normalize(Quat(v[3], v[0], v[1], v[2])));
                break;
            case Channel::Active:
                if (Object* o = b.object.get())
                    if (o->activeSelf() != (v[0] > 0.5f)) o->setActive(v[0] > 0.5f);
                break;
            case Channel::Float:
                b.floatSetter(v, tr.dims);
                break;
            case Channel::Text:
                if (text) b.textSetter(*text);
                break;
            case Channel::None:
                break;
        }
    };
    if (cur) {
        const double tc = clipTime(cur, L.current.time);
        const double tn = nxt ? clipTime(nxt, L.next.time) : 0;
        const auto& bc = bindings(cur);
        for (size_t k = 0; k < cur->tracks.size(); ++k) {
            const AnimationTrack& tr = cur->tracks[k];
            float v[4] = {0, 0, 0, 0};
            tr.evaluate(static_cast<float>(tc), v);
            const std::string* text = tr.isText ? tr.evaluateText(static_cast<float>(tc)) : nullptr;
            if (nxt) {
                // Tracks of the two clips pair up by path and property. A track found only in the
                // current clip is written at full strength throughout the fade.
                for (const auto& other : nxt->tracks)
                    if (other.path == tr.path && other.property == tr.property) {
                        float u[4] = {0, 0, 0, 0};
                        other.evaluate(static_cast<float>(tn), u);
                        // Quaternions blend along the shorter way.
                        if (tr.property == "localRotation" &&
                            v[0] * u[0] + v[1] * u[1] + v[2] * u[2] + v[3] * u[3] < 0)
                            for (float& x : u) x = -x;
                        // At weight 0.25, values 2 and 6 blend to 3. Text can't be blended, so it
                        // changes over at the halfway point.
                        for (int d = 0; d < 4; ++d) v[d] += (u[d] - v[d]) * w;
                        if (tr.isText && w >= 0.5f) text = other.evaluateText(static_cast<float>(tn));
                        break;
                    }
            }
            write(bc[k], tr, v, text, *cur);
        }
    }
    if (nxt) {
        const double tn = clipTime(nxt, L.next.time);
        const auto& bn = bindings(nxt);
        for (size_t k = 0; k < nxt->tracks.size(); ++k) {
            const AnimationTrack& tr = nxt->tracks[k];
            // Tracks present in both clips were already blended and written above. Those only in
            // the next clip are applied in full from the start of the fade.
            bool shared = false;
            if (cur)
                for (const auto& other : cur->tracks)
                    shared = shared || (other.path == tr.path && other.property == tr.property);
            if (shared) continue;
            float v[4] = {0, 0, 0, 0};
            tr.evaluate(static_cast<float>(tn), v);
            write(bn[k], tr, v, tr.isText ? tr.evaluateText(static_cast<float>(tn)) : nullptr, *nxt);
        }
    }
    if (!rootTrack) return;
    const double clipT = clipTime(cur, L.current.time);
    // The first pose in a state only records a reference position; movement starts with the
    // following one, as the difference between the two.
    if (LR.rootValid && LR.rootState == L.current.state) {
        float delta[3];
        for (int d = 0; d < 3; ++d) delta[d] = rootNow[d] - LR.rootLast[d];
        // A loop wrap adds the whole loop's travel instead of jumping back.
        if (cur && cur->loop && clipT < LR.rootClipTime && rootTrack->keys.size() > 1) {
            // Take a loop that travels from 0 to 4, last sampled at 3.8 and now at 0.2: the
            // difference is -3.6, and adding the loop's 4 gives a step of 0.4.
            float a[4] = {0, 0, 0, 0}, z[4] = {0, 0, 0, 0};
            rootTrack->evaluate(cur->length, a);
            rootTrack->evaluate(0, z);
            // "localPosition" has 13 characters, so a longer name ends in an axis letter, and its
            // distance from 'x' is the axis index.
            int axis = rootTrack->property.size() > 14 ? (rootTrack->property.back() - 'x') : 0;
            for (int d = 0; d < rootTrack->dims && axis + d < 3; ++d) delta[axis + d] += a[d] - z[d];
        }
        // The step is added to the present position, so movement from other sources is kept, and
        // axes the track doesn't cover stay untouched.
        Vec3 p = transform().localPosition();
        for (int d = 0; d < 3; ++d)
            if (rootMask[d]) p[d] += delta[d];
        transform().setLocalPosition(p);
    }
    // The reference is stored together with its state. When a fade ends in a different state the
    // comparison above fails, and a new reference is taken without moving the object.
    LR.rootValid = true;
    LR.rootState = L.current.state;
    LR.rootClipTime = clipT;
    for (int d = 0; d < 3; ++d) LR.rootLast[d] = rootNow[d];
}

}  // namespace engine
