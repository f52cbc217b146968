#pragma once
// In-memory object references used while copying objects: a reference to an object outside the
// copy is written as its handle, so the copy keeps pointing at the same live object.
#include <charconv>
#include <string>
#include <string_view>

#include "engine/core/Handle.hpp"
#include "engine/core/Object.hpp"

namespace engine {

inline constexpr char kHandlePathMark = '\x1b';

inline std::string handlePath(const Object* o) {
    return std::string(1, kHandlePathMark) + std::to_string(o->handleSlot()) + ":" +
           std::to_string(o->handleGeneration());
}

inline bool isHandlePath(std::string_view p) { return !p.empty() && p.front() == kHandlePathMark; }

// The live object a handle path names; null when it is gone or the text is not a handle path.
inline Object* objectFromHandlePath(std::string_view p) {
    if (!isHandlePath(p)) return nullptr;
    uint32_t slot = 0, gen = 0;
    auto colon = p.find(':');
    if (colon == std::string_view::npos) return nullptr;
    if (std::from_chars(p.data() + 1, p.data() + colon, slot).ec != std::errc()) return nullptr;
    if (std::from_chars(p.data() + colon + 1, p.data() + p.size(), gen).ec != std::errc()) return nullptr;
    if (slot == 0 || slot >= detail::g_handleSlots.size()) return nullptr;
    const auto& s = detail::g_handleSlots[slot];
    if (s.generation != gen || !s.target) return nullptr;
    return dynamic_cast<Object*>(s.target);
}

}  // namespace engine
