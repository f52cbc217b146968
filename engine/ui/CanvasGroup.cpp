/*
 * Folds the settings of the enabled groups from an object up to its root, using one walk for three
 * queries and computing afresh on each call.
 */
#include "engine/ui/CanvasGroup.hpp"

#include "engine/core/Object.hpp"
#include "engine/ui/UiFields.hpp"

namespace engine {

namespace {
// The callback returns false to stop early. A group counts itself before ignoreParentGroups ends
// the walk; a disabled group neither counts nor ends it.
template <class F>
void forGroups(const Object& o, F&& f) {
    for (const Object* p = &o; p; p = p->parentObject())
        for (auto* g : p->getComponents<CanvasGroup>()) {
            if (!g->isActiveAndEnabled()) continue;
            if (!f(*g)) return;
            if (g->ignoreParentGroups) return;
        }
}
}  // namespace

float CanvasGroup::effectiveAlpha(const Object& o) {
    float a = 1.f;
    forGroups(o, [&](const CanvasGroup& g) {
        // 0.5 on the object and 0.5 on its parent give 0.25, or 0.5 if the inner group ignores its
        // parents.
        a *= g.alpha;
        return true;
    });
    return a;
}

bool CanvasGroup::effectiveInteractable(const Object& o) {
    bool on = true;
    forGroups(o, [&](const CanvasGroup& g) {
        on = on && g.interactable;
        // One false settles the answer, so the walk ends there.
        return on;
    });
    return on;
}

bool CanvasGroup::effectiveBlocksRaycasts(const Object& o) {
    bool on = true;
    forGroups(o, [&](const CanvasGroup& g) {
        on = on && g.blocksRaycasts;
        return on;
    });
    return on;
}

ENGINE_COMPONENT(CanvasGroup, "CanvasGroup") {
    t.field("alpha", &CanvasGroup::alpha);
    t.field("interactable", &CanvasGroup::interactable);
    t.field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    t.field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
    t.op("set_alpha", &CanvasGroup::setAlpha);
    t.op("SetAlpha", &CanvasGroup::setAlpha);
}

}  // namespace engine
