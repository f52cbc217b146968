/*
 * Pointer clicks and the "Press" operation share one method, which raises the list only while
 * active and interactable.
 */
#include "engine/ui/Button.hpp"

#include "engine/ui/UiFields.hpp"

namespace engine {

void Button::press() {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    onClick.invoke();
}

ENGINE_COMPONENT(Button, "Button") {
    t.base<Selectable>();
    t.field("onClick", &Button::onClick);
    t.op("Press", &Button::press);
}

}  // namespace engine
