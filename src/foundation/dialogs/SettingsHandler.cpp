/*
 * Keeps the two switches of the settings panel in step with the stored preferences and shows or
 * hides the panel through the common canvas handler. The stored values lead: a flipped switch is
 * stored first, then RefreshSettings copies the stored values back to both switches, and the same
 * refresh runs before the panel is shown. Showing and hiding also report the current page to the
 * system back handler. start() has to run first, because it reads the version name and adds the
 * listeners.
 */
#include "foundation/dialogs/SettingsHandler.hpp"

#include "engine/core/Object.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/platform/OpenUrl.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/Toggle.hpp"
#include "foundation/LocalizationManager.hpp"
#include "foundation/PluginManager.hpp"
#include "foundation/PreferencesHandler.hpp"
#include "foundation/SystemBackHandler.hpp"
#include "foundation/dialogs/CommonCanvasHandler.hpp"
#include "foundation/dialogs/DialogSupport.hpp"
#include "services/parents/EmailHandler.hpp"
#include "services/parents/ParentServicesSettings.hpp"

using namespace engine;
using OrvoPlugin::Modules::Localization::LocalizationManager;

namespace Plovik {

namespace {
// Without a SystemBackHandler instance the page change is dropped and the panel itself still opens
// and closes.
void setPage(SystemBackHandler::Page p) {
    if (SystemBackHandler* b = SystemBackHandler::Instance()) b->SetCurrentPage(p);
}
}  // namespace

void SettingsHandler::start() {
    // Read before UpdateVersionLine, because UpdateString appends this name to the label.
    versionName = DeviceInfo::versionName();
    UpdateVersionLine();
    if (Toggle* t = musicToggleBtn.get())
        t->onValueChanged.addListener(AnyRef(this), [this](bool on) { OnMusicToggled(on); });
    else
        dialogs::Missing("SettingsHandler", "musicToggleBtn", "the music switch");
    if (Toggle* t = soundsToggleBtn.get())
        t->onValueChanged.addListener(AnyRef(this), [this](bool on) { OnSoundsToggled(on); });
    else
        dialogs::Missing("SettingsHandler", "soundsToggleBtn", "the sounds switch");
    if (Button* b = closeButton.get()) b->onClick.addListener(AnyRef(this), [this] { HideSettings(); });
    // The listeners are already added here, so a missing panel skips only its preparation;
    // ShowSettings and HideSettings check for it again themselves.
    if (!settings) return dialogs::Missing("SettingsHandler", "settings", "preparing the panel");
    if (CommonCanvasHandler* c = CommonCanvasHandler::Instance()) c->InitPanel(settings.get());
}

void SettingsHandler::UpdateVersionLine() {
    UpdateString(LocalizationManager::GetLocalizedText("version", "Version:"));
}

// Joins label and version name with one space: "Version:" and a version name of "1.2" give
// "Version: 1.2".
void SettingsHandler::UpdateString(const std::string& s) {
    if (Text* t = versionInfoText.get())
        t->setText(s + " " + versionName);
    else
        dialogs::Missing("SettingsHandler", "versionInfoText", "the version line");
}

void SettingsHandler::ShowSettings() {
    if (!settings) return dialogs::Missing("SettingsHandler", "settings", "ShowSettings");
    // Runs before the panel becomes visible, so it opens with the stored switch positions and a
    // freshly fetched version label.
    RefreshSettings();
    if (CommonCanvasHandler* c = CommonCanvasHandler::Instance())
        c->SetVisibility(PanelVisibility::Show, settings.get());
    setPage(SystemBackHandler::Page::Settings);
}

void SettingsHandler::HideSettings() {
    if (!settings) return dialogs::Missing("SettingsHandler", "settings", "HideSettings");
    dialogs::PlayCommon(CommonSound::ButtonClick);
    if (CommonCanvasHandler* c = CommonCanvasHandler::Instance())
        c->SetVisibility(PanelVisibility::Hide, settings.get());
    // Goes to Home whichever page was current before ShowSettings. When the panel is missing, the
    // early return above leaves the page unchanged.
    setPage(SystemBackHandler::Page::Home);
}

void SettingsHandler::RefreshSettings() {
    // A toggle out of step with its stored switch raises its handler here (setIsOn notifies changes).
    if (Toggle* t = soundsToggleBtn.get()) t->setIsOn(IsSfxEnabled());
    // With music stored as off and the switch still on, setIsOn(false) calls
    // OnMusicToggled(false), which stores off again, pauses the music, plays the click and logs
    // the event just as a tap would. The refresh nested in that handler finds the switch in step,
    // so the chain ends there.
    if (Toggle* t = musicToggleBtn.get()) t->setIsOn(IsBgmEnabled());
    UpdateVersionLine();
}

void SettingsHandler::OnMusicToggled(bool status) {
    // Stored before the refresh below, which reads the value back: with the old value still stored
    // it would flip the switch again and re-enter this handler.
    PreferencesHandler::SetPrefValue(PrefsAttribute::MusicStatus, status);
    if (PluginManager* pm = PluginManager::Instance()) {
        if (status)
            pm->PlayBgSound();
        else
            pm->PauseBgMusic();
    }
    RefreshSettings();
    dialogs::PlayCommon(CommonSound::ButtonClick);
    dialogs::LogEvent("music_turn_on_off", {{"status", status ? "on" : "off"}});
}

void SettingsHandler::OnSoundsToggled(bool status) {
    // Same order as for music: store, then refresh, so the refresh finds this switch already in
    // step.
    PreferencesHandler::SetPrefValue(PrefsAttribute::SoundsStatus, status);
    RefreshSettings();
    dialogs::PlayCommon(CommonSound::ButtonClick);  // heard only when sounds were switched on
    dialogs::LogEvent("SFX_Turn_on_off", {{"status", status ? "on" : "off"}});
}

void SettingsHandler::OnSupportClicked() {
    dialogs::PlayCommon(CommonSound::ButtonClick);
    EmailHandler::SendEmail("");
}

// Does not write the "Rated" mark, so a tap here does not count as a rating for the rate-us
// dialogs.
void SettingsHandler::OnRateUsClicked() {
    dialogs::PlayCommon(CommonSound::ButtonClick);
    OpenUrl::open(ParentServicesSettings::get().StoreAppPageLink());
    dialogs::LogEvent("Rate_button_tap", {{"Rate_button_tap", "Rate_button_tap"}});
}

bool SettingsHandler::IsBgmEnabled() const {
    return PreferencesHandler::GetStatus(PrefsAttribute::MusicStatus);
}
bool SettingsHandler::IsSfxEnabled() const {
    return PreferencesHandler::GetStatus(PrefsAttribute::SoundsStatus);
}

}  // namespace Plovik

using Plovik::SettingsHandler;
// The toggle handlers are not registered as operations, since start() connects them in code;
// versionName is left out because start() fills it from the device.
ENGINE_COMPONENT(SettingsHandler, "Plovik.SettingsHandler") {
    t.field("settings", &SettingsHandler::settings);
    t.field("musicToggleBtn", &SettingsHandler::musicToggleBtn);
    t.field("soundsToggleBtn", &SettingsHandler::soundsToggleBtn);
    t.field("closeButton", &SettingsHandler::closeButton);
    t.field("versionInfoText", &SettingsHandler::versionInfoText);
    t.op("ShowSettings", &SettingsHandler::ShowSettings);
    t.op("HideSettings", &SettingsHandler::HideSettings);
    t.op("OnSupportClicked", &SettingsHandler::OnSupportClicked);
    t.op("OnRateUsClicked", &SettingsHandler::OnRateUsClicked);
}
