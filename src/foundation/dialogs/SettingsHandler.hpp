#pragma once
// The settings panel: music and sound toggles kept in step with the stored switches, the version
// line, the support e-mail and the store's rate entry. The panel itself is reached behind the
// parental gate, so its two outside links open at once.
#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Object.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/Toggle.hpp"
#include "foundation/ServiceHandlers.hpp"

namespace Plovik {

class SettingsHandler : public engine::Component, public ISettingsHandler {
  public:
    engine::Ref<engine::Object> settings;
    engine::Ref<engine::Toggle> musicToggleBtn;
    engine::Ref<engine::Toggle> soundsToggleBtn;
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Text> versionInfoText;
    std::string versionName;

    void start() override;

    void ShowSettings() override;
    void HideSettings() override;
    void RefreshSettings();
    void OnMusicToggled(bool status);
    void OnSoundsToggled(bool status);
    void OnSupportClicked();
    void OnRateUsClicked();
    bool IsBgmEnabled() const;
    bool IsSfxEnabled() const;
    void UpdateString(const std::string& s);

  private:
    void UpdateVersionLine();
};

}  // namespace Plovik
