#pragma once
// Scene objects: a name, tag, layer, active flag, one transform and an ordered list of components.
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Transform.hpp"

namespace engine {

class Scene;
struct TypeInfo;

class Object final : public HandleBase {
  public:
    // A new empty object at the root of the active scene.
    static Object* create(std::string name = "GameObject");
    // A new empty object under a parent (local identity).
    static Object* create(std::string name, Transform* parent);

    ~Object() override;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    // Refused with a log line when the tag is not in the project's tag list.
    bool setTag(const std::string& tag);
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer);
    void setLayerRecursively(int layer);
    int64_t instanceId() const { return instanceId_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    bool isMarkedDestroyed() const { return destroyed_; }
    Scene* scene() const { return scene_; }
    // Names of the object and its ancestors, root first, joined by "/".
    std::string path() const;

    Transform& transform() const { return *transform_; }

    // Components, in creation order (the transform is first).
    const std::vector<Component*>& components() const { return components_; }

    template <class T>
    T* addComponent() {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>();
        T* raw = c.get();
        attach(std::move(c), typeid(T), hookMaskOf<T>());
        return raw;
    }
    Component* addComponent(const TypeInfo& type);
    // Replaces the transform with a derived one (rect transforms), keeping pose, parent and children.
    Transform* replaceTransform(std::unique_ptr<Transform> t, uint32_t hookMask = 0);

    template <class T>
    T* getComponent() const {
        for (Component* c : components_)
            if (!c->isMarkedDestroyed())
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (Component* c : components_)
            if (!c->isMarkedDestroyed())
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }
    template <class T>
    T* getOrAddComponent() {
        if (auto* t = getComponent<T>()) return t;
        return addComponent<T>();
    }
    // Self included, depth-first pre-order.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        visit(includeInactive, true, [&](const Object& o) {
            found = o.getComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        visit(includeInactive, true, [&](const Object& o) {
            for (T* t : o.getComponents<T>()) out.push_back(t);
            return true;
        });
        return out;
    }
    // Self excluded.
    template <class T>
    std::vector<T*> getComponentsInDescendants(bool includeInactive = false) const {
        std::vector<T*> out;
        visit(includeInactive, false, [&](const Object& o) {
            for (T* t : o.getComponents<T>()) out.push_back(t);
            return true;
        });
        return out;
    }
    // Self first, then ancestors.
    template <class T>
    T* getComponentInParent(bool includeInactive = false) const {
        for (const Object* o = this; o; o = o->parentObject())
            if (includeInactive || o->activeInHierarchy())
                if (T* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    // Nearest ancestor, starting at the parent.
    template <class T>
    T* getComponentInParentFromParent(bool includeInactive = false) const {
        const Object* p = parentObject();
        return p ? p->getComponentInParent<T>(includeInactive) : nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInParent(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const Object* o = this; o; o = o->parentObject())
            if (includeInactive || o->activeInHierarchy())
                for (T* t : o->getComponents<T>()) out.push_back(t);
        return out;
    }

    Object* parentObject() const;

    // Marks the object (its root, for a child) to survive single-mode scene loads.
    void markSurvive();

    // Depth-first pre-order walk; fn returns false to stop. Marked objects are skipped.
    template <class F>
    bool visit(bool includeInactive, bool includeSelf, F&& fn) const {
        if (destroyed_) return true;
        if (includeSelf) {
            if (!includeInactive && !activeInHierarchy_) return true;
            if (!fn(*this)) return false;
        }
        for (Transform* t : transform_->children()) {
            if (!t->object().visit(includeInactive, true, fn)) return false;
        }
        return true;
    }

  private:
    friend class World;
    friend class Transform;
    friend class Component;
    explicit Object(std::string name);
    void attach(std::unique_ptr<Component> c, const std::type_info& type, uint32_t hookMask);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    int64_t instanceId_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyed_ = false;
    Scene* scene_ = nullptr;
    Transform* transform_ = nullptr;
    std::vector<Component*> components_;  // owned
};

// Deferred destroy: reads as empty at once, removed at the end of the frame.
void destroy(Object* o);
void destroy(Component* c);
template <class T>
void destroy(const Ref<T>& r) {
    if (auto* p = r.get()) destroy(p);
}
// Destroy after a delay in scaled seconds (not stopped by deactivation).
void destroy(Object* o, float delaySeconds);
// Hooks run and the object leaves its parent's child list at once.
void destroyImmediate(Object* o);
void destroyImmediate(Component* c);

}  // namespace engine
