#pragma once
// Small stateless operations on objects, transforms, vectors and collections used across the app.
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/Animator.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Types.hpp"
#include "engine/physics2d/Collider2D.hpp"

namespace Library::Extensions {

// Delayed and conditional actions run as routines of the component (they stop with it).
struct ComponentExtensions {
    static engine::RoutineHandle Invoke(engine::Component* component, std::function<void()> action,
                                        float delay, bool realTime = false);
    static engine::RoutineHandle WaitUntilAndInvoke(engine::Component* component,
                                                    std::function<bool()> condition,
                                                    std::function<void()> action);
};

struct AnimatorExtensions {
    static bool IsPlaying(const engine::Animator& animator, const std::string& stateName, int layerIndex) {
        return IsPlaying(animator, engine::stateNameHash(stateName), layerIndex);
    }
    // The current state's short-name hash; during a transition that is still the source state.
    static bool IsPlaying(const engine::Animator& animator, int32_t stateHash, int layerIndex) {
        return animator.currentStateInfo(layerIndex).shortNameHash == stateHash;
    }
};

struct Collider2DExtension {
    // By the source's exact kind: a box copies its size, a polygon its points, a circle its radius;
    // the offset is copied for every kind.
    static void CopyFrom(engine::Collider2D& dest, const engine::Collider2D& source);
    // World bounds of both, the first's z range stretched to -999..999; touching boxes overlap.
    static bool IsOverlapping(const engine::Collider2D& a, const engine::Collider2D& b);
};

struct Vector3Extension {
    static engine::Vec3 SetZ(engine::Vec3 v, float z) { return {v.x, v.y, z}; }
    // Each component drawn between the same components of min and max (both included).
    static engine::Vec3 Random(engine::Vec3 /*unused*/, engine::Vec3 min, engine::Vec3 max) {
        float x = engine::Random::range(min.x, max.x);
        float y = engine::Random::range(min.y, max.y);
        float z = engine::Random::range(min.z, max.z);
        return {x, y, z};
    }
};

struct CustomExtensions {
    static std::vector<engine::Object*> GetChildObjects(const engine::Object& object) {
        return FetchChildObjects(object.transform());
    }
    static std::vector<engine::Object*> FetchChildObjects(const engine::Transform& parent) {
        std::vector<engine::Object*> out;
        for (engine::Transform* c : parent.children())
            if (!c->object().isMarkedDestroyed()) out.push_back(&c->object());
        return out;
    }
    // One entry per child; a child without T gives null in its place.
    template <class T>
    static std::vector<T*> GetChildComponents(const engine::Transform& parent) {
        std::vector<T*> out;
        for (engine::Object* o : FetchChildObjects(parent)) out.push_back(o->getComponent<T>());
        return out;
    }
    // The initializer runs only on a newly added component.
    template <class T>
    static T* GetOrAddComponent(engine::Object& object, const std::function<void(T*)>& initializer = {}) {
        if (T* t = object.getComponent<T>()) return t;
        T* t = object.addComponent<T>();
        if (initializer) initializer(t);
        return t;
    }
    // Always raises: "{message} at {object path} => {file name} => {caller}".
    [[noreturn]] static void ThrowException(const engine::Object& object, const std::string& message,
                                            const char* caller = __builtin_FUNCTION(),
                                            const char* path = __builtin_FILE());
    static std::string ExceptionText(const engine::Object& object, const std::string& message,
                                     const std::string& caller, const std::string& path);
};

struct ObjectExtensions {
    // A log line only in development builds.
    static void LogInEditor(const std::string& message, engine::LogLevel level = engine::LogLevel::Info) {
        if (engine::log::developmentBuild()) engine::log::write(level, message);
    }
};

struct CollectionsExtension {
    // An empty list logs an error and gives a default value instead of indexing out of range.
    template <class T>
    static T GetRandomElement(const std::vector<T>& list) {
        if (list.empty()) {
            engine::log::error("GetRandomElement called on an empty list");
            return T{};
        }
        return list[static_cast<size_t>(engine::Random::range(0, static_cast<int>(list.size())))];
    }
};

struct TransformExtension {
    // T of every descendant, depth first in child order (the parent's own first when checkParent).
    template <class T>
    static bool GetAllComponentsInDeepChildren(const engine::Transform& parent,
                                               std::vector<T*>& returnComponents, bool checkParent) {
        returnComponents.clear();
        if (checkParent)
            if (T* t = parent.object().getComponent<T>()) returnComponents.push_back(t);
        collect(parent, returnComponents);
        return !returnComponents.empty();
    }

  private:
    template <class T>
    static void collect(const engine::Transform& t, std::vector<T*>& out) {
        for (engine::Transform* c : t.children()) {
            if (c->object().isMarkedDestroyed()) continue;
            if (T* comp = c->object().getComponent<T>()) out.push_back(comp);
            collect(*c, out);
        }
    }
};

struct DictionaryExtension {
    template <class K, class V, class Q>
    static V GetSafe(const std::map<K, V>& d, const Q& key, V defValue) {
        auto it = d.find(key);
        return it == d.end() ? defValue : it->second;
    }
};

}  // namespace Library::Extensions

// Global shuffle: for i from count - 1 down to 1, draw j in [0, i] and swap.
struct CustomExtensions {
    template <class T>
    static void Shuffle(std::vector<T>& list) {
        for (int i = static_cast<int>(list.size()) - 1; i >= 1; --i) {
            int j = engine::Random::range(0, i + 1);
            std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
        }
    }
};

namespace Yondl::GameUtils {

struct CollectionsExtension {
    template <class Seq>
    static auto GetRandomElement(const Seq& sequence)
        -> std::remove_cvref_t<decltype(*std::begin(sequence))> {
        using T = std::remove_cvref_t<decltype(*std::begin(sequence))>;
        int count = 0;
        for ([[maybe_unused]] auto& e : sequence) ++count;
        if (count == 0) {
            engine::log::error("GetRandomElement called on an empty sequence");
            return T{};
        }
        int index = engine::Random::range(0, count);
        for (auto& e : sequence)
            if (index-- == 0) return e;
        return T{};
    }
};

struct Collider2DExtension {
    static bool IsOverlapping(const engine::Collider2D& a, const engine::Collider2D& b) {
        return Library::Extensions::Collider2DExtension::IsOverlapping(a, b);
    }
};

struct Vector3Extension {
    static engine::Vec3 SetX(engine::Vec3 v, float x) { return {x, v.y, v.z}; }
    static engine::Vec3 SetY(engine::Vec3 v, float y) { return {v.x, y, v.z}; }
    static engine::Vec3 SetZ(engine::Vec3 v, float z) { return {v.x, v.y, z}; }
};

struct TransformExtension {
    // Children in order; a child whose own active flag is off is left out unless includeInactive.
    static std::vector<engine::Transform*> GetChildren(const engine::Transform& t, bool includeInactive);
    static std::vector<engine::Transform*> FindAllDeepChildren(engine::Transform& t);
    static std::vector<engine::Transform*> GetAllDeepChildren(engine::Transform& t);
    template <class T>
    static std::vector<T*> FilterChildrenWithComponent(const std::vector<engine::Transform*>& transforms) {
        std::vector<T*> out;
        for (engine::Transform* t : transforms)
            if (T* c = t->object().getComponent<T>()) out.push_back(c);
        return out;
    }
    template <class T>
    static std::vector<T*> GetAllDeepChildrenComponent(engine::Transform& t) {
        return FilterChildrenWithComponent<T>(GetAllDeepChildren(t));
    }
};

}  // namespace Yondl::GameUtils
