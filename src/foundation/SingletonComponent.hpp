#pragma once
// Single-instance components, in two families that differ in who makes the instance:
// - ::SingletonComponent<T>: the app's managers. Instance() is never empty: the copy found before, else
//   the first active copy in the loaded scenes, else a bare new object (with a warning when the manager
//   needs scene data).
// - Yondl::GameUtils::SingletonComponent<T>: the game kit's. Instance() is the copy that woke last, or
//   empty; nothing is made on demand. PersistentSingletonComponent<T> beside it makes one surviving
//   scene loads on first use and destroys later copies.
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"

namespace foundation_detail {
// The demangled C++ name with "::" written as ".".
std::string dottedTypeName(const std::type_info& type);

// The name an auto-created singleton object gets: the type's full name, namespace included.
template <class T>
std::string fullTypeName() {
    if (const engine::TypeInfo* t = engine::TypeRegistry::get().find<T>()) return t->fullName;
    return dottedTypeName(typeid(T));
}
}  // namespace foundation_detail

template <class T>
class SingletonComponent : public engine::Component {
  public:
    // Never empty: the registered copy, else the first active copy in the loaded scenes, else a bare new one.
    static T* Instance() {
        if (T* t = instance_.get()) return t;
        instance_ = engine::World::get().findFirst<T>();
        if (!instance_) {
            engine::Object* o = engine::Object::create(foundation_detail::fullTypeName<T>());
            T* made = o->addComponent<T>();
            instance_ = made;
            if (made->needsSceneData())
                engine::log::warning("No scene copy of " + foundation_detail::fullTypeName<T>() +
                                     " was found; a bare one without its scene data was made");
        }
        return instance_.get();
    }
    static bool HasInstance() { return static_cast<bool>(instance_); }

    // Run when the component's object is created; overrides call the base first.
    virtual void OnCreated() {}
    // Managers that cannot work without the values scene data sets on them say so.
    virtual bool needsSceneData() const { return false; }

    void awake() override { OnCreated(); }
    void onDestroy() override { instance_.reset(); }

  private:
    static inline engine::Ref<T> instance_;
};

namespace Yondl::GameUtils {

template <class T>
class SingletonComponent : public engine::Component {
  public:
    static T* Instance() { return instance_.get(); }
    engine::Transform* Transform() const { return transform_; }

    virtual void OnCreated() {}
    virtual void OnDestroyed() {}

    void awake() override {
        instance_ = static_cast<T*>(this);
        transform_ = &transform();
        OnCreated();
    }
    void onDestroy() override {
        instance_.reset();
        OnDestroyed();
    }

  private:
    static inline engine::Ref<T> instance_;
    engine::Transform* transform_ = nullptr;
};

template <class T>
class PersistentSingletonComponent : public engine::Component {
  public:
    static T* Instance() {
        if (T* t = instance_.get()) return t;
        engine::log::info(
            engine::format("Creating singleton instance of {0}", foundation_detail::fullTypeName<T>()));
        engine::Object* o = engine::Object::create(foundation_detail::fullTypeName<T>());
        o->markSurvive();
        T* made = o->addComponent<T>();
        instance_ = made;
        return made;
    }

    virtual void OnCreated() {}

    void awake() override {
        if (T* existing = instance_.get(); existing && existing != this) {
            engine::destroy(&object());
            return;
        }
        instance_ = static_cast<T*>(this);
        object().markSurvive();
        OnCreated();
    }

  private:
    static inline engine::Ref<T> instance_;
};

}  // namespace Yondl::GameUtils
