/*
 * Replaces the text of the object's Text component with the localized text for the key, at start
 * and whenever Refresh is called.
 */
#include "navigation/LocalizedLabel.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/ui/Text.hpp"
#include "foundation/LocalizationManager.hpp"

using namespace engine;

void LocalizedLabel::start() { Refresh(); }

void LocalizedLabel::Refresh() {
    Text* text = object().getComponent<Text>();
    if (!text) {
        log::warning("LocalizedLabel on " + object().path() + " has no Text");
        return;
    }
    // The current text goes in as the fallback, so a repeated Refresh falls back to the last text
    // shown.
    text->setText(
        OrvoPlugin::Modules::Localization::LocalizationManager::GetLocalizedText(key, text->text()));
}

ENGINE_COMPONENT(LocalizedLabel, "LocalizedLabel") {
    t.field("key", &LocalizedLabel::key);
    t.op("Refresh", &LocalizedLabel::Refresh);
}
