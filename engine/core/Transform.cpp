/*
 * Keeps each object's local position, rotation and scale, and derives world values on demand by
 * recursing through parent_, so no world pose is cached. World setters convert their input into
 * the parent's space and store it as local values. Changes of pose or parent end in markChanged(),
 * which walks the subtree because descendants' world poses move too. The same code maintains the
 * hierarchy: a transform is listed in its parent's children_ or, without a parent, its object is
 * in its scene's roots_, and setParent() keeps both links, the scene pointers and the active state
 * in step.
 */
#include "engine/core/Transform.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.hpp"
#include "engine/core/MathUtil.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/TransformChanges.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"

namespace engine {

namespace {
// Per-axis reciprocal that keeps a zero scale from producing NaN on the other axes.
Vec3 safeInverse(Vec3 s) {
    // A flattened axis maps to 0 instead of infinity: (2, 0, 4) gives (0.5, 0, 0.25).
    auto inv = [](float v) { return std::fabs(v) < 1e-12f ? 0.f : 1.f / v; };
    return {inv(s.x), inv(s.y), inv(s.z)};
}
}  // namespace

namespace detail {
uint64_t transformChangeCount = 0;
}

uint64_t Transform::changeCount() { return detail::transformChangeCount; }

// Counts once per transform in the subtree, so moving a parent with two leaf children raises the
// counter by 3. Comparing two readings of changeCount() shows whether any pose was marked in
// between.
void Transform::markChanged() {
    ++detail::transformChangeCount;
    onTransformChanged();
    for (Transform* c : children_) c->markChanged();
}

void Transform::setLocalPosition(Vec3 p) {
    localPosition_ = p;
    markChanged();
}
void Transform::setLocalRotation(Quat q) {
    // Normalizing on every write stops rounding errors from building up over repeated rotations.
    localRotation_ = glm::normalize(q);
    markChanged();
}
void Transform::setLocalScale(Vec3 s) {
    localScale_ = s;
    markChanged();
}
Vec3 Transform::localEulerAngles() const { return math::eulerAngles(localRotation_); }
void Transform::setLocalEulerAngles(Vec3 d) { setLocalRotation(math::euler(d)); }

Vec3 Transform::position() const {
    return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
}
void Transform::setPosition(Vec3 p) {
    // The inverse maps a collapsed axis to 0, so under a parent with zero scale on x the local x
    // becomes 0 whatever was asked.
    localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
    markChanged();
}
Quat Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }
void Transform::setRotation(Quat q) {
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
    markChanged();
}
Vec3 Transform::eulerAngles() const { return math::eulerAngles(rotation()); }
void Transform::setEulerAngles(Vec3 d) { setRotation(math::euler(d)); }
// A per-axis product that ignores rotation, so it is not the exact world scale when a rotated
// child sits under a non-uniformly scaled parent.
Vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

Mat4 Transform::localToWorldMatrix() const {
    // Applied right to left: scale, then rotate, then translate, the same order as
    // transformPoint().
    Mat4 local = glm::translate(Mat4(1.f), localPosition_) * glm::mat4_cast(localRotation_) *
                 glm::scale(Mat4(1.f), localScale_);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}
Mat4 Transform::worldToLocalMatrix() const {
    // Undoes the steps of localToWorldMatrix() in reverse: translation first, scale last. The
    // parent's inverse stands on the right because it must act first on a world point.
    Mat4 inv = glm::scale(Mat4(1.f), safeInverse(localScale_)) *
               glm::mat4_cast(glm::inverse(localRotation_)) * glm::translate(Mat4(1.f), -localPosition_);
    return parent_ ? inv * parent_->worldToLocalMatrix() : inv;
}

Vec3 Transform::right() const { return rotation() * Vec3(1, 0, 0); }
Vec3 Transform::up() const { return rotation() * Vec3(0, 1, 0); }
Vec3 Transform::forward() const { return rotation() * Vec3(0, 0, 1); }

Vec3 Transform::transformPoint(Vec3 p) const {
    // With position (1, 0, 0), no rotation and scale 2, the point (1, 0, 0) becomes (3, 0, 0) in
    // the parent's space.
    Vec3 local = localPosition_ + localRotation_ * (localScale_ * p);
    return parent_ ? parent_->transformPoint(local) : local;
}
Vec3 Transform::inverseTransformPoint(Vec3 p) const {
    // The recursion undoes the outermost ancestor first, bringing the point into the parent's
    // space before this transform is undone.
    Vec3 inParent = parent_ ? parent_->inverseTransformPoint(p) : p;
    return safeInverse(localScale_) * (glm::inverse(localRotation_) * (inParent - localPosition_));
}
Vec3 Transform::transformDirection(Vec3 d) const { return rotation() * d; }
Vec3 Transform::inverseTransformDirection(Vec3 d) const { return glm::inverse(rotation()) * d; }
Vec3 Transform::transformVector(Vec3 v) const {
    // Like transformPoint() but without the position, since a vector has no place; unlike
    // transformDirection() it is scaled.
    Vec3 local = localRotation_ * (localScale_ * v);
    return parent_ ? parent_->transformVector(local) : local;
}
Vec3 Transform::inverseTransformVector(Vec3 v) const {
    Vec3 inParent = parent_ ? parent_->inverseTransformVector(v) : v;
    return safeInverse(localScale_) * (glm::inverse(localRotation_) * inParent);
}

// A local delta is turned by the world rotation but not scaled, so the distance moved is in world
// units either way.
void Transform::translate(Vec3 delta, bool worldSpace) {
    if (worldSpace)
        setPosition(position() + delta);
    else
        setPosition(position() + transformDirection(delta));
}
void Transform::rotate(Vec3 eulerDegrees, bool worldSpace) {
    // The side of the product chooses the axes: q on the left turns about world axes, q on the
    // right about the object's own.
    Quat q = math::euler(eulerDegrees);
    if (worldSpace)
        setRotation(q * rotation());
    else
        setLocalRotation(localRotation_ * q);
}
void Transform::rotateAround(Vec3 point, Vec3 axis, float degrees) {
    float len = glm::length(axis);
    // A near-zero axis gives no direction to divide by, so the call changes nothing.
    if (len < 1e-6f) return;
    Quat q = glm::angleAxis(glm::radians(degrees), axis / len);
    // The offset from the pivot is turned, then the orientation by the same q: 90 degrees about z
    // around the origin takes (1, 0, 0) to (0, 1, 0).
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}
void Transform::lookAt(Vec3 target, Vec3 worldUp) {
    Vec3 f = target - position();
    // A target at the object's own position gives no direction, so the rotation stays.
    if (glm::length(f) < 1e-6f) return;
    f = glm::normalize(f);
    Vec3 u = worldUp;
    // An up vector parallel to the view direction cannot fix the roll. World y replaces it unless
    // the view is itself nearly vertical; looking straight up, z is used.
    if (glm::length(glm::cross(u, f)) < 1e-6f) u = std::fabs(f.y) < 0.99f ? Vec3(0, 1, 0) : Vec3(0, 0, 1);
    setRotation(glm::quatLookAtLH(f, u));
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

void Transform::setParent(Transform* newParent, bool keepWorldPose) {
    if (newParent == parent_) return;
    // The walk starts at newParent itself, so parenting a transform to itself is refused as well
    // as making a cycle further down.
    for (Transform* p = newParent; p; p = p->parent_)
        if (p == this) {
            log::error("Cannot parent " + object().path() + " under its own descendant");
            return;
        }
    // The world pose must be read before parent_ changes, because it is computed through the old
    // parent.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    Object& obj = object();
    World& world = World::get();
    // Leave the old place.
    if (parent_) {
        std::erase(parent_->children_, this);
    } else if (obj.scene_) {
        std::erase(obj.scene_->roots_, &obj);
    }
    parent_ = newParent;
    if (newParent) {
        newParent->children_.push_back(this);
        obj.scene_ = newParent->object().scene_;
    } else {
        // An object that becomes a root stays in its current scene; one without a scene joins the
        // active one.
        Scene* s = obj.scene_ ? obj.scene_ : world.activeScene();
        obj.scene_ = s;
        s->roots_.push_back(&obj);
    }
    // Descendants follow the scene of their root.
    obj.visit(true, false, [&](const Object& o) {
        const_cast<Object&>(o).scene_ = obj.scene_;
        return true;
    });
    // Otherwise the local values stay as they are and the world pose shifts with the new parent.
    if (keepWorldPose) {
        Vec3 ps = newParent ? newParent->lossyScale() : Vec3(1, 1, 1);
        localPosition_ = newParent ? newParent->inverseTransformPoint(wp) : wp;
        localRotation_ = glm::normalize(newParent ? glm::inverse(newParent->rotation()) * wr : wr);
        // World scale 6 under a parent of scale 2 gives local scale 3.
        localScale_ = ws * safeInverse(ps);
    }
    // Runs after the link and local pose are final, so onTransformChanged() sees the new state.
    markChanged();
    // The active-in-hierarchy state may change with the new parent.
    bool parentActive = !newParent || newParent->object().activeInHierarchy();
    // Compared with the current state below, so a move between two active parents triggers no
    // activation or deactivation.
    bool shouldBeActive = parentActive && obj.activeSelf() && !obj.isMarkedDestroyed();
    if (shouldBeActive && !obj.activeInHierarchy())
        world.activateSubtree(&obj);
    else if (!shouldBeActive && obj.activeInHierarchy())
        world.deactivateSubtree(&obj);
}

void Transform::detachChildren() {
    // Iterates over a copy because setParent() erases each child from children_.
    auto copy = children_;
    for (Transform* c : copy) c->setParent(nullptr, true);
}

Transform* Transform::child(int i) const {
    if (i < 0 || i >= childCount()) return nullptr;
    return children_[static_cast<size_t>(i)];
}

Transform* Transform::findChild(std::string_view name) const {
    // Looks at direct children only and returns the first match, passing over those already marked
    // destroyed.
    for (Transform* c : children_)
        if (!c->object().isMarkedDestroyed() && c->object().name() == name) return c;
    return nullptr;
}

Transform* Transform::find(std::string_view path) const {
    const Transform* t = this;
    size_t start = 0;
    while (t && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view part =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // Empty parts are skipped, so "a//b" equals "a/b" and an empty path returns this
        // transform. A missing part makes t null, which ends the loop.
        if (!part.empty()) t = t->findChild(part);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(t);
}

int Transform::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : std::vector<Transform*>{};
    if (parent_) {
        auto it = std::find(list.begin(), list.end(), this);
        return static_cast<int>(it - list.begin());
    }
    const Object& obj = object();
    if (!obj.scene_) return 0;
    auto& roots = obj.scene_->roots_;
    auto it = std::find(roots.begin(), roots.end(), &obj);
    return static_cast<int>(it - roots.begin());
}

void Transform::setSiblingIndex(int i) {
    auto move = [i](auto& list, auto* item) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it == list.end()) return;
        list.erase(it);
        // The index counts positions after removal: in A, B, C, moving A to 1 gives B, A, C, and
        // anything above 2 means the end.
        int idx = std::clamp(i, 0, static_cast<int>(list.size()));
        list.insert(list.begin() + idx, item);
    };
    if (parent_)
        move(parent_->children_, this);
    else if (object().scene_)
        move(object().scene_->roots_, &object());
}

// Relies on the clamp in setSiblingIndex() to turn the huge index into the last place.
void Transform::setAsLastSibling() { setSiblingIndex(1 << 30); }

// Starts at this transform, so it is true for the transform itself and for ancestors at any depth.
bool Transform::isChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

// The pose as content writes it: "position" and "localPosition" (and so on) both mean the local value.
ENGINE_COMPONENT(Transform, "Transform") {
    t.property("position", &Transform::localPosition, &Transform::setLocalPosition);
    t.property("localPosition", &Transform::localPosition, &Transform::setLocalPosition);
    t.property("rotation", &Transform::localRotation, &Transform::setLocalRotation);
    t.property("localRotation", &Transform::localRotation, &Transform::setLocalRotation);
    t.property("scale", &Transform::localScale, &Transform::setLocalScale);
    t.property("localScale", &Transform::localScale, &Transform::setLocalScale);
}

}  // namespace engine
