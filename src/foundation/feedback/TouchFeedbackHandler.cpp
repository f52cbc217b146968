/*
 * Turns the first touch into a pooled burst and a trailing particle effect. start builds the pool,
 * whose hooks create, activate and deactivate bursts; update takes one per new touch, and the take
 * hook itself schedules the return, so no other code has to give it back. Scene loads feed a
 * separate path that waits, picks the new main camera and moves the particle layers over to it.
 * Both paths meet in _cam, without which update does nothing.
 */
#include "foundation/feedback/TouchFeedbackHandler.hpp"

#include <algorithm>

#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/scene/Instantiate.hpp"
#include "foundation/Extensions.hpp"
#include "foundation/SceneTransitionEventHandler.hpp"

namespace Plovik::Modules::TouchFeedback::Scripts {

using engine::Object;
using engine::Ref;

namespace {
// World z at which bursts and trail are placed.
constexpr float kEffectDepth = 2.f;
}

void TouchFeedbackHandler::start() {
    // Worked out once, so templates assigned after start do not switch tap effects on.
    noTemplates_ = std::none_of(_tapEffectGO.begin(), _tapEffectGO.end(), [](auto& r) { return bool(r); });
    if (noTemplates_)
        engine::log::error("TouchFeedbackHandler: _tapEffectGO holds no effect template; no tap effects");
    engine::ObjectPool<Ref<Object>>::Hooks hooks;
    hooks.create = [this] { return Ref<Object>(CreateTapEffect()); };
    hooks.onTake = [this](Ref<Object>& o) { GetTapEffect(o.get()); };
    hooks.onReturn = [this](Ref<Object>& o) { ReleaseTapEffect(o.get()); };
    hooks.onDiscard = [this](Ref<Object>& o) { DestroyTapEffect(o.get()); };
    pool_ = std::make_unique<engine::ObjectPool<Ref<Object>>>(std::move(hooks), 10, 10000);
    // Keeps the trail silent until a touch begins.
    PlayParticleEffect(false);
    // Assigns the whole mask, so this first camera renders nothing but the particle layers.
    // UpdateCamera instead adds those layers to what a camera already shows.
    if (engine::Camera* cam = _cam.get()) cam->cullingMask = _particleLayers.value;
}

Object* TouchFeedbackHandler::CreateTapEffect() {
    // Empty slots are dropped first so that the random pick falls only on usable templates.
    std::vector<Object*> templates;
    for (auto& t : _tapEffectGO)
        if (Object* o = t.get()) templates.push_back(o);
    if (templates.empty()) return nullptr;
    Object* original =
        templates[static_cast<size_t>(engine::Random::range(0, static_cast<int>(templates.size())))];
    Ref<Object> copy = engine::instantiate(*original, &transform());
    // Counts copies made, not bursts shown: reusing a pooled one leaves it unchanged.
    ++created_;
    return copy.get();
}

void TouchFeedbackHandler::GetTapEffect(Object* obj) {
    if (!obj) return;
    obj->setActive(true);
    // Each take starts its own timer, so overlapping bursts return independently, _releaseTime
    // seconds after they appeared.
    ReleaseTapEffectGO(obj, _releaseTime);
}

void TouchFeedbackHandler::ReleaseTapEffect(Object* obj) {
    if (obj) obj->setActive(false);
}

void TouchFeedbackHandler::DestroyTapEffect(Object*) {}

void TouchFeedbackHandler::ReleaseTapEffectGO(Object* obj, float delay) {
    // A handle instead of the raw pointer, because the object may be destroyed before the delay is
    // over; the callback then skips it.
    Ref<Object> ref(obj);
    invoke(
        [this, ref] {
            if (ref && pool_) pool_->giveBack(ref);
        },
        delay);
}

void TouchFeedbackHandler::EnableTouchParticles(bool status) {
    if (engine::Camera* cam = _cam.get()) cam->object().setActive(status);
}

void TouchFeedbackHandler::PlayParticleEffect(bool play) {
    for (auto& ps : _dragParticleSystems) {
        if (engine::ParticleSystem* p = ps.get()) {
            if (play)
                p->play();
            else
                p->stop();
        }
    }
}

void TouchFeedbackHandler::update() {
    engine::Camera* cam = _cam.get();
    // Returning here also freezes the trail where it is once no finger is down.
    if (!_enableTouchEffect || engine::Input::touchCount() == 0 || !cam) return;
    engine::Touch touch = engine::Input::getTouch(0);
    engine::Vec3 p = cam->screenToWorldPoint({touch.position.x, touch.position.y, 0.f});
    // Only x and y come from the camera; the z it returns is replaced by the fixed depth.
    engine::Vec3 target(p.x, p.y, kEffectDepth);
    Object* trail = _dragEffectTransform.get();
    switch (touch.phase) {
        case engine::TouchPhase::Began:
            // Jumps to the finger before the particles start, so that no streak is drawn from
            // where the last touch ended.
            if (trail) trail->transform().setPosition(target);
            if (!noTemplates_ && pool_) {
                Ref<Object> effect = pool_->take();
                // The handle is empty if creation found no template, hence the check.
                if (Object* e = effect.get()) e->transform().setPosition(target);
            }
            PlayParticleEffect(true);
            break;
        // A cancelled touch (a system gesture took it) ends the trail like a lifted finger.
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Canceled:
            PlayParticleEffect(false);
            break;
        default:
            break;
    }
    if (trail) {
        engine::Vec3 old = trail->transform().position();
        // _followDelay is the share of the remaining distance covered per update, not a time. At
        // 0.1, a trail at 0 with its target at 10 moves to 1, then 1.9, then 2.71. A value of 1
        // lands at once and 0 never moves; the clamp rules out overshooting. The pace therefore
        // depends on the frame rate.
        trail->transform().setPosition(old + (target - old) * std::clamp(_followDelay, 0.f, 1.f));
    }
}

void TouchFeedbackHandler::onEnable() {
    // The handle is kept so that onDisable can remove exactly this listener; loads that happen
    // while disabled are not seen.
    loadedHandle_ = engine::World::get().sceneLoaded.add(
        engine::AnyRef(this), [this](engine::Scene*, engine::LoadSceneMode) { onSceneLoaded(); });
}

void TouchFeedbackHandler::onDisable() {
    if (loadedHandle_) engine::World::get().sceneLoaded.remove(loadedHandle_);
    // Zero stands for no registration, so a second disable removes nothing.
    loadedHandle_ = 0;
}

void TouchFeedbackHandler::onSceneLoaded() {
    // Captured by value, so each load measures its own second.
    const float loadTime = engine::Time::time();
    Library::Extensions::ComponentExtensions::WaitUntilAndInvoke(
        this,
        [loadTime] {
            // Both conditions must hold: a reveal finished 0.4 s after the load still waits until
            // 1 s, while one finished at 1.7 s hands over then.
            return SceneTransitionEventHandler::IsLoadAnimationComplete &&
                   engine::Time::time() - loadTime >= 1.f;
        },
        [this] {
            // Must be set before the call, since UpdateCamera looks up the main camera only when
            // _cam is empty.
            _cam = engine::Camera::main();
            UpdateCamera();
        });
}

void TouchFeedbackHandler::UpdateCamera() {
    // Clears the layers everywhere before setting them on one camera; the other order would wipe
    // them from the chosen one as well. With layer bits 0100, a mask of 0111 becomes 0011, and the
    // chosen camera gets back 0111.
    for (engine::Camera* c : engine::Camera::all()) c->cullingMask &= ~_particleLayers.value;
    if (!_cam) _cam = engine::Camera::main();
    if (engine::Camera* cam = _cam.get()) cam->cullingMask |= _particleLayers.value;
}

}  // namespace Plovik::Modules::TouchFeedback::Scripts

using Plovik::Modules::TouchFeedback::Scripts::TouchFeedbackHandler;
ENGINE_COMPONENT(TouchFeedbackHandler, "Plovik.Modules.TouchFeedback.Scripts.TouchFeedbackHandler") {
    t.field("_tapEffectGO", &TouchFeedbackHandler::_tapEffectGO);
    t.field("_releaseTime", &TouchFeedbackHandler::_releaseTime);
    t.field("_dragEffectTransform", &TouchFeedbackHandler::_dragEffectTransform);
    t.field("_dragParticleSystems", &TouchFeedbackHandler::_dragParticleSystems);
    t.field("_followDelay", &TouchFeedbackHandler::_followDelay);
    t.field("_cam", &TouchFeedbackHandler::_cam);
    t.field("_particleLayers", &TouchFeedbackHandler::_particleLayers);
    t.field("_enableTouchEffect", &TouchFeedbackHandler::_enableTouchEffect);
    t.op("SetTouchEffectStatus", &TouchFeedbackHandler::SetTouchEffectStatus);
    t.op("EnableTouchParticles", &TouchFeedbackHandler::EnableTouchParticles);
    t.op("PlayParticleEffect", &TouchFeedbackHandler::PlayParticleEffect);
    t.op("UpdateCamera", &TouchFeedbackHandler::UpdateCamera);
}
