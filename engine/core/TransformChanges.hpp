#pragma once
// A count that goes up whenever any transform's local pose or parent changes (every Transform setter
// bumps it): a reader that saw the same count knows that no world pose anywhere has changed since.
#include <cstdint>

namespace engine {

namespace detail {
extern uint64_t transformChangeCount;
}

inline uint64_t transformChangeCount() { return detail::transformChangeCount; }

}  // namespace engine
