#pragma once
// One pick-up or obstacle on the two-lane road. Until processed, each frame it checks whether its own
// box touches the vehicle's: a pick-up plays its sound and particles and raises OnPickObject, an
// obstacle blinks the vehicle red and raises OnHitObject; either way its picture hides and it counts once.
#include "engine/audio/AudioClip.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/render/ParticleSystem.hpp"

class SpriteRendererGroup;

namespace OrvoBase::Core::GameTemplates::DrivingTwoLanes {

class DTLManager;

class InteractableObject : public engine::Component {
  public:
    static constexpr float kBlinkStep = 0.1f;

    engine::Ref<engine::BoxCollider2D> _selfInteractionCol;
    engine::Ref<engine::Object> _graphics;
    engine::AssetRef<engine::AudioClip> _pickUpSound;
    engine::AssetRef<engine::AudioClip> _hitSound;
    engine::Ref<engine::ParticleSystem> _pickUpParticle;
    engine::Ref<engine::ParticleSystem> _hitParticle;

    void Init(DTLManager* manager, engine::BoxCollider2D* vehicleCollider,
              ::SpriteRendererGroup* vehicleGroup, bool isPickable);
    void update() override;

    bool Processed() const { return _processed; }
    bool IsPickable() const { return _isPickable; }

  private:
    void blink();
    engine::Ref<DTLManager> _manager;
    engine::Ref<engine::BoxCollider2D> _vehicleInteractionCol;
    engine::Ref<::SpriteRendererGroup> _spriteRendererGroup;
    bool _isPickable = false;
    bool _processed = false;
    bool _playPickSound = false, _playHitSound = false, _playPickParticle = false, _playHitParticle = false;
};

}  // namespace OrvoBase::Core::GameTemplates::DrivingTwoLanes
