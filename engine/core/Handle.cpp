/*
 * Gives each handle target a slot in a shared table and recycles slots through a free list
 * threaded through the table; releasing a slot changes its generation, so older Refs stop
 * matching.
 */
#include "engine/core/Handle.hpp"

namespace engine {

HandleBase::HandleBase() {
    auto& slots = detail::g_handleSlots;
    if (detail::g_firstFreeSlot != 0) {
        slot_ = detail::g_firstFreeSlot;
        detail::g_firstFreeSlot = slots[slot_].nextFree;
    } else {
        slot_ = static_cast<uint32_t>(slots.size());
        slots.push_back({});
    }
    slots[slot_].target = this;
    slots[slot_].nextFree = 0;
    generation_ = slots[slot_].generation;
}

HandleBase::~HandleBase() { invalidateHandle(); }

void HandleBase::invalidateHandle() {
    // The destructor calls this again after an early invalidation; without the check the slot
    // would be released twice.
    if (slot_ == 0) return;
    auto& s = detail::g_handleSlots[slot_];
    s.target = nullptr;
    ++s.generation;
    if (s.generation == 0) s.generation = 1;
    s.nextFree = detail::g_firstFreeSlot;
    detail::g_firstFreeSlot = slot_;
    slot_ = 0;
}

}  // namespace engine
