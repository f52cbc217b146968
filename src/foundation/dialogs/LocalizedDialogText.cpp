/*
 * Writes the text on enable and again on every update until the table is loaded, after which
 * update() does no more work.
 */
#include "foundation/dialogs/LocalizedDialogText.hpp"

#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/ui/Text.hpp"
#include "foundation/LocalizationManager.hpp"

using OrvoPlugin::Modules::Localization::LocalizationManager;

// Clearing the flag makes each enabling look the text up afresh.
void LocalizedDialogText::onEnable() {
    localised_ = false;
    Apply();
}

void LocalizedDialogText::update() {
    if (!localised_) Apply();
}

void LocalizedDialogText::Apply() {
    // Records whether this lookup had a loaded table; if not, the next update() repeats it.
    localised_ = LocalizationManager::IsLoaded();
    if (auto* t = object().getComponent<engine::Text>())
        t->setText(LocalizationManager::GetLocalizedText(key, fallback));
}

ENGINE_COMPONENT(LocalizedDialogText, "LocalizedDialogText") {
    t.field("key", &LocalizedDialogText::key);
    t.field("fallback", &LocalizedDialogText::fallback);
}
