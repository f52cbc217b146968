#pragma once
// Two particle players: one that makes its effect once and replays it where asked, and a pool of 50
// pre-made tap effects taken oldest first and handed back once they have played.
#include <deque>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/scene/TemplateLibrary.hpp"

class ParticleEffectPlayer : public engine::Component {
  public:
    engine::AssetRef<engine::TemplateData> _particleEffectTemplate;
    engine::Ref<engine::ParticleSystem> _particleSystem;
    engine::Ref<engine::Transform> _particleSystemTF;

    void start() override;
    void PlayParticleEffect(engine::Transform* at);
};

class ParticleEffectsHelper : public engine::Component {
  public:
    static constexpr int MAX_COUNT = 50;
    static constexpr float PositionReturnSeconds = 3.f;
    engine::AssetRef<engine::TemplateData> tapParticle;

    void start() override;
    void update() override;
    void PlayParticleOnMultipleLocations(engine::Transform* at);
    void PlayParticleOnMultipleLocations(engine::Vec3 position);

    // Creates the pool now (the first frame does it otherwise); later calls do nothing.
    void Prewarm();
    size_t QueuedCount() const { return _particles.size(); }
    engine::Transform* ParentTransform() const { return _parentTransform.get(); }

  private:
    engine::Object* take(engine::Vec3 position);
    bool _prewarmed = false;
    std::deque<engine::Ref<engine::Object>> _particles;
    // Copies played at a transform, waiting for their system to die.
    std::vector<engine::Ref<engine::Object>> _playing;
    engine::Ref<engine::Transform> _parentTransform;
};
