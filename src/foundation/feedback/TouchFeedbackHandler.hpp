#pragma once
// App-wide touch feedback from the persistent services object: a pooled particle burst where the
// first finger lands and a trail that eases after it, drawn on particle layers that only the
// current scene's main camera renders. The camera changes hands once the loading overlay's reveal
// is done and 1 s has passed since the load.
#include <vector>

#include "engine/core/Delegate.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/ObjectPool.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/scene/LayerMask.hpp"
#include "foundation/SingletonComponent.hpp"

namespace Plovik::Modules::TouchFeedback::Scripts {

class TouchFeedbackHandler : public SingletonComponent<TouchFeedbackHandler> {
  public:
    std::vector<engine::Ref<engine::Object>> _tapEffectGO;
    float _releaseTime = 2.f;
    engine::Ref<engine::Object> _dragEffectTransform;
    std::vector<engine::Ref<engine::ParticleSystem>> _dragParticleSystems;
    float _followDelay = 0.1f;
    // Weak: the previous scene's camera may be gone before the hand-over; effects stay silent then.
    engine::Ref<engine::Camera> _cam;
    engine::LayerMask _particleLayers;
    bool _enableTouchEffect = true;

    void SetTouchEffectStatus(bool status) { _enableTouchEffect = status; }
    void EnableTouchParticles(bool status);
    void PlayParticleEffect(bool play);
    void UpdateCamera();

    // Pool hooks.
    engine::Object* CreateTapEffect();
    void GetTapEffect(engine::Object* obj);
    void ReleaseTapEffect(engine::Object* obj);
    void DestroyTapEffect(engine::Object* obj);
    void ReleaseTapEffectGO(engine::Object* obj, float delay);

    // Effects made so far (pooled or out), for tests and benchmarks.
    int createdEffects() const { return created_; }
    size_t pooledEffects() const { return pool_ ? pool_->countInactive() : 0; }

    void start() override;
    void update() override;
    void onEnable() override;
    void onDisable() override;

  private:
    void onSceneLoaded();
    std::unique_ptr<engine::ObjectPool<engine::Ref<engine::Object>>> pool_;
    engine::Delegate<engine::Scene*, engine::LoadSceneMode>::Handle loadedHandle_ = 0;
    int created_ = 0;
    bool noTemplates_ = false;
};

}  // namespace Plovik::Modules::TouchFeedback::Scripts
