#pragma once
// Components: behaviour attached to an object, with the engine's life-cycle hooks.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Handle.hpp"

namespace engine {

class Object;
class Transform;
struct TypeInfo;
struct RoutineState;
class Routine;
class RoutineHandle;

namespace hook {
enum : uint32_t { Update = 1, FixedUpdate = 2, LateUpdate = 4, PostRender = 8 };
}

class Component : public HandleBase {
  public:
    Component() = default;
    ~Component() override;

    Object& object() const { return *object_; }
    Transform& transform() const;
    const std::string& name() const;

    // The enabled flag of a behaviour; hooks and pointer events need it and an active object.
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const { return live_; }
    bool isMarkedDestroyed() const { return destroyed_; }
    bool hasStarted() const { return started_; }

    // The registered type, or null for a type that never registered.
    const TypeInfo* typeInfo() const { return type_; }
    // Registered short name, or the C++ name.
    std::string typeName() const;

    // Routines owned by this component (C++20 coroutines returning engine::Routine).
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(const RoutineHandle& h);
    void stopAllRoutines();

    // Delayed and repeating calls; they are routines of this component.
    RoutineHandle invoke(std::function<void()> fn, float delay, bool realTime = false, std::string name = {});
    RoutineHandle invokeRepeating(std::function<void()> fn, float delay, float interval,
                                  std::string name = {});
    // Calls a registered operation by name after the delay.
    RoutineHandle invokeOperation(const std::string& operation, float delay);
    void cancelInvoke(const std::string& name);
    void cancelAllInvokes();

    // Life-cycle hooks.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void fixedUpdate() {}
    virtual void lateUpdate() {}
    virtual void onPostRender() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

    // Application events reach every live component that overrides these.
    virtual void onApplicationFocus(bool /*focused*/) {}
    virtual void onApplicationPause(bool /*paused*/) {}
    virtual void onApplicationQuit() {}

    uint64_t sequence() const { return sequence_; }
    int executionOrder() const { return executionOrder_; }
    uint32_t hookMask() const { return hookMask_; }

  private:
    friend class Object;
    friend class World;
    friend class Scheduler;
    Object* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    uint64_t sequence_ = 0;
    int executionOrder_ = 0;
    uint32_t hookMask_ = 0;
    bool enabled_ = true;
    bool created_ = false;
    bool live_ = false;  // onEnable ran and onDisable has not
    bool started_ = false;
    bool destroyed_ = false;
    bool startPending_ = false;
    std::vector<std::shared_ptr<RoutineState>> routines_;
    void markDestroyed();
};

// Which per-frame hooks a component type overrides, so the frame loop visits only those.
template <class T>
constexpr uint32_t hookMaskOf() {
    uint32_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)()>) m |= hook::Update;
    if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>) m |= hook::FixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>) m |= hook::LateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::onPostRender), void (Component::*)()>) m |= hook::PostRender;
    return m;
}

}  // namespace engine
