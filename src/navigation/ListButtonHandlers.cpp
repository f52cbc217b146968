/*
 * Wires list buttons to caller-supplied actions and sprites. Both handlers look up a button bound
 * in scene data, clear its listeners and add a single new one, so setting up a reused list entry
 * again does not stack actions. One routes the click through its own Onclick, which scene data can
 * also call; the other hands the action straight to the button.
 */
#include "navigation/ListButtonHandlers.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"

using namespace engine;

void SelectionButtonHandler::SetAction(std::function<void()> action) {
    // Stored before the button check, so Onclick still runs the action when no button is bound.
    Action = std::move(action);
    Button* b = button.get();
    if (!b) {
        log::warning("SelectionButtonHandler.button is not set on " + object().path());
        return;
    }
    b->onClick.removeAllListeners();
    Ref<SelectionButtonHandler> self = this;
    b->onClick.addListener([self] {
        if (self) self->Onclick();
    });
}

void SelectionButtonHandler::Onclick() {
    if (Action) Action();
}

void SubSelectionButtonHandler::SetButton(std::shared_ptr<Sprite> sprite, std::function<void()> action) {
    Button* b = button.get();
    if (!b) {
        log::warning("SubSelectionButtonHandler.button is not set on " + object().path());
        return;
    }
    if (auto* img = b->object().getComponent<Image>()) {
        img->setSprite(std::move(sprite));
        img->setColor(Color(1, 1, 1, 1));
    }
    b->onClick.removeAllListeners();
    b->onClick.addListener(std::move(action));
    if (Image* o = overlayImg.get()) o->object().setActive(false);
}

void SubSelectionButtonHandler::SetButton(std::shared_ptr<Sprite> buttonSprite,
                                          std::shared_ptr<Sprite> overlaySprite,
                                          std::function<void()> action) {
    // If the button is unset this call only warns and returns, and the overlay below still gets
    // its sprite and is hidden.
    SetButton(std::move(buttonSprite), std::move(action));
    if (Image* o = overlayImg.get()) {
        o->setSprite(std::move(overlaySprite));
        o->object().setActive(false);
    }
}

ENGINE_COMPONENT(SelectionButtonHandler, "SelectionButtonHandler") {
    t.field("button", &SelectionButtonHandler::button);
    t.op("Onclick", &SelectionButtonHandler::Onclick);
}

ENGINE_COMPONENT(SubSelectionButtonHandler, "SubSelectionButtonHandler") {
    t.field("button", &SubSelectionButtonHandler::button);
    t.field("overlayImg", &SubSelectionButtonHandler::overlayImg);
}
