#include "engine/input/SortingKey.hpp"

#include "engine/core/Object.hpp"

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
        if (auto* s = dynamic_cast<const ISortingKeySource*>(c); s && c->isActiveAndEnabled()) return s->sortingKey();
    return k;
}

}  // namespace engine
