#pragma once
// The gate in front of everything that leaves the app: the adult types a birth year on a digit
// keypad; the waiting action runs once, 0.52 s after the last digit (just after the 0.5 s hide),
// only when the age lies in the adult window. A wrong or unreadable year, the close button and
// the back key all close the gate without running it.
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Object.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "foundation/ServiceHandlers.hpp"

class ParentalGateHandler : public engine::Component, public IParentalGateHandler {
  public:
    static constexpr float Duration = 0.52f;
    static constexpr const char* EMPTY_SLOT = "-";

    engine::Ref<engine::Object> parentalGate;
    std::vector<engine::Ref<engine::Text>> inputTexts;
    std::vector<engine::Ref<engine::Button>> inputButtons;
    engine::Ref<engine::Button> closeButton;

    void start() override;

    void ShowParentalGate(Action onAccessGranted) override;
    void HideParentalGate() override;
    void ResetParentalGate();
    void OnButtonClicked(int digit);

    // The keypad number of button i: 1 .. 9, then 0, then 1 again.
    static int KeypadNumber(int i) { return (i + 1) % 10; }
    // Opens an outside link only once an adult passed the gate (shown through the facade); without
    // a facade nothing is opened.
    static void OpenLinkBehindGate(const std::string& url);
    // Whether a typed birth year passes (false, logged, for text that is not an integer).
    static bool Validate(const std::string& entry);

  private:
    void OnCorrectAns();
    Action _onAccessGranted;
    Action granted_;         // the answered-for action, waiting its 0.52 s
    bool answered_ = false;  // a complete entry was validated since the gate was shown
};
