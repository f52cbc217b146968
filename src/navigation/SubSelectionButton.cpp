/*
 * Looks up the Button on its own object when it wakes and keeps the reference, which the
 * sub-selection screen uses to attach its tap listener; without a Button it logs a warning and the
 * reference stays empty.
 */
#include "navigation/SubSelectionButton.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/ui/Button.hpp"

namespace MainApp::Scripts::SubSelectionScene {
void SubSelectionButton::awake() {
    buttonReference = object().getComponent<engine::Button>();
    if (!buttonReference) engine::log::warning("SubSelectionButton on " + object().path() + " has no button");
}
}  // namespace MainApp::Scripts::SubSelectionScene

using MainApp::Scripts::SubSelectionScene::SubSelectionButton;
ENGINE_COMPONENT(SubSelectionButton, "MainApp.Scripts.SubSelectionScene.SubSelectionButton") {}
