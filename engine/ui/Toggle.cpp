/*
 * Implements an on/off switch and the group that keeps at most one of its active toggles on when
 * one is turned on. Every change of state goes through Toggle::set, which may refuse it, then
 * updates the graphic, lets the group switch the others off and finally raises the callback.
 * Toggles register with their group while enabled and leave it when disabled.
 */
#include "engine/ui/Toggle.hpp"

#include <algorithm>

#include "engine/core/RefCodec.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/ui/Graphic.hpp"

namespace engine {

void Toggle::set(bool on, bool notify) {
    if (on == isOn_) return;
    if (!on && groupRef && !groupRef->allowSwitchOff && isActiveAndEnabled()) {
        // The last toggle on in a strict group stays on.
        bool othersOn = false;
        for (Toggle* t : groupRef->activeToggles())
            if (t != this && t->isOn()) othersOn = true;
        if (!othersOn) return;
    }
    // Must be set before the group is told: switching the others off runs this same function on
    // them, and in a strict group that succeeds only because this toggle already counts as on.
    // Their callbacks run before this one's.
    isOn_ = on;
    updateGraphic();
    if (on && groupRef) groupRef->notifyToggleOn(*this, notify);
    if (notify) onValueChanged.invoke(isOn_);
}

void Toggle::setIsOn(bool on) { set(on, true); }
void Toggle::setIsOnWithoutNotify(bool on) { set(on, false); }

void Toggle::pointerClick() {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    setIsOn(!isOn_);
}

// Leaves the old group before the reference is replaced. An inactive toggle joins the new one
// later, in onEnable.
void Toggle::setGroup(ToggleGroup* g) {
    if (groupRef) groupRef->unregisterToggle(*this);
    groupRef = g;
    if (g && isActiveAndEnabled()) {
        g->registerToggle(*this);
        // A toggle that is on when it joins wins over one already on in the group.
        if (isOn_) g->notifyToggleOn(*this);
    }
}

void Toggle::onEnable() {
    Selectable::onEnable();
    if (groupRef) groupRef->registerToggle(*this);
    updateGraphic();
}
void Toggle::onDisable() {
    Selectable::onDisable();
    if (groupRef) groupRef->unregisterToggle(*this);
}

void Toggle::updateGraphic() {
    if (Graphic* g = graphic.get()) g->setAlpha(isOn_ ? 1.f : 0.f);
}

// Both setGroup and onEnable can register the same toggle, so duplicates are ignored.
void ToggleGroup::registerToggle(Toggle& t) {
    for (auto& r : toggles_)
        if (r.get() == &t) return;
    toggles_.push_back(&t);
}
void ToggleGroup::unregisterToggle(Toggle& t) {
    // Also drops references whose toggle no longer exists.
    std::erase_if(toggles_, [&](const Ref<Toggle>& r) { return !r || r.get() == &t; });
}
// Returns a new list, so a callback that registers or unregisters toggles does not upset a loop
// over it.
std::vector<Toggle*> ToggleGroup::activeToggles() const {
    std::vector<Toggle*> out;
    for (auto& r : toggles_)
        if (Toggle* t = r.get(); t && t->isActiveAndEnabled()) out.push_back(t);
    return out;
}
void ToggleGroup::notifyToggleOn(Toggle& on, bool notify) {
    for (Toggle* t : activeToggles())
        if (t != &on && t->isOn()) {
            if (notify)
                t->setIsOn(false);
            else
                t->setIsOnWithoutNotify(false);
        }
}
bool ToggleGroup::anyTogglesOn() const {
    auto a = activeToggles();
    return std::any_of(a.begin(), a.end(), [](Toggle* t) { return t->isOn(); });
}
void ToggleGroup::setAllTogglesOff(bool notify) {
    bool keep = allowSwitchOff;
    // Lifted for the loop, since otherwise the last toggle on would refuse to go off; the caller's
    // setting is put back afterwards.
    allowSwitchOff = true;
    for (Toggle* t : activeToggles()) {
        if (notify)
            t->setIsOn(false);
        else
            t->setIsOnWithoutNotify(false);
    }
    allowSwitchOff = keep;
}

ENGINE_COMPONENT(Toggle, "Toggle") {
    t.base<Selectable>();
    t.field("onValueChanged", &Toggle::onValueChanged);
    t.field("graphic", &Toggle::graphic);
    t.field("group", &Toggle::groupRef);
    // Setting the property raises no callback, unlike the set_isOn operation.
    t.property("isOn", &Toggle::isOn, &Toggle::setIsOnWithoutNotify);
    t.op("set_isOn", &Toggle::setIsOn);
    t.op("SetIsOn", &Toggle::setIsOn);
    t.op("SetIsOnWithoutNotify", &Toggle::setIsOnWithoutNotify);
}

ENGINE_COMPONENT(ToggleGroup, "ToggleGroup") {
    t.field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
    t.op("SetAllTogglesOff", &ToggleGroup::setAllTogglesOff);
}

}  // namespace engine
