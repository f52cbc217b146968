#pragma once
// A developer screen's buttons for the shared dialogs: each operation opens one dialog through the
// services facade, as the app's screens do.
#include "engine/core/Component.hpp"

class DialogsTestScreen : public engine::Component {
  public:
    void ShowSettingsBehindGate();
    void ShowPopUpWithNoButton();
    void ShowPopUpWithSingleButton();
    void ShowPopUpWithDoubleButton();
    void ShowRateUsDialog();
    void ShowStarRateUsDialog();
    void ShowDefaultRateUsDialog();
    void ShowParentalGate();
    void ShowApplicationQuitPopup();
    void OpenPrivacyPolicy();
    void HidePopUp();
};
