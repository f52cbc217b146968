/*
 * Plays particle effects in two ways. ParticleEffectPlayer keeps one system, built on first use if
 * none is set, and moves it to each new place. ParticleEffectsHelper keeps a queue of up to
 * MAX_COUNT copies: take() removes one from the front, and it rejoins at the back when update()
 * finds its system dead or when a fixed wait ends, depending on the overload that played it. The
 * pool is not refilled, so a request that finds the queue empty is dropped.
 */
#include "gamekit/kit/ParticlePlayers.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/TextFormat.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/scene/Instantiate.hpp"

using namespace engine;

void ParticleEffectPlayer::start() {
    if (!_particleSystemTF && _particleSystem) _particleSystemTF = &_particleSystem->transform();
}

// The system is built once and kept, so a second call moves and replays the same one. If it has
// been destroyed, the next call builds another from the template.
void ParticleEffectPlayer::PlayParticleEffect(Transform* at) {
    if (!at) {
        log::error(format("ParticleEffectPlayer on \"{0}\": no transform to play at", object().path()));
        return;
    }
    if (!_particleSystem) {
        if (_particleEffectTemplate.reference.empty()) {
            log::error(format("ParticleEffectPlayer on \"{0}\": _particleEffectTemplate is not set",
                              object().path()));
            return;
        }
        Ref<Object> o =
            instantiate(_particleEffectTemplate.reference, at->position(), Quat(1.f, 0.f, 0.f, 0.f));
        ParticleSystem* ps = o ? o->getComponentInChildren<ParticleSystem>() : nullptr;
        if (!ps) {
            log::error(format(
                "ParticleEffectPlayer on \"{0}\": _particleEffectTemplate \"{1}\" has no particle system",
                object().path(), _particleEffectTemplate.reference));
            // Without this, each further call would leave one more useless copy in the scene.
            if (o) destroy(o.get());
            return;
        }
        _particleSystem = ps;
        _particleSystemTF = &ps->transform();
    }
    // A _particleSystemTF set beforehand is kept, so the transform moved may be another than the
    // system's own.
    if (!_particleSystemTF) _particleSystemTF = &_particleSystem->transform();
    _particleSystemTF->setPosition(at->position());
    _particleSystem->play();
}

void ParticleEffectsHelper::start() { Prewarm(); }

void ParticleEffectsHelper::Prewarm() {
    if (_prewarmed) return;
    // Set before the checks below, so a missing template is reported once and not tried again.
    _prewarmed = true;
    Object* parent = Object::create("Particles Parent", &transform());
    parent->transform().setPosition({0, 0, 0});
    _parentTransform = &parent->transform();
    if (tapParticle.reference.empty()) {
        log::error(format("ParticleEffectsHelper on \"{0}\": tapParticle is not set", object().path()));
        return;
    }
    auto data = TemplateLibrary::get().find(tapParticle.reference);
    if (!data) {
        log::error(format("ParticleEffectsHelper on \"{0}\": tapParticle \"{1}\" was not found",
                          object().path(), tapParticle.reference));
        return;
    }
    for (int i = 0; i < MAX_COUNT; ++i) {
        Ref<Object> copy = instantiate(tapParticle.reference, Vec3{0, 0, 0}, Quat(1.f, 0.f, 0.f, 0.f),
                                       _parentTransform.get());
        if (!copy) break;
        copy->setActive(false);
        _particles.push_back(copy);
    }
}

// The copy leaves the queue here, so the caller must see that it gets back to _particles, directly
// or through _playing, or the pool shrinks for good.
Object* ParticleEffectsHelper::take(Vec3 position) {
    while (!_particles.empty()) {
        Ref<Object> o = _particles.front();
        _particles.pop_front();
        if (!o) continue;  // destroyed from outside: skipped
        o->transform().setPosition(position);
        o->setActive(true);
        return o.get();
    }
    return nullptr;  // every copy is out: the request is dropped
}

// Hands the copy to _playing; update() requeues it once its system is no longer alive.
void ParticleEffectsHelper::PlayParticleOnMultipleLocations(Transform* at) {
    if (!at) return;
    Object* o = take(at->position());
    if (!o) return;
    ParticleSystem* ps = o->getComponent<ParticleSystem>();
    if (!ps) {
        // Without a system nothing would ever hand it back and the pool would drain.
        o->setActive(false);
        _particles.emplace_back(o);
        return;
    }
    ps->play();
    _playing.emplace_back(o);
}

// Requeues the copy by time, PositionReturnSeconds after the call, whether or not its effect has
// ended. With 50 copies and 3 s, a 51st call within three seconds of the first finds the queue
// empty.
void ParticleEffectsHelper::PlayParticleOnMultipleLocations(Vec3 position) {
    Object* o = take(position);
    if (!o) return;
    ParticleSystem* ps = o->getComponent<ParticleSystem>();
    if (!ps) {
        o->setActive(false);
        _particles.emplace_back(o);
        return;
    }
    ps->play();
    Ref<ParticleEffectsHelper> self(this);
    Ref<Object> copy(o);
    invoke(
        [self, copy] {
            if (!self || !copy) return;
            self->_particles.push_back(copy);
            copy->setActive(false);
        },
        PositionReturnSeconds, true);
}

// Erasing moves the next entry to i, so i advances only past a live system. A copy destroyed
// meanwhile is dropped without being requeued.
void ParticleEffectsHelper::update() {
    for (size_t i = 0; i < _playing.size();) {
        Ref<Object> o = _playing[i];
        ParticleSystem* ps = o ? o->getComponent<ParticleSystem>() : nullptr;
        if (ps && ps->isAlive()) {
            ++i;
            continue;
        }
        _playing.erase(_playing.begin() + static_cast<std::ptrdiff_t>(i));
        if (o) _particles.push_back(o);  // back at the end of the queue, still active
    }
}

ENGINE_COMPONENT(ParticleEffectPlayer, "ParticleEffectPlayer") {
    t.field("_particleEffectTemplate", &ParticleEffectPlayer::_particleEffectTemplate);
    t.field("_particleSystem", &ParticleEffectPlayer::_particleSystem);
    t.field("_particleSystemTF", &ParticleEffectPlayer::_particleSystemTF);
    t.opFn("PlayParticleEffect", ArgKind::Object, [](ParticleEffectPlayer& p, const OpArg& a) {
        p.PlayParticleEffect(a.object ? &a.object->transform() : nullptr);
    });
}

ENGINE_COMPONENT(ParticleEffectsHelper, "ParticleEffectsHelper") {
    t.field("tapParticle", &ParticleEffectsHelper::tapParticle);
    // The lambda selects the Transform overload. An operation without an object does nothing here,
    // whereas ParticleEffectPlayer logs an error.
    t.opFn("PlayParticleOnMultipleLocations", ArgKind::Object, [](ParticleEffectsHelper& p, const OpArg& a) {
        if (a.object) p.PlayParticleOnMultipleLocations(&a.object->transform());
    });
}
