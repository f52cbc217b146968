#pragma once
// Copies of object trees, from template files or from live objects. The whole copy is built and
// parented before any hook runs; then created and enabled run per active component in tree order,
// all before the call returns (first-frame hooks come next frame). The root is named
// "<name>(Clone)". References inside the copied tree point into the copy; references outside keep
// their targets. Scene-bound callback entries are copied (targets remapped the same way);
// run-time listeners and routines are not.
#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/core/Handle.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Types.hpp"

namespace engine {

// At the template's own pose, at the root of the active scene.
Ref<Object> instantiate(std::string_view templateRef);
// At a world position and rotation, optionally under a parent.
Ref<Object> instantiate(std::string_view templateRef, Vec3 position, Quat rotation,
                        Transform* parent = nullptr);
// Under a parent: keeping the template's local pose, or (keepWorldPlacement) its pose as world pose.
Ref<Object> instantiate(std::string_view templateRef, Transform* parent, bool keepWorldPlacement = false);

// The same from a live object (inactive children included; active flags as the original's).
Ref<Object> instantiate(const Object& original);
Ref<Object> instantiate(const Object& original, Vec3 position, Quat rotation, Transform* parent = nullptr);
Ref<Object> instantiate(const Object& original, Transform* parent, bool keepWorldPlacement = false);

// The copy's component of type T on its root (empty when the copy failed or has none).
template <class T, class... A>
Ref<T> instantiateAs(A&&... args) {
    Ref<Object> r = instantiate(std::forward<A>(args)...);
    return r ? Ref<T>(r->getComponent<T>()) : Ref<T>();
}

// A component's object copied; returns the copy's first T on its root.
template <class T, class... A>
requires std::is_base_of_v<Component, T> Ref<T> instantiate(const T& component, A&&... args) {
    return instantiateAs<T>(component.object(), std::forward<A>(args)...);
}

// A live object tree in the object schema of scene files. References to objects outside the tree
// are written as in-memory handles (meaningful only within this run).
nlohmann::json objectToJson(const Object& root);

}  // namespace engine
