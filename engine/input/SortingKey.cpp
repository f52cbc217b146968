/*
 * Finds the sorting layer and order of an object by asking several sources in turn and returning
 * the first answer.
 */
#include "engine/input/SortingKey.hpp"

#include "engine/core/Object.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/SortingGroup.hpp"

namespace engine {

namespace {
SortingKeyProvider& provider() {
    static SortingKeyProvider p;
    return p;
}
}  // namespace

void setSortingKeyProvider(SortingKeyProvider p) { provider() = std::move(p); }

SortingKey sortingKeyOf(const Object& o) {
    SortingKey k;
    if (provider() && provider()(o, k)) return k;
    for (Component* c : o.components())
        if (auto* s = dynamic_cast<const ISortingKeySource*>(c); s && c->isActiveAndEnabled())
            return s->sortingKey();
    // A sorting group sorts its whole subtree as one unit: the outermost group decides between objects.
    const SortingGroup* group = nullptr;
    // The walk starts at the object itself and overwrites group on the way up, so the active group
    // nearest the root is what remains.
    for (const Object* a = &o; a; a = a->parentObject())
        if (auto* g = a->getComponent<SortingGroup>(); g && g->isActiveAndEnabled()) group = g;
    if (group) return {group->sortingLayerID(), group->sortingOrder};
    // Unlike the sources above, the renderer counts even when it is disabled.
    if (auto* r = o.getComponent<Renderer>()) return {r->sortingLayerID(), r->sortingOrder};
    return k;
}

}  // namespace engine
