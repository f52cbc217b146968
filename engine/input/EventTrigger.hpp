#pragma once
// A component that receives every pointer event kind and raises the callbacks registered for it. Entries
// come from scene data ("triggers": [{"eventID": "PointerClick", "callback": [...]}]) or are added at run
// time.
#include <functional>
#include <vector>

#include "engine/core/CallbackList.hpp"
#include "engine/core/Component.hpp"
#include "engine/input/EventHandlers.hpp"

namespace engine {

class EventTrigger : public Component,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler,
                     public IScrollHandler {
  public:
    struct Entry {
        EventTriggerType eventID = EventTriggerType::PointerClick;
        CallbackList<PointerEventData&> callback;
    };

    std::vector<Entry> triggers;

    // The entry for a kind, created when missing.
    Entry& entry(EventTriggerType kind);
    // Adds a callback to the kind's entry; returns the handle for removeListener.
    ListenerHandle addListener(EventTriggerType kind, std::function<void(PointerEventData&)> fn);
    bool removeListener(EventTriggerType kind, ListenerHandle h);
    // Removes every entry of the kind.
    void removeEntries(EventTriggerType kind);

    void onPointerEnter(PointerEventData& e) override { raise(EventTriggerType::PointerEnter, e); }
    void onPointerExit(PointerEventData& e) override { raise(EventTriggerType::PointerExit, e); }
    void onPointerDown(PointerEventData& e) override { raise(EventTriggerType::PointerDown, e); }
    void onPointerUp(PointerEventData& e) override { raise(EventTriggerType::PointerUp, e); }
    void onPointerClick(PointerEventData& e) override { raise(EventTriggerType::PointerClick, e); }
    void onInitializePotentialDrag(PointerEventData& e) override {
        raise(EventTriggerType::InitializePotentialDrag, e);
    }
    void onBeginDrag(PointerEventData& e) override { raise(EventTriggerType::BeginDrag, e); }
    void onDrag(PointerEventData& e) override { raise(EventTriggerType::Drag, e); }
    void onEndDrag(PointerEventData& e) override { raise(EventTriggerType::EndDrag, e); }
    void onDrop(PointerEventData& e) override { raise(EventTriggerType::Drop, e); }
    void onScroll(PointerEventData& e) override { raise(EventTriggerType::Scroll, e); }

  private:
    void raise(EventTriggerType kind, PointerEventData& e);
};

}  // namespace engine
