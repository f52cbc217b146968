/*
 * Switches seasonal snow on and off and remembers the choice in the preferences. The stored value
 * is the only record of the state: the handler reads it to choose its picture and direction, and
 * snow objects read it when they start. Later changes reach those objects through the handler's
 * two callback lists, which are raised after the value is stored.
 */
#include "foundation/effects/ChristmasSnow.hpp"

#include "engine/anim/Tweens.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/Preferences.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "foundation/small/IntPreference.hpp"

namespace Plovik::Modules::ChristmasSnowHandler {

bool ChristmasSnowHandler::IsSnowOn() { return prefs::ReadInt(SnowPrefsKey).value_or(0) != 0; }

// Finds the button and its image in awake, because start() already needs the image. A button set
// beforehand wins over one on the same object. Without an image only the picture and the flip drop
// out; storing and notifying still work.
void ChristmasSnowHandler::awake() {
    if (!snowButton) snowButton = object().getComponent<engine::Button>();
    if (engine::Button* b = snowButton.get()) {
        _snowButtonImage = b->object().getComponent<engine::Image>();
        b->onClick.addListener(this, &ChristmasSnowHandler::ToggleSnow);
    }
}

// Announces the stored state without writing it, and sets the sprite directly, with no flip.
void ChristmasSnowHandler::start() {
    const bool on = IsSnowOn();
    if (engine::Image* img = _snowButtonImage.get())
        img->sprite = on ? snowEnabledSprite : snowDisabledSprite;
    if (on)
        onSnowEnabled.invoke();
    else
        onSnowDisabled.invoke();
}

void ChristmasSnowHandler::flip(const engine::AssetRef<engine::Sprite>& sprite) {
    engine::Image* img = _snowButtonImage.get();
    if (!img) return;
    engine::Transform& t = img->transform();
    engine::Ref<engine::Image> ref(img);
    engine::Sequence& s = engine::tween::sequence();
    s.append(engine::tween::localRotate(t, {0, 90, 0}, 0.2f).setEase(engine::Ease::Linear));
    // At 90 degrees the image is edge-on and cannot be seen, so the sprite changes unnoticed. The
    // callback runs 0.2 s later and therefore holds its own copy of the sprite and a checked
    // reference to the image.
    s.appendCallback([ref, sprite] {
        if (engine::Image* i = ref.get()) i->sprite = sprite;
    });
    s.append(engine::tween::localRotate(t, {0, 0, 0}, 0.2f).setEase(engine::Ease::Linear));
}

// The flip is only started here; the preference and the snow change within the same call, about
// 0.2 s before the new picture appears.
void ChristmasSnowHandler::ToggleSnow() {
    if (IsSnowOn()) {
        flip(snowDisabledSprite);
        DisableSnow();
    } else {
        flip(snowEnabledSprite);
        EnableSnow();
    }
}

// Stores before notifying, so a listener that asks IsSnowOn() gets the new answer. The button's
// picture is not touched; ToggleSnow takes care of that.
void ChristmasSnowHandler::EnableSnow() {
    engine::Preferences::setInt(SnowPrefsKey, 1);
    engine::Preferences::save();
    onSnowEnabled.invoke();
}

void ChristmasSnowHandler::DisableSnow() {
    engine::Preferences::setInt(SnowPrefsKey, 0);
    engine::Preferences::save();
    onSnowDisabled.invoke();
}

void ChristmasSnowObject::start() {
    // Subscribes before the object may switch itself off below, since it relies on the handler's
    // list to be switched on again.
    if (auto* h = engine::World::get().findFirst<ChristmasSnowHandler>(true)) {
        h->onSnowEnabled.addListener(this, &ChristmasSnowObject::EnableSnow);
        h->onSnowDisabled.addListener(this, &ChristmasSnowObject::DisableSnow);
    }
    // Reads the stored state itself, because the handler may have raised its lists in its own
    // start() before this object subscribed. Without a handler this is the state it keeps until
    // someone calls it directly.
    if (ChristmasSnowHandler::IsSnowOn())
        EnableSnow();
    else
        DisableSnow();
}

// Acts on the whole object, so everything attached to it is switched along with it.
void ChristmasSnowObject::EnableSnow() { object().setActive(true); }
void ChristmasSnowObject::DisableSnow() { object().setActive(false); }

}  // namespace Plovik::Modules::ChristmasSnowHandler

using Plovik::Modules::ChristmasSnowHandler::ChristmasSnowHandler;
using Plovik::Modules::ChristmasSnowHandler::ChristmasSnowObject;
ENGINE_COMPONENT(ChristmasSnowHandler, "Plovik.Modules.ChristmasSnowHandler.ChristmasSnowHandler") {
    t.field("onSnowEnabled", &ChristmasSnowHandler::onSnowEnabled);
    t.field("onSnowDisabled", &ChristmasSnowHandler::onSnowDisabled);
    t.field("snowEnabledSprite", &ChristmasSnowHandler::snowEnabledSprite);
    t.field("snowDisabledSprite", &ChristmasSnowHandler::snowDisabledSprite);
    t.field("snowButton", &ChristmasSnowHandler::snowButton);
    t.op("ToggleSnow", &ChristmasSnowHandler::ToggleSnow);
    t.op("EnableSnow", &ChristmasSnowHandler::EnableSnow);
    t.op("DisableSnow", &ChristmasSnowHandler::DisableSnow);
}
ENGINE_COMPONENT(ChristmasSnowObject, "Plovik.Modules.ChristmasSnowHandler.ChristmasSnowObject") {
    t.op("EnableSnow", &ChristmasSnowObject::EnableSnow);
    t.op("DisableSnow", &ChristmasSnowObject::DisableSnow);
}
