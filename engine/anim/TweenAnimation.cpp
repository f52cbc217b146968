/*
 * Turns the authored fields of a component into one tween and forwards playback commands to it.
 * The fields and commands are exposed by name; createTween picks a builder by kind, either a
 * built-in transform tween or an entry of a shared factory table, applies the common settings and
 * keeps a handle. Commands act on that handle while it is active, but play builds a new tween when
 * there is none and restart builds one each time. The ById functions run these commands over the
 * matching components in the world. A factory has to be registered before a component of its kind
 * builds its tween.
 */
#include "engine/anim/TweenAnimation.hpp"

#include <map>

#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"

namespace engine {

namespace {
// A function-local static is constructed on first use, so registerKind also works from the static
// initialisers of other modules, whatever order they run in.
std::map<TweenKind, TweenAnimation::KindFactory>& factories() {
    static std::map<TweenKind, TweenAnimation::KindFactory> m;
    return m;
}
// The flag exists to run the registration during static initialisation. The numbers must follow
// the declaration order of the enums: Fade is the eighth TweenKind and so 7.
[[maybe_unused]] const bool g_enums = [] {
    registerEnum<TweenKind>({{"Move", 0},
                             {"LocalMove", 1},
                             {"AnchoredMove", 2},
                             {"Scale", 3},
                             {"Rotate", 4},
                             {"LocalRotate", 5},
                             {"Color", 6},
                             {"Fade", 7},
                             {"Fill", 8}});
    registerEnum<LoopType>({{"Restart", 0}, {"Yoyo", 1}, {"Incremental", 2}});
    return true;
}();
}  // namespace

ENGINE_COMPONENT(TweenAnimation, "TweenAnimation") {
    t.field("kind", &TweenAnimation::kind);
    t.field("target", &TweenAnimation::target);
    t.field("endValueV3", &TweenAnimation::endValueV3);
    t.field("endValueFloat", &TweenAnimation::endValueFloat);
    t.field("endValueColor", &TweenAnimation::endValueColor);
    t.field("relative", &TweenAnimation::relative);
    t.field("isFrom", &TweenAnimation::isFrom);
    t.field("duration", &TweenAnimation::duration);
    t.field("delay", &TweenAnimation::delay);
    t.field("ease", &TweenAnimation::ease);
    t.field("loops", &TweenAnimation::loops);
    t.field("loopType", &TweenAnimation::loopType);
    t.field("id", &TweenAnimation::id);
    t.field("autoPlay", &TweenAnimation::autoPlay);
    t.field("autoKill", &TweenAnimation::autoKill);
    t.field("realTime", &TweenAnimation::realTime);
    t.op("Play", &TweenAnimation::play);
    t.op("Pause", &TweenAnimation::pause);
    t.op("Restart", &TweenAnimation::restart);
    t.op("Rewind", &TweenAnimation::rewind);
    t.op("Complete", &TweenAnimation::complete);
    t.op("Kill", &TweenAnimation::kill);
    t.op("Rebuild", &TweenAnimation::rebuild);
    // Bound to the void member wrappers, because playById and restartById are static and return a
    // count.
    t.op("PlayById", &TweenAnimation::playByIdOp);
    t.op("RestartById", &TweenAnimation::restartByIdOp);
}

void TweenAnimation::registerKind(TweenKind k, KindFactory f) {
    // An empty function removes the kind, so the table holds no empty entries and createTween can
    // call what it finds.
    if (f)
        factories()[k] = std::move(f);
    else
        factories().erase(k);
}

Object* TweenAnimation::targetObject() const {
    // The path is resolved from this component's own transform. A path that leads nowhere gives
    // null, which the caller must handle.
    if (target.empty()) return &object();
    Transform* t = transform().find(target);
    return t ? &t->object() : nullptr;
}

void TweenAnimation::createTween() {
    // The former tween is killed first, so the component does not drive two at once. created_ is
    // set before the target lookup, so a failed attempt counts too and start() does not repeat it.
    tween_.kill();
    tween_ = {};
    created_ = true;
    Object* o = targetObject();
    if (!o) {
        log::error(format("TweenAnimation on {0}: no target at {1}", object().path(), target));
        return;
    }
    Transform& tr = o->transform();
    Tween* t = nullptr;
    switch (kind) {
        case TweenKind::Move:
            t = &tween::move(tr, endValueV3, duration);
            break;
        case TweenKind::LocalMove:
            t = &tween::localMove(tr, endValueV3, duration);
            break;
        case TweenKind::Scale:
            t = &tween::scale(tr, endValueV3, duration);
            break;
        case TweenKind::Rotate:
            // This mode interpolates Euler angles, so going from 0 to 720 on an axis makes two
            // full turns.
            t = &tween::rotate(tr, endValueV3, duration, RotateMode::FastBeyond360);
            break;
        case TweenKind::LocalRotate:
            t = &tween::localRotate(tr, endValueV3, duration, RotateMode::FastBeyond360);
            break;
        default: {
            auto it = factories().find(kind);
            // A factory may return null; that ends in the same error as a kind with no factory.
            if (it != factories().end()) t = it->second(*this, *o);
            if (!t) {
                log::error(format("TweenAnimation on {0}: this kind of tween is not available for {1}",
                                  object().path(), o->path()));
                return;
            }
        }
    }
    // Applied after the switch, so tweens made by a factory get the same settings as the built-in
    // ones.
    t->setEase(ease)
        .setDelay(delay)
        .setLoops(loops, loopType)
        .setRelative(relative)
        .setAutoKill(autoKill)
        .setRealTime(realTime);
    if (!id.empty()) t->setId(id);
    if (isFrom) t->from(relative);
    // The callback holds a Ref and resolves it on completion, so nothing is raised if the
    // component is gone by then.
    Ref<TweenAnimation> self(this);
    t->onComplete([self] {
        if (TweenAnimation* a = self.get()) a->onComplete.raise();
    });
    tween_ = TweenHandle(*t);
    if (!autoPlay) t->pause();
    // Raised last, when the handle is stored and any pause applied, so listeners see the tween in
    // its final state.
    onTweenCreated.raise();
}

void TweenAnimation::start() {
    // play() or restart() may have built the tween already; building again would discard it.
    if (!created_) createTween();
}

// The manager owns the tween, so without this it could outlive the component.
void TweenAnimation::onDestroy() { tween_.kill(); }

void TweenAnimation::play() {
    // Without an active tween one is built. autoPlay is forced on meanwhile so that createTween
    // does not pause it, then put back because it is an authored field.
    if (!tween_.isActive()) {
        bool wasAuto = autoPlay;
        autoPlay = true;
        createTween();
        autoPlay = wasAuto;
        return;
    }
    tween_->play();
}

void TweenAnimation::pause() {
    if (tween_.isActive()) tween_->pause();
}

void TweenAnimation::restart() {
    bool wasAuto = autoPlay;
    autoPlay = true;
    // Back at the start first, so the new tween reads the original start value.
    if (tween_.isActive() && tween_->hasStarted()) tween_->rewind();
    createTween();
    autoPlay = wasAuto;
}

void TweenAnimation::rewind() {
    if (tween_.isActive()) tween_->rewind();
}

void TweenAnimation::complete() {
    if (tween_.isActive()) tween_->complete();
}

void TweenAnimation::kill() {
    tween_.kill();
    // created_ keeps its value: start() does not rebuild a tween that was built and then killed,
    // while play() and restart() do.
    tween_ = {};
}

namespace {
// Returns the number of components with that id, including those on which f had no effect, such as
// a rewind without an active tween.
template <class F>
int forId(const std::string& id, F f) {
    int n = 0;
    for (TweenAnimation* a : World::get().findAll<TweenAnimation>(true))
        if (a->id == id) {
            f(*a);
            ++n;
        }
    return n;
}
}  // namespace

int TweenAnimation::playById(const std::string& id) {
    return forId(id, [](TweenAnimation& a) { a.play(); });
}
int TweenAnimation::restartById(const std::string& id) {
    return forId(id, [](TweenAnimation& a) { a.restart(); });
}
int TweenAnimation::rewindById(const std::string& id) {
    return forId(id, [](TweenAnimation& a) { a.rewind(); });
}

}  // namespace engine
