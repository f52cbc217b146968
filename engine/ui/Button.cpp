#include "engine/ui/Button.hpp"

#include "engine/ui/UiFields.hpp"

namespace engine {

void Button::press() {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    onClick.raise();
}

ENGINE_COMPONENT(Button, "Button") {
    t.base<Selectable>();
    t.op("Press", &Button::press);
}

}  // namespace engine
