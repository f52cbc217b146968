/*
 * Answers whether the pointer is down and where, from one shared state. The input module is
 * combined with the presses, moves and releases fed in by callers. An installed query takes the
 * place of both sources until it is cleared.
 */
#include "coloring/ColoringPointer.hpp"

#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"

namespace OrvoBase::Core::GameTemplates::Coloring {

namespace {
struct State {
    bool held = false;
    engine::Vec2 position{0, 0};
    std::function<bool()> heldQuery;
    std::function<engine::Vec2()> positionQuery;
};
State& state() {
    static State s;
    return s;
}
[[maybe_unused]] const bool kReset =
    (engine::registerStaticReset([] { ColoringPointerState::reset(); }), true);
}  // namespace

bool ColoringPointerState::held() {
    if (state().heldQuery) return state().heldQuery();
    return state().held || engine::Input::touchCount() > 0 || engine::Input::getMouseButton(0);
}
// Tries the first touch, then the mouse, then the last fed position, which stays readable after a
// release.
engine::Vec2 ColoringPointerState::position() {
    if (state().positionQuery) return state().positionQuery();
    if (engine::Input::touchCount() > 0) return engine::Input::getTouch(0).position;
    if (engine::Input::getMouseButton(0)) return engine::Input::mousePosition();
    return state().position;
}
void ColoringPointerState::setQuery(std::function<bool()> h, std::function<engine::Vec2()> p) {
    state().heldQuery = std::move(h);
    state().positionQuery = std::move(p);
}
void ColoringPointerState::clearQuery() { setQuery({}, {}); }
void ColoringPointerState::pressed(engine::Vec2 p) {
    state().held = true;
    state().position = p;
}
void ColoringPointerState::moved(engine::Vec2 p) { state().position = p; }
void ColoringPointerState::released(engine::Vec2 p) {
    state().held = false;
    state().position = p;
}
// Replacing the whole state also drops installed queries, not just the held flag and position.
void ColoringPointerState::reset() { state() = State{}; }

}  // namespace OrvoBase::Core::GameTemplates::Coloring
