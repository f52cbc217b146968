/*
 * Turns a press and drag on a UI area into a stick vector. The press fixes the origin and the
 * pointer, each drag of that pointer goes through follow(), and release or disabling recentres.
 * Enabled joysticks also queue in a shared list, from which current() picks the newest.
 */
#include "engine/input/Joystick.hpp"

#include <vector>

#include "engine/core/Object.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"

namespace engine {

namespace {
std::vector<Ref<Joystick>>& enabledOrder() {
    static std::vector<Ref<Joystick>> v;
    return v;
}
// Registered during static initialisation, so the list is emptied whenever the static resets run.
const bool g_reset = [] {
    registerStaticReset([] { enabledOrder().clear(); });
    return true;
}();
}  // namespace

Joystick* Joystick::current() {
    auto& v = enabledOrder();
    // Entries that died or went inactive are dropped here; a joystick gets back in through
    // onEnable.
    std::erase_if(v, [](const Ref<Joystick>& r) { return !r || !r->isActiveAndEnabled(); });
    return v.empty() ? nullptr : v.back().get();
}

void Joystick::onEnable() {
    std::erase_if(enabledOrder(), [this](const Ref<Joystick>& r) { return r.get() == this; });
    enabledOrder().emplace_back(this);
}
void Joystick::onDisable() {
    // Recentring first keeps a stick disabled in mid drag from reporting its last deflection.
    recentre();
    std::erase_if(enabledOrder(), [this](const Ref<Joystick>& r) { return !r || r.get() == this; });
}

void Joystick::onPointerDown(PointerEventData& e) {
    Transform* c = centre.get() ? centre.get() : &transform();
    // The centre's screen point; without one the press point is the centre.
    if (!input::screenPointOf(c->object(), origin_)) origin_ = e.position;
    held_ = true;
    pointer_ = e.pointerId;
    follow(e.position);
}
void Joystick::onDrag(PointerEventData& e) {
    if (held_ && e.pointerId == pointer_) follow(e.position);
}
void Joystick::onPointerUp(PointerEventData& e) {
    if (e.pointerId == pointer_) recentre();
}

// With radius 100, an offset of (30, 40) gives (0.3, 0.4); (300, 400) gives (3, 4), length 5, and
// is cut to (0.6, 0.8).
void Joystick::follow(Vec2 screen) {
    Vec2 d = screen - origin_;
    Vec2 v = radius > 0 ? d / radius : Vec2(0, 0);
    float l = glm::length(v);
    if (l > 1.f) v /= l;
    input_ = v;
    if (Transform* h = handle.get())
        h->setLocalPosition({v.x * handleRange, v.y * handleRange, h->localPosition().z});
}

void Joystick::recentre() {
    held_ = false;
    input_ = {0, 0};
    if (Transform* h = handle.get()) h->setLocalPosition({0, 0, h->localPosition().z});
}

ENGINE_COMPONENT(Joystick, "Joystick") {
    t.field("handle", &Joystick::handle);
    t.field("centre", &Joystick::centre);
    t.field("radius", &Joystick::radius);
    t.field("handleRange", &Joystick::handleRange);
}

}  // namespace engine
