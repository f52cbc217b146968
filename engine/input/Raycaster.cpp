/*
 * Tracks live ray casters in one unowned list: construction appends, destruction erases.
 */
#include "engine/input/Raycaster.hpp"

#include <algorithm>

#include "engine/core/Object.hpp"
#include "engine/render/Camera.hpp"

namespace engine {

namespace {
// A function-local static exists from its first use, whatever the order of static initialisation.
std::vector<Raycaster*>& registry() {
    static std::vector<Raycaster*> r;
    return r;
}
}  // namespace

Raycaster::Raycaster() { registry().push_back(this); }
Raycaster::~Raycaster() { std::erase(registry(), this); }

const std::vector<Raycaster*>& Raycaster::all() { return registry(); }

Camera* Raycaster::eventCamera() const {
    if (Camera* c = object().getComponent<Camera>()) return c;
    return Camera::main();
}

}  // namespace engine
