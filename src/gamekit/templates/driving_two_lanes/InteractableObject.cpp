/*
 * Lets an object on the road react to the vehicle. Init has to be called first: it hands over the
 * vehicle's box, without which update returns at once, and the manager whose callback lists are
 * raised. update then polls for contact and, for an obstacle, has blink schedule the colour
 * changes on the vehicle's sprite group.
 */
#include "gamekit/templates/driving_two_lanes/InteractableObject.hpp"

#include "engine/core/Object.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "foundation/AudioHandler.hpp"
#include "gamekit/kit/SpriteRendererGroup.hpp"
#include "gamekit/templates/driving_two_lanes/DTLManager.hpp"

using namespace engine;
using Plovik::Modules::AudioHandler::AudioHandler;

namespace OrvoBase::Core::GameTemplates::DrivingTwoLanes {

namespace {
// Falls back to a search of the world when the audio handler has no instance yet; with no handler
// or no clip it stays silent.
void play(const AssetRef<AudioClip>& clip) {
    AudioHandler* a =
        AudioHandler::HasInstance() ? AudioHandler::Instance() : World::get().findFirst<AudioHandler>();
    if (a && clip) a->PlaySound(clip.asset);
}
}  // namespace

void InteractableObject::Init(DTLManager* manager, BoxCollider2D* vehicleCollider,
                              ::SpriteRendererGroup* vehicleGroup, bool isPickable) {
    _manager = Ref<DTLManager>(manager);
    _vehicleInteractionCol = Ref<BoxCollider2D>(vehicleCollider);
    _spriteRendererGroup = Ref<::SpriteRendererGroup>(vehicleGroup);
    _isPickable = isPickable;
    // References that point outside this object (a copy made from a template object keeps the
    // template's) fall back to this object's own box and first child.
    auto inside = [this](const Object* o) {
        // Climbs the parent chain, so this object and everything below it count as inside, and
        // null does not.
        for (const Transform* t = o ? &o->transform() : nullptr; t; t = t->parent())
            if (t == &transform()) return true;
        return false;
    };
    if (!_selfInteractionCol || !inside(&_selfInteractionCol->object()))
        _selfInteractionCol = Ref<BoxCollider2D>(object().getComponent<BoxCollider2D>());
    if ((!_graphics || !inside(_graphics.get())) && transform().childCount() > 0)
        _graphics = Ref<Object>(&transform().child(0)->object());
    // These flags are fixed here, so a sound or particle system assigned after Init is not played.
    // The particle references are still checked again before use, since their target may be gone
    // by then.
    _playPickSound = static_cast<bool>(_pickUpSound);
    _playHitSound = static_cast<bool>(_hitSound);
    _playPickParticle = static_cast<bool>(_pickUpParticle);
    _playHitParticle = static_cast<bool>(_hitParticle);
}

void InteractableObject::update() {
    if (_processed) return;
    BoxCollider2D* self = _selfInteractionCol.get();
    BoxCollider2D* vehicle = _vehicleInteractionCol.get();
    if (!self || !vehicle || !self->isTouching(*vehicle)) return;
    // Never cleared, so boxes that go on overlapping in later frames do not count again.
    _processed = true;
    if (_isPickable) {
        if (_playPickSound) play(_pickUpSound);
        if (_playPickParticle && _pickUpParticle) _pickUpParticle->play();
        if (DTLManager* m = _manager.get()) m->OnPickObject.invoke();
    } else {
        if (_playHitSound) play(_hitSound);
        if (_playHitParticle && _hitParticle) _hitParticle->play();
        blink();
        if (DTLManager* m = _manager.get()) m->OnHitObject.invoke();
    }
    if (Object* g = _graphics.get()) g->setActive(false);
}

// The group is red at once, white after 0.1 s, red after 0.2 s and white after 0.3 s: two flashes
// that end on white, whatever colour it had before. Each step checks the group again, because the
// vehicle may be gone in the meantime.
void InteractableObject::blink() {
    Ref<::SpriteRendererGroup> group = _spriteRendererGroup;
    if (!group) return;
    const Color red{1, 0, 0, 1}, white{1, 1, 1, 1};
    group->SetColor(red);
    // The vehicle's group outlives this object's picture, so the blink runs on this component: it is
    // never deactivated (only its picture is).
    invoke(
        [group, white] {
            if (group) group->SetColor(white);
        },
        kBlinkStep);
    invoke(
        [group, red] {
            if (group) group->SetColor(red);
        },
        2 * kBlinkStep);
    invoke(
        [group, white] {
            if (group) group->SetColor(white);
        },
        3 * kBlinkStep);
}

}  // namespace OrvoBase::Core::GameTemplates::DrivingTwoLanes

using InteractableObject = OrvoBase::Core::GameTemplates::DrivingTwoLanes::InteractableObject;
// The manager, the vehicle references and the pickable flag are not registered; they come through
// Init.
ENGINE_COMPONENT(InteractableObject, "InteractableObject") {
    t.field("_selfInteractionCol", &InteractableObject::_selfInteractionCol);
    t.field("_graphics", &InteractableObject::_graphics);
    t.field("_pickUpSound", &InteractableObject::_pickUpSound);
    t.field("_hitSound", &InteractableObject::_hitSound);
    t.field("_pickUpParticle", &InteractableObject::_pickUpParticle);
    t.field("_hitParticle", &InteractableObject::_hitParticle);
}
