/*
 * Blocks touch by switching one panel object on and off; the panel's own active flag is the only
 * state, so nothing else has to be kept in step.
 */
#include "foundation/dialogs/TouchBlockHandler.hpp"

#include "engine/core/Object.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "foundation/dialogs/DialogSupport.hpp"

namespace Plovik {

// Begins unblocked: a BlockTouch(true) made before start() is undone here.
void TouchBlockHandler::start() {
    if (engine::Object* p = touchBlockPanel.get())
        p->setActive(false);
    else
        dialogs::Missing("TouchBlockHandler", "touchBlockPanel", "hiding the blocker");
}

void TouchBlockHandler::BlockTouch(bool value) {
    if (engine::Object* p = touchBlockPanel.get())
        p->setActive(value);
    else
        dialogs::Missing("TouchBlockHandler", "touchBlockPanel",
                         value ? "blocking touch" : "unblocking touch");
}

// A missing panel reads as false, the same answer as a hidden one.
bool TouchBlockHandler::IsTouchEnabled() const {
    engine::Object* p = touchBlockPanel.get();
    return p && p->activeSelf();
}

}  // namespace Plovik

using Plovik::TouchBlockHandler;
ENGINE_COMPONENT(TouchBlockHandler, "Plovik.TouchBlockHandler") {
    t.field("touchBlockPanel", &TouchBlockHandler::touchBlockPanel);
}
