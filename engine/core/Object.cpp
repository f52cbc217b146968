/*
 * Builds scene objects, manages their component lists and passes life-cycle events to World. An
 * object gets its transform first, and that component stays at the front of the list even when
 * replaceTransform swaps it. New components are linked and registered before awake runs, and are
 * enabled only after it. The destroy functions hand the work to World, while the destructor
 * unregisters and deletes the components.
 */
#include "engine/core/Object.hpp"

#include <algorithm>

#include "engine/core/Log.hpp"
#include "engine/core/ProjectSettings.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"

namespace engine {

Object::Object(std::string name) : name_(std::move(name)) {
    instanceId_ = World::get().nextInstanceId();
    // activeInHierarchy_ is still false here, so attach registers the transform without running
    // awake or enabling it.
    attach(std::make_unique<Transform>(), typeid(Transform), 0);
    transform_ = static_cast<Transform*>(components_.front());
}

Object::~Object() {
    for (Component* c : components_) {
        // Unregistering comes first, while the pointer is still valid.
        World::get().unregisterComponent(c);
        delete c;
    }
}

Object* Object::create(std::string name) {
    World& w = World::get();
    auto* o = new Object(std::move(name));
    Scene* s = w.activeScene();
    o->scene_ = s;
    s->roots_.push_back(o);
    o->activeInHierarchy_ = true;
    return o;
}

Object* Object::create(std::string name, Transform* parent) {
    Object* o = create(std::move(name));
    if (parent) o->transform().setParent(parent, false);
    return o;
}

bool Object::setTag(const std::string& tag) {
    if (!ProjectSettings::get().hasTag(tag)) {
        log::error("Tag \"" + tag + "\" is not defined (object " + path() + ")");
        return false;
    }
    tag_ = tag;
    return true;
}

void Object::setLayer(int layer) {
    if (layer < 0 || layer > 31) {
        log::error(format("Layer {0} is out of range (object {1})", layer, path()));
        return;
    }
    layer_ = layer;
}

void Object::setLayerRecursively(int layer) {
    visit(true, true, [&](const Object& o) {
        // visit hands out const references. The cast is sound because objects are created
        // non-const, with new.
        const_cast<Object&>(o).setLayer(layer);
        return true;
    });
}

void Object::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // A destroyed object records the flag but runs no activation.
    if (destroyed_) return;
    Object* p = parentObject();
    // A root counts as having an active parent while it belongs to a scene. Under an inactive
    // parent, setActive(true) only sets activeSelf_.
    bool parentActive = p ? p->activeInHierarchy_ : (scene_ != nullptr);
    if (active && parentActive && !activeInHierarchy_)
        World::get().activateSubtree(this);
    else if (!active && activeInHierarchy_)
        World::get().deactivateSubtree(this);
}

std::string Object::path() const {
    std::string p = name_;
    // Each ancestor is put in front: "Hand", then "Arm/Hand", then "Body/Arm/Hand".
    for (Transform* t = transform_->parent(); t; t = t->parent()) p = t->object().name() + "/" + p;
    return p;
}

Object* Object::parentObject() const {
    Transform* p = transform_->parent();
    return p ? &p->object() : nullptr;
}

void Object::markSurvive() {
    Object* root = this;
    while (root->parentObject()) root = root->parentObject();
    if (root != this)
        log::info("Marking the root " + root->name() + " of " + path() + " to survive scene loads");
    World& w = World::get();
    Scene& surv = w.survivors();
    // A repeated call stops here, so the root is not listed twice.
    if (root->scene_ == &surv) return;
    if (root->scene_) std::erase(root->scene_->roots_, root);
    surv.roots_.push_back(root);
    // The scene pointer is stored per object, so it is updated for the descendants as well,
    // inactive ones included.
    root->visit(true, true, [&](const Object& o) {
        const_cast<Object&>(o).scene_ = &surv;
        return true;
    });
}

void Object::attach(std::unique_ptr<Component> c, const std::type_info& type, uint32_t hookMask) {
    World& w = World::get();
    // From here components_ holds the only owning pointer, and ~Object deletes it.
    Component* raw = c.release();
    raw->object_ = this;
    raw->type_ = TypeRegistry::get().find(std::type_index(type));
    raw->sequence_ = w.nextComponentSequence();
    // A registered type's hook mask takes precedence over the one passed in.
    raw->hookMask_ = raw->type_ ? raw->type_->hookMask : hookMask;
    raw->executionOrder_ = raw->type_ ? raw->type_->executionOrder : 0;
    components_.push_back(raw);
    w.registerComponent(raw);
    if (activeInHierarchy_ && !destroyed_) {
        raw->created_ = true;
        w.runHook(raw, "awake", [raw] { raw->awake(); });
        // awake may have disabled or destroyed the component or deactivated the object, so the
        // state is read again.
        if (raw->enabled_ && !raw->destroyed_ && activeInHierarchy_) w.componentEnabled(raw);
    }
}

Component* Object::addComponent(const TypeInfo& type) {
    if (!type.factory) {
        log::error("Type " + type.name + " cannot be added as a component (object " + path() + ")");
        return nullptr;
    }
    auto c = type.factory();
    // Taken before the move empties c. The typeid below then uses the dynamic type of the created
    // component.
    Component* raw = c.get();
    attach(std::move(c), typeid(*raw), type.hookMask);
    return raw;
}

// Moves pose and links to the new transform, then deletes the old one. Pointers to the old
// transform kept elsewhere are invalid afterwards, so callers must use the returned pointer.
Transform* Object::replaceTransform(std::unique_ptr<Transform> t, uint32_t hookMask) {
    Transform* old = transform_;
    Transform* raw = t.get();
    raw->localPosition_ = old->localPosition_;
    raw->localRotation_ = old->localRotation_;
    raw->localScale_ = old->localScale_;
    raw->parent_ = old->parent_;
    raw->children_ = std::move(old->children_);
    for (Transform* c : raw->children_) c->parent_ = raw;
    // Replacing in place keeps the object's position among its siblings.
    if (old->parent_) std::replace(old->parent_->children_.begin(), old->parent_->children_.end(), old, raw);
    // The old transform must hold no links to the hierarchy when it is deleted below.
    old->children_.clear();
    old->parent_ = nullptr;
    World& w = World::get();
    w.unregisterComponent(old);
    components_.erase(components_.begin());
    delete old;
    // The new transform takes the first place.
    Component* raw_c = t.release();
    // Repeats the setup from attach, which would append the transform at the end instead of the
    // front.
    raw_c->object_ = this;
    raw_c->type_ = TypeRegistry::get().find(std::type_index(typeid(*raw_c)));
    raw_c->sequence_ = w.nextComponentSequence();
    raw_c->hookMask_ = raw_c->type_ ? raw_c->type_->hookMask : hookMask;
    components_.insert(components_.begin(), raw_c);
    transform_ = raw;
    w.registerComponent(raw_c);
    if (activeInHierarchy_) {
        raw_c->created_ = true;
        w.runHook(raw_c, "awake", [raw_c] { raw_c->awake(); });
        if (raw_c->enabled_) w.componentEnabled(raw_c);
    }
    return raw;
}

// Null is ignored, here and in the overloads below.
void destroy(Object* o) {
    if (o) World::get().queueDestroy(o);
}
void destroy(Component* c) {
    if (c) World::get().queueDestroy(c);
}
void destroy(Object* o, float delaySeconds) {
    if (o) World::get().destroyAfter(o, delaySeconds);
}
void destroyImmediate(Object* o) {
    if (o) World::get().destroyNow(o);
}
void destroyImmediate(Component* c) {
    if (c) World::get().destroyNow(c);
}

}  // namespace engine
