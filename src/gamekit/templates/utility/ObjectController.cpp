/*
 * Bursts an object once, on a press, after enough contact with the player or on request, and lets
 * a spawner drop bodies that burst later. Press, contact and delayed calls all pass through
 * DestroyObject to burst, where _processed lets the first one act. The burst hides the sprite,
 * frees the particle effect from the object and starts a routine that removes both when the effect
 * has ended. ObjectSpawner releases its bodies one after another and gives those with an
 * ObjectController a delayed burst.
 */
#include "gamekit/templates/utility/ObjectController.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/physics2d/Collider2D.hpp"

using namespace engine;

namespace {
const char* kPlayerTag = "Player";

// Runs from white to the rgb of c while alpha goes from 1 to endAlpha; the alpha of c itself is
// not used.
Gradient whiteTo(Color c, float endAlpha) {
    Gradient g;
    g.colorKeys = {{Color{1, 1, 1, 1}, 0.f}, {Color{c.r, c.g, c.b, 1}, 1.f}};
    g.alphaKeys = {{1.f, 0.f}, {endAlpha, 1.f}};
    return g;
}
}  // namespace

void ObjectController::start() {
    if (SpriteRenderer* r = _spriteRenderer.get()) r->color = _color;
    ParticleSystem* p = _particle.get();
    if (!p) return;
    // The main burst fades out; its second and third child effects keep full alpha.
    p->colorOverLifetimeEnabled = true;
    p->colorOverLifetime = whiteTo(_color, 0.f);
    for (int i : {1, 2}) {
        Transform* c = p->transform().child(i);
        ParticleSystem* cp = c ? c->object().getComponent<ParticleSystem>() : nullptr;
        if (!cp) continue;
        cp->colorOverLifetimeEnabled = true;
        cp->colorOverLifetime = whiteTo(_color, 1.f);
    }
}

void ObjectController::onPointerDown(PointerEventData&) { DestroyObject(0.f); }

// Nothing resets the sum, so separate contacts add up: 1.5 s now and 0.6 s later pass the 2 s
// limit.
void ObjectController::touchingPlayer() {
    _timeElapsed += Time::fixedDeltaTime();
    if (_timeElapsed >= ContactSecondsToBurst && !_contactBurstStarted) {
        _contactBurstStarted = true;
        DestroyObject(0.f);
    }
}

void ObjectController::onCollisionStay2D(const Collision2D& c) {
    if (Object* o = c.gameObject(); o && o->compareTag(kPlayerTag)) touchingPlayer();
}

void ObjectController::onTriggerStay2D(Collider2D* other) {
    if (other && other->object().compareTag(kPlayerTag)) touchingPlayer();
}

void ObjectController::DestroyObject(float delay) {
    if (delay <= 0.f) {
        burst();
        return;
    }
    // The object may be gone before the delay runs out, so the callback holds a Ref and tests it
    // instead of using a bare this.
    Ref<ObjectController> self(this);
    invoke(
        [self] {
            if (self) self->burst();
        },
        delay);
}

void ObjectController::burst() {
    // Whichever call comes first bursts; a later or pending one does nothing.
    if (_processed) return;
    _processed = true;
    if (SpriteRenderer* r = _spriteRenderer.get()) r->setEnabled(false);
    if (!_particle) {
        destroy(&object());
        return;
    }
    // The effect becomes a sibling of this object and no longer hangs on its transform, which is
    // why burstRoutine has to destroy it separately.
    _particle->transform().setParent(transform().parent(), true);
    _particle->play();
    startRoutine(burstRoutine());
}

Routine ObjectController::burstRoutine() {
    Ref<ParticleSystem> p = _particle;
    // The wait also ends when something else destroys the effect; this object is then still
    // removed below.
    co_await waitUntil([p] { return !p || !p->isAlive(); });
    if (p) destroy(&p->object());
    destroy(&object());
}

void ObjectSpawner::onTriggerEnter2D(Collider2D* other) {
    if (!other || !other->object().compareTag(kPlayerTag) || _processed) return;
    // Set before the routine starts, so a second player collider entering during the fall cannot
    // start another.
    _processed = true;
    startRoutine(Fall());
}

Routine ObjectSpawner::Fall() {
    Transform* parent = transform().parent();
    for (size_t i = 0; i < _rigidbodies.size(); ++i) {
        Rigidbody2D* body = _rigidbodies[i].get();
        if (!body) continue;  // destroyed or unset entries are skipped
        body->transform().setParent(parent, true);
        body->setBodyType(RigidbodyType2D::Dynamic);
        const float r = Random::range(_minDeviation, _maxDeviation);
        // _force sets the downward push and r the sideways share of it: with _force 2 and r 0.5
        // the impulse is (1, -2).
        body->addForce({r * _force, -_force}, ForceMode2D::Impulse);
        if (auto* c = body->object().getComponent<ObjectController>())
            c->DestroyObject(Random::range(10.f, 15.f));
        co_await waitSeconds(Random::range(0.01f, 0.1f));
    }
}

ENGINE_COMPONENT(ObjectController, "ObjectController") {
    t.field("_color", &ObjectController::_color);
    t.field("_particle", &ObjectController::_particle);
    t.field("_spriteRenderer", &ObjectController::_spriteRenderer);
    t.op("DestroyObject", &ObjectController::DestroyObject);
}

ENGINE_COMPONENT(ObjectSpawner, "ObjectSpawner") {
    t.field("_minDeviation", &ObjectSpawner::_minDeviation);
    t.field("_maxDeviation", &ObjectSpawner::_maxDeviation);
    t.field("_force", &ObjectSpawner::_force);
    t.field("_rigidbodies", &ObjectSpawner::_rigidbodies);
}
