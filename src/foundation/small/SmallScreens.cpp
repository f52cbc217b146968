/*
 * Holds three independent components that share no state with each other. One animates a button
 * and switches scene on a click, one stores the user's yes as an int preference, and one flips a
 * flag on the touch feedback handler. The services they use are looked up at the moment of use,
 * and an absent one makes that step a no-op.
 */
#include "foundation/small/SmallScreens.hpp"

#include <cmath>

#include "engine/core/Object.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/platform/Preferences.hpp"
#include "engine/ui/Button.hpp"
#include "foundation/GameScenes.hpp"
#include "foundation/PluginManager.hpp"
#include "foundation/SystemBackHandler.hpp"
#include "foundation/dialogs/CommonCanvasHandler.hpp"
#include "foundation/dialogs/DialogSupport.hpp"
#include "foundation/feedback/TouchFeedbackHandler.hpp"
#include "foundation/small/IntPreference.hpp"

float MoreAppSceneHandler::PulseScale(float t, float speed) {
    const float r = std::fmod(t * speed, 0.08f);
    return 1.f + 0.04f - std::fabs(r - 0.04f);
}

void MoreAppSceneHandler::awake() {
    if (engine::Button* b = playButton.get())
        b->onClick.addListener(engine::AnyRef(this), [] {
            if (PluginManager* pm = PluginManager::Instance()) pm->SwitchScene(GameScenes::HomeScene);
        });
}

void MoreAppSceneHandler::update() {
    if (engine::Button* b = playButton.get()) {
        // Computed from absolute time instead of being accumulated, so the pulse does not depend
        // on frame rate. It replaces the button's own scale every frame.
        const float s = PulseScale(engine::Time::time(), playBtnSpeed);
        b->transform().setLocalScale({s, s, 1.f});
    }
}

void ImageSavePermissionDailogHandler::start() {
    if (engine::Button* y = _yesButton.get())
        y->onClick.addListener(this, &ImageSavePermissionDailogHandler::GrantedPermission);
    // No only closes the dialog: nothing is written, so a refusal looks the same as never having
    // answered.
    if (engine::Button* n = _noButton.get())
        n->onClick.addListener(this, &ImageSavePermissionDailogHandler::HidePopup);
}

void ImageSavePermissionDailogHandler::ShowPopup() {
    if (auto* c = Plovik::CommonCanvasHandler::Instance())
        c->SetVisibility(Plovik::PanelVisibility::Show, _ImageSavePermissionDailog.get());
}

void ImageSavePermissionDailogHandler::GrantedPermission() {
    dialogs::PlayCommon(CommonSound::PlayButtonClick);
    engine::Preferences::setInt(ImagePermissionKey, 1);
    // Saved at once, so the answer does not wait for a later save.
    engine::Preferences::save();
    HidePopup();
}

void ImageSavePermissionDailogHandler::HidePopup() {
    dialogs::PlayCommon(CommonSound::PlayButtonClick);
    if (auto* c = Plovik::CommonCanvasHandler::Instance())
        c->SetVisibility(Plovik::PanelVisibility::Hide, _ImageSavePermissionDailog.get());
    // Runs even without a canvas handler, so the back handler's current page is reset either way.
    if (SystemBackHandler* b = SystemBackHandler::Instance())
        b->SetCurrentPage(SystemBackHandler::Page::None);
}

bool ImageSavePermissionDailogHandler::HasUserGrantedPermission() {
    // A missing key falls back to 0 and so reads as not granted, without a log line.
    return prefs::ReadInt(ImagePermissionKey).value_or(0) == 1;
}

// Level 28 gives false, 29 gives true.
bool ImageSavePermissionDailogHandler::IsAndroid29OrAbove() { return engine::DeviceInfo::apiLevel() > 28; }

namespace {
using Plovik::Modules::TouchFeedback::Scripts::TouchFeedbackHandler;
void SetTouchFeedback(bool on) {
    if (auto* h = engine::World::get().findFirst<TouchFeedbackHandler>(true)) h->_enableTouchEffect = on;
}
}  // namespace

void ToggleTouchEffectFromSelf::onEnable() { SetTouchFeedback(false); }
// Sets the flag to true outright; the value it had before onEnable is not remembered.
void ToggleTouchEffectFromSelf::onDisable() { SetTouchFeedback(true); }

ENGINE_COMPONENT(MoreAppSceneHandler, "MoreAppSceneHandler") {
    t.field("playButton", &MoreAppSceneHandler::playButton);
    t.field("playBtnSpeed", &MoreAppSceneHandler::playBtnSpeed);
}
ENGINE_COMPONENT(ImageSavePermissionDailogHandler, "ImageSavePermissionDailogHandler") {
    t.field("_ImageSavePermissionDailog", &ImageSavePermissionDailogHandler::_ImageSavePermissionDailog);
    t.field("_yesButton", &ImageSavePermissionDailogHandler::_yesButton);
    t.field("_noButton", &ImageSavePermissionDailogHandler::_noButton);
    t.op("ShowPopup", &ImageSavePermissionDailogHandler::ShowPopup);
    t.op("HidePopup", &ImageSavePermissionDailogHandler::HidePopup);
    t.op("GrantedPermission", &ImageSavePermissionDailogHandler::GrantedPermission);
}
// Has no fields: being on an object is all the setup it needs.
ENGINE_COMPONENT(ToggleTouchEffectFromSelf, "ToggleTouchEffectFromSelf") {}
