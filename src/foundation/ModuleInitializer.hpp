#pragma once
// Start-up modules: each brings up one outside service and reports success or failure itself.
#include <functional>
#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"

using Action = std::function<void()>;

class IModuleInitializer {
  public:
    virtual ~IModuleInitializer() = default;
    virtual void Initialize(Action onSuccess, Action onFailure) = 0;
};

class ModuleInitializer : public engine::Component, public IModuleInitializer {
  public:
    bool RequiresInternet = false;
    bool RetryOnFailure = true;

    bool IsInitialized() const { return isInitialized_; }
    void SetInitialized(bool v) { isInitialized_ = v; }
    float TimeoutInSeconds() const { return timeoutInSeconds_; }
    void SetTimeoutInSeconds(float s) { timeoutInSeconds_ = s; }

    virtual void OnSuccess(const Action& onSuccessCallback);
    virtual void OnFailure(const std::string& failureReason, const Action& onFailureCallback);

  private:
    bool isInitialized_ = false;
    float timeoutInSeconds_ = 10.f;
};

// A module that other code finds through a static Instance, set on creation and cleared when destroyed.
template <class T>
class ModuleInitializerSingleton : public ModuleInitializer {
  public:
    static T* Instance() { return instance_.get(); }
    virtual void OnCreated() {}
    virtual void OnDestroyed() {}
    void awake() override {
        instance_ = static_cast<T*>(this);
        OnCreated();
    }
    void onDestroy() override {
        if (instance_.get() == this || !instance_) instance_.reset();
        OnDestroyed();
    }

  private:
    static inline engine::Ref<T> instance_;
};
