#pragma once
// Pointer events as the colouring components receive them, and the pointer state the spray polls.
#include <functional>

#include "engine/core/Types.hpp"

namespace OrvoBase::Core::GameTemplates::Coloring {

struct ColoringPointer {
    engine::Vec2 position{0, 0};  // screen pixels, origin bottom-left
    int pointerId = 0;
};

// "Is a finger or the primary mouse button down, and where is the first one": read by the spray every
// frame. By default it asks the input module, and also follows the pointer events handed to the relays
// directly; a screen may install its own query.
class ColoringPointerState {
  public:
    static bool held();
    static engine::Vec2 position();
    static void setQuery(std::function<bool()> held, std::function<engine::Vec2()> position);
    static void clearQuery();
    // Fed by the relays.
    static void pressed(engine::Vec2 p);
    static void moved(engine::Vec2 p);
    static void released(engine::Vec2 p);
    static void reset();
};

}  // namespace OrvoBase::Core::GameTemplates::Coloring
