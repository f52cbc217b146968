#pragma once
// The common message pop-up with none, one or two buttons. A button runs its action, then plays the
// click (only when there is an action), then hides the pop-up; the back key runs the default action
// (the only or the negative button's) without a click, and is swallowed while no button is shown.
#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Object.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "foundation/ServiceHandlers.hpp"

namespace Plovik {

class PopUpDialogHandler : public engine::Component, public IPopUpDialogHandler {
  public:
    engine::Ref<engine::Object> popUpDailog;
    engine::Ref<engine::Text> titleField;
    engine::Ref<engine::Text> messageField;
    engine::Ref<engine::Button> positiveBtn;
    engine::Ref<engine::Button> negativeBtn;

    void start() override;

    void ShowPopUpWithNoButton(const std::string& title, const std::string& message, bool hideTitle) override;
    void ShowPopUpWithSingleButton(const std::string& title, const std::string& message,
                                   const std::string& btnLabel, Action onBtnClick, bool hideTitle) override;
    void ShowPopUpWithDoubleButton(const std::string& title, const std::string& message,
                                   const std::string& positivebtnLabel, Action onPositiveBtnClick,
                                   const std::string& negativebtnLabel, Action onNegativeBtnClick,
                                   bool hideTitle) override;
    void HidePopUpDialog() override;
    void OnPositiveButtonClick();
    void OnNegativeBtnClick();

  private:
    void Reset();
    void BeginShow(const std::string& title, const std::string& message, bool hideTitle);
    void Click(const Action& action);

    engine::Ref<engine::Text> _positiveBtnLabel, _negativeBtnLabel;
    Action _onPositiveBtnClicked, _onNegativeBtnClicked;
    // Counts shows, so a button whose action showed a follow-up pop-up leaves it up.
    uint64_t shows_ = 0;
};

}  // namespace Plovik
