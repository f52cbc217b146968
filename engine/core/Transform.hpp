#pragma once
// Position, rotation and scale in a parent hierarchy; every object has exactly one.
#include <string_view>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Types.hpp"

namespace engine {

class Transform : public Component {
  public:
    Transform() = default;

    // Local values.
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p);
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(Quat q);
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);
    Vec3 localEulerAngles() const;
    void setLocalEulerAngles(Vec3 degrees);

    // World values.
    Vec3 position() const;
    void setPosition(Vec3 p);
    Quat rotation() const;
    void setRotation(Quat q);
    Vec3 eulerAngles() const;
    void setEulerAngles(Vec3 degrees);
    Vec3 lossyScale() const;
    Mat4 localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const;

    Vec3 right() const;
    Vec3 up() const;
    Vec3 forward() const;

    Vec3 transformPoint(Vec3 p) const;
    Vec3 inverseTransformPoint(Vec3 p) const;
    Vec3 transformDirection(Vec3 d) const;
    Vec3 inverseTransformDirection(Vec3 d) const;
    Vec3 transformVector(Vec3 v) const;
    Vec3 inverseTransformVector(Vec3 v) const;

    void translate(Vec3 delta, bool worldSpace = false);
    void rotate(Vec3 eulerDegrees, bool worldSpace = false);
    void rotateAround(Vec3 point, Vec3 axis, float degrees);
    void lookAt(Vec3 target, Vec3 worldUp = Vec3(0, 1, 0));

    // Hierarchy.
    Transform* parent() const { return parent_; }
    Transform* root();
    void setParent(Transform* parent, bool keepWorldPose = true);
    // Moves every child to the scene root, keeping world poses.
    void detachChildren();
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* child(int i) const;
    const std::vector<Transform*>& children() const { return children_; }
    Transform* find(std::string_view relativePath) const;  // "a/b/c" from this transform
    Transform* findChild(std::string_view name) const;     // direct child by name
    int siblingIndex() const;
    void setSiblingIndex(int i);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling();
    bool isChildOf(const Transform* ancestor) const;

    // Called when this transform or an ancestor moved (bodies and layouts listen).
    virtual void onTransformChanged() {}
    // The count of TransformChanges.hpp: a world that saw every pose at one count skips its checks.
    static uint64_t changeCount();

  protected:
    void markChanged();

  private:
    friend class Object;
    friend class World;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

}  // namespace engine
