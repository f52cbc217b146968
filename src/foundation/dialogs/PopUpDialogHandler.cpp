/*
 * Fills and shows one reusable message pop-up. Each show passes through BeginShow, which counts it
 * and wipes the previous content, then turns on the buttons it needs, stores their actions, tells
 * SystemBackHandler how to treat the back key and slides the panel in. A button press goes through
 * Click, which runs the stored action and hides the pop-up unless that action showed another. The
 * back key's popup type and default action are static, so they must be set on every show and
 * cleared on every hide.
 */
#include "foundation/dialogs/PopUpDialogHandler.hpp"

#include "engine/core/Object.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "foundation/SystemBackHandler.hpp"
#include "foundation/dialogs/CommonCanvasHandler.hpp"
#include "foundation/dialogs/DialogSupport.hpp"

using namespace engine;

namespace Plovik {

namespace {
// Returns the first text found below the button, or null when the button or a label is missing.
Text* firstLabel(Button* b) {
    if (!b) return nullptr;
    for (Text* t : b->object().getComponentsInDescendants<Text>(true)) return t;
    return nullptr;
}
// Both the panel and the shared canvas are needed; if either is absent the slide is skipped with a
// warning, while the content and back key settings already made stay in place.
void slide(PanelVisibility v, Object* panel, const char* what) {
    if (!panel) return dialogs::Missing("PopUpDialogHandler", "popUpDailog", what);
    if (CommonCanvasHandler* c = CommonCanvasHandler::Instance())
        c->SetVisibility(v, panel);
    else
        dialogs::Missing("PopUpDialogHandler", "CommonCanvasHandler", what);
}
}  // namespace

// Labels are looked up before Reset(), which blanks them through the stored handles. Listeners are
// added once here and read the current action at each press, so later shows only swap the actions.
void PopUpDialogHandler::start() {
    _positiveBtnLabel = firstLabel(positiveBtn.get());
    _negativeBtnLabel = firstLabel(negativeBtn.get());
    if (positiveBtn && !_positiveBtnLabel)
        dialogs::Missing("PopUpDialogHandler", "positiveBtn label", "its text");
    if (negativeBtn && !_negativeBtnLabel)
        dialogs::Missing("PopUpDialogHandler", "negativeBtn label", "its text");
    if (Button* b = positiveBtn.get())
        b->onClick.addListener(AnyRef(this), [this] { OnPositiveButtonClick(); });
    if (Button* b = negativeBtn.get()) b->onClick.addListener(AnyRef(this), [this] { OnNegativeBtnClick(); });
    Reset();
    if (CommonCanvasHandler* c = CommonCanvasHandler::Instance(); c && popUpDailog)
        c->InitPanel(popUpDailog.get());
}

// Returns the pop-up to an empty state with both buttons and the title off. Dropping the actions
// matters as much as the texts: otherwise a button could run the action of an earlier pop-up.
void PopUpDialogHandler::Reset() {
    if (Text* t = titleField.get()) t->setText("");
    if (Text* t = messageField.get()) t->setText("");
    if (Text* t = _positiveBtnLabel.get()) t->setText("");
    if (Text* t = _negativeBtnLabel.get()) t->setText("");
    _onPositiveBtnClicked = nullptr;
    _onNegativeBtnClicked = nullptr;
    if (Button* b = positiveBtn.get()) b->object().setActive(false);
    if (Button* b = negativeBtn.get()) b->object().setActive(false);
    if (Text* t = titleField.get()) t->object().setActive(false);
}

void PopUpDialogHandler::BeginShow(const std::string& title, const std::string& message, bool hideTitle) {
    // Counted before anything else, so that Click can tell that a show took place during an
    // action.
    ++shows_;
    Reset();
    if (Text* t = titleField.get()) {
        t->setText(title);
        t->object().setActive(!hideTitle);
    } else {
        dialogs::Missing("PopUpDialogHandler", "titleField", "the title");
    }
    if (Text* t = messageField.get())
        t->setText(message);
    else
        dialogs::Missing("PopUpDialogHandler", "messageField", "the message");
}

void PopUpDialogHandler::ShowPopUpWithNoButton(const std::string& title, const std::string& message,
                                               bool hideTitle) {
    BeginShow(title, message, hideTitle);
    // With no button there is no action to fall back on, so the default action is cleared; one
    // left from an earlier pop-up must not stay attached to this one.
    SystemBackHandler::EnabledPopupType = SystemBackHandler::PopupType::WithoutButtons;
    SystemBackHandler::DefaultActionOnBackPress = nullptr;
    slide(PanelVisibility::Show, popUpDailog.get(), "showing the pop-up");
}

void PopUpDialogHandler::ShowPopUpWithSingleButton(const std::string& title, const std::string& message,
                                                   const std::string& btnLabel, Action onBtnClick,
                                                   bool hideTitle) {
    BeginShow(title, message, hideTitle);
    if (Button* b = positiveBtn.get())
        b->object().setActive(true);
    else
        dialogs::Missing("PopUpDialogHandler", "positiveBtn", "the button");
    if (Text* t = _positiveBtnLabel.get()) t->setText(btnLabel);
    // The button and the back key share one action. It is copied here and moved only below; moving
    // it first would leave the button with an empty one.
    _onPositiveBtnClicked = onBtnClick;
    SystemBackHandler::EnabledPopupType = SystemBackHandler::PopupType::WithButtons;
    SystemBackHandler::DefaultActionOnBackPress = std::move(onBtnClick);
    slide(PanelVisibility::Show, popUpDailog.get(), "showing the pop-up");
}

void PopUpDialogHandler::ShowPopUpWithDoubleButton(const std::string& title, const std::string& message,
                                                   const std::string& positivebtnLabel,
                                                   Action onPositiveBtnClick,
                                                   const std::string& negativebtnLabel,
                                                   Action onNegativeBtnClick, bool hideTitle) {
    BeginShow(title, message, hideTitle);
    for (Button* b : {positiveBtn.get(), negativeBtn.get()}) {
        if (b)
            b->object().setActive(true);
        else
            dialogs::Missing("PopUpDialogHandler", b == positiveBtn.get() ? "positiveBtn" : "negativeBtn",
                             "the button");
    }
    if (Text* t = _positiveBtnLabel.get()) t->setText(positivebtnLabel);
    if (Text* t = _negativeBtnLabel.get()) t->setText(negativebtnLabel);
    // The positive action has a single holder and can be moved. The negative one is copied to its
    // button first and then moved to the back key, so pressing back counts as declining.
    _onPositiveBtnClicked = std::move(onPositiveBtnClick);
    _onNegativeBtnClicked = onNegativeBtnClick;
    SystemBackHandler::EnabledPopupType = SystemBackHandler::PopupType::WithButtons;
    SystemBackHandler::DefaultActionOnBackPress = std::move(onNegativeBtnClick);
    slide(PanelVisibility::Show, popUpDailog.get(), "showing the pop-up");
}

// The back key settings are cleared as the slide starts. Texts and button actions stay until the
// next show resets them, so the content does not go blank while sliding out.
void PopUpDialogHandler::HidePopUpDialog() {
    SystemBackHandler::EnabledPopupType = SystemBackHandler::PopupType::None;
    SystemBackHandler::DefaultActionOnBackPress = nullptr;
    slide(PanelVisibility::Hide, popUpDailog.get(), "hiding the pop-up");
}

// Compares the show count before and after the action. If the first pop-up made shows_ 1 and its
// action shows a second, the count is 2 and the new pop-up stays; if it is still 1, the pop-up is
// hidden. A button without an action just hides, silently.
void PopUpDialogHandler::Click(const Action& action) {
    const uint64_t before = shows_;
    if (action) {
        Action run = action;  // the action may show another pop-up and replace the stored one
        run();
        dialogs::PlayCommon(CommonSound::ButtonClick);
    }
    if (shows_ == before) HidePopUpDialog();
}

// The stored action is passed by reference, and a show inside it resets that very member, which is
// why Click runs a copy.
void PopUpDialogHandler::OnPositiveButtonClick() { Click(_onPositiveBtnClicked); }
void PopUpDialogHandler::OnNegativeBtnClick() { Click(_onNegativeBtnClicked); }

}  // namespace Plovik

using Plovik::PopUpDialogHandler;
ENGINE_COMPONENT(PopUpDialogHandler, "Plovik.PopUpDialogHandler") {
    t.field("popUpDailog", &PopUpDialogHandler::popUpDailog);
    t.field("titleField", &PopUpDialogHandler::titleField);
    t.field("messageField", &PopUpDialogHandler::messageField);
    t.field("positiveBtn", &PopUpDialogHandler::positiveBtn);
    t.field("negativeBtn", &PopUpDialogHandler::negativeBtn);
    t.op("HidePopUpDialog", &PopUpDialogHandler::HidePopUpDialog);
    t.op("OnPositiveButtonClick", &PopUpDialogHandler::OnPositiveButtonClick);
    t.op("OnNegativeBtnClick", &PopUpDialogHandler::OnNegativeBtnClick);
}
