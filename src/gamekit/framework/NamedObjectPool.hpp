#pragma once
// A name-keyed pool of objects kept inactive under the pool's own object.
#include <map>
#include <string>

#include "engine/core/Handle.hpp"
#include "engine/core/Object.hpp"
#include "foundation/SingletonComponent.hpp"

class NamedObjectPool : public SingletonComponent<NamedObjectPool> {
  public:
    std::map<std::string, engine::Ref<engine::Object>> pool;

    // Stores, re-parents under the pool and deactivates; false (nothing changed) for a known name.
    bool PutObject(const std::string& objectName, engine::Object* object);
    // Removes the entry and moves the object to the scene root, still inactive; null when unknown.
    engine::Object* GetObject(const std::string& name);
};
