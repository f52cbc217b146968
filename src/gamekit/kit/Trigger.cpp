/*
 * Compares the containers overlapped now with a remembered list and raises enter, stay and exit
 * events, its own first and then the container's. update clears the seen marks, sets them while
 * walking the hits, and treats entries still unmarked as left.
 */
#include "gamekit/kit/Trigger.hpp"

#include <algorithm>

#include "engine/core/TypeRegistry.hpp"
#include "gamekit/kit/Container.hpp"

using namespace engine;

void Trigger::update() {
    std::vector<Container*> hits = OverlappingContainers();
    for (auto& [c, seen] : _touchingEntities) seen = false;
    for (Container* c : hits) {
        if (c->tagToCompare != tagToCompare) continue;
        auto it = std::find_if(_touchingEntities.begin(), _touchingEntities.end(),
                               [c](const auto& e) { return e.first.get() == c; });
        // The trigger's own event runs first and its handlers may destroy the container, so a
        // handle is kept and tested before the container's event.
        Ref<Container> keep(c);
        if (it != _touchingEntities.end()) {
            it->second = true;
            OnOverlapStay.invoke();
            if (keep) keep->OnHoverStayEvent.invoke();
        } else {
            _touchingEntities.emplace_back(keep, true);
            OnOverlapEnter.invoke();
            if (keep) keep->OnHoverEnterEvent.invoke();
        }
    }
    // Exits in first-seen order; a destroyed container is forgotten without an event.
    std::vector<Ref<Container>> left;
    for (auto& [c, seen] : _touchingEntities)
        if (!seen) left.push_back(c);
    // Erased before the exit events are raised, so a handler that calls TouchingContainers no
    // longer finds the containers that left.
    std::erase_if(_touchingEntities, [](const auto& e) { return !e.second; });
    for (auto& c : left) {
        if (!c) continue;
        OnOverlapExit.invoke();
        if (c) c->OnHoverExitEvent.invoke();
    }
}

std::vector<Container*> Trigger::TouchingContainers() const {
    std::vector<Container*> out;
    for (auto& [c, seen] : _touchingEntities)
        if (c) out.push_back(c.get());
    return out;
}

ENGINE_COMPONENT(Trigger, "Trigger") {
    t.base<Entity>();
    t.field("OnOverlapEnter", &Trigger::OnOverlapEnter);
    t.field("OnOverlapStay", &Trigger::OnOverlapStay);
    t.field("OnOverlapExit", &Trigger::OnOverlapExit);
}
