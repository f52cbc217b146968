#pragma once
// Local poses of a transform and its ancestors, to notice moves made by code without walking the
// hierarchy into world matrices: the physics worlds run this check for every collider and body before
// every query. While no transform anywhere has changed since the poses were last taken or compared, it
// answers without reading them; the first levels are kept inline for the other case.
#include <cstdint>
#include <vector>

#include "engine/core/Transform.hpp"
#include "engine/core/TransformChanges.hpp"

namespace engine {

struct PoseWatch {
    struct E {
        const Transform* t;
        Vec3 p;
        Quat r;
        Vec3 s;
    };
    static constexpr int kInline = 3;
    E near[kInline];
    std::vector<E> far;
    int count = 0;
    bool valid = false;
    // transformChangeCount() when the poses were last taken or found unchanged.
    mutable uint64_t seen = 0;
    const E& at(int i) const { return i < kInline ? near[i] : far[static_cast<size_t>(i - kInline)]; }
    bool changed(const Transform& t) const {
        if (!valid) return true;
        const uint64_t now = transformChangeCount();
        if (seen == now) return false;
        int i = 0;
        for (const Transform* x = &t; x; x = x->parent(), ++i) {
            if (i >= count) return true;
            const E& e = at(i);
            if (e.t != x || e.p != x->localPosition() || e.r != x->localRotation() || e.s != x->localScale())
                return true;
        }
        if (i != count) return true;
        seen = now;
        return false;
    }
    void snap(const Transform& t) {
        seen = transformChangeCount();
        count = 0;
        far.clear();
        for (const Transform* x = &t; x; x = x->parent(), ++count) {
            E e{x, x->localPosition(), x->localRotation(), x->localScale()};
            if (count < kInline)
                near[count] = e;
            else
                far.push_back(e);
        }
        valid = true;
    }
};

}  // namespace engine
