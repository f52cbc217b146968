/*
 * Lends objects out by name: a name is taken from PutObject until GetObject erases its entry, and
 * PutObject refuses a null object just as it refuses a taken name.
 */
#include "gamekit/framework/NamedObjectPool.hpp"

#include "engine/core/TypeRegistry.hpp"

using namespace engine;

bool NamedObjectPool::PutObject(const std::string& objectName, Object* object) {
    if (!object || pool.count(objectName)) return false;
    pool[objectName] = object;
    object->transform().setParent(&transform());
    object->setActive(false);
    return true;
}

Object* NamedObjectPool::GetObject(const std::string& name) {
    auto it = pool.find(name);
    if (it == pool.end()) return nullptr;
    Object* o = it->second.get();
    // The name is freed even when the object is gone and null is returned.
    pool.erase(it);
    if (o) o->transform().setParent(nullptr);
    return o;
}

ENGINE_COMPONENT(NamedObjectPool, "NamedObjectPool") {}
