#pragma once
// An object that bursts (pressed, or after 2 s of contact with the "Player"), and a trigger area that drops
// the bodies it holds once the "Player" enters it.
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Routine.hpp"
#include "engine/input/EventHandlers.hpp"
#include "engine/physics2d/PhysicsCallbacks2D.hpp"
#include "engine/physics2d/Rigidbody2D.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/SpriteRenderer.hpp"

class ObjectController : public engine::Component,
                         public engine::IPointerDownHandler,
                         public engine::IPhysicsCallbacks2D {
  public:
    static constexpr float ContactSecondsToBurst = 2.f;
    engine::Color _color{1, 1, 1, 1};
    engine::Ref<engine::ParticleSystem> _particle;
    engine::Ref<engine::SpriteRenderer> _spriteRenderer;

    void start() override;
    void onPointerDown(engine::PointerEventData& e) override;
    void onCollisionStay2D(const engine::Collision2D& c) override;
    void onTriggerStay2D(engine::Collider2D* other) override;

    // Bursts after the delay, once only.
    void DestroyObject(float delay);
    bool Processed() const { return _processed; }
    float TimeElapsed() const { return _timeElapsed; }

  private:
    void touchingPlayer();
    void burst();
    engine::Routine burstRoutine();
    float _timeElapsed = 0.f;
    bool _processed = false;
    bool _contactBurstStarted = false;
};

class ObjectSpawner : public engine::Component, public engine::IPhysicsCallbacks2D {
  public:
    float _minDeviation = -1.f;
    float _maxDeviation = 1.f;
    float _force = 1.f;
    std::vector<engine::Ref<engine::Rigidbody2D>> _rigidbodies;

    void onTriggerEnter2D(engine::Collider2D* other) override;
    engine::Routine Fall();
    bool Processed() const { return _processed; }

  private:
    bool _processed = false;
};
