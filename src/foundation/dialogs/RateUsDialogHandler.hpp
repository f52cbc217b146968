#pragma once
// The app's own rate-us dialogs: at most one open at a time, never once the user rated. Four or
// five stars mark the app rated and lead to the store page, fewer to the feedback e-mail; both
// roads leave the app, so both pass the parental gate first (shown 0.5 s after the dialog closes,
// so the two slides never overlap).
#include <climits>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Object.hpp"
#include "foundation/ServiceHandlers.hpp"

class RateUsDialogHandler : public engine::Component, public IRateUsDialogHandler {
  public:
    static constexpr int NONE = INT_MIN + 1;
    static constexpr int DEFAULT_DIALOG = -1;
    static constexpr float GATE_DELAY = 0.5f;

    engine::Ref<engine::Object> rateUsDialog;
    engine::Ref<engine::Object> giveFeedbackBtn;
    std::vector<engine::Ref<engine::Object>> rateUsDialogs;
    int rateUsIndex = NONE;

    // "Rated" = 1; any other value counts as not rated.
    static bool IsRated();
    // Stores "Rated" = 1 and writes the preferences file at once.
    static void MarkRated();

    void start() override;

    void OpenRateUsDialog(int index) override;
    void OpenRateUsDialog();
    void CloseRateUsDialog() override;
    bool IsOpen() const { return rateUsIndex != NONE; }
    void UserRatingSelected(int stars);
    void OnClick_GiveFeedback();
    void OnClick_RateUs();
    void OnClick_ShowFeedbackButton();
    void OnClick_CloseButton();
    // The store road shared with the animated dialog's rate button: the gate 0.5 s later, then
    // the store page when the adult passes.
    void OpenStoreBehindGate();

  private:
    void Open(int index, engine::Object* panel);
    engine::Object* OpenPanel() const;
};
