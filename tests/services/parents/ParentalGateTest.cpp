// The parental gate: keypad numbering, the adult age window on a fixed clock, the granted action's
// delay, denial, closing without an answer and the back-key page after each road.
#include "engine/core/Log.hpp"
#include "foundation/dialogs/DialogsFixture.hpp"
#include "services/parents/ParentServicesSettings.hpp"

using namespace engine;
using Page = SystemBackHandler::Page;

namespace {
// Drives the gate as a user would: show it, type a birth year, let time pass, then look at the
// action, the panel and the current back-key page. The two small fixtures change the number of
// keys or digit slots. An answer is judged as soon as the fourth digit is in, and a granted action
// runs about half a second later, so the tests step the clock to both sides of that moment.
class Gate11 : public DialogsTest {
  protected:
    // Set in the constructor because GoogleTest calls SetUp after it, so the count is in place by
    // then.
    Gate11() { keyCount = 11; }
};
class GateWithoutSlots : public DialogsTest {
  protected:
    GateWithoutSlots() { slotCount = 0; }
};
std::string labelOf(Button* b) { return b->object().getComponentInChildren<Text>(true)->text(); }
}  // namespace

TEST_F(DialogsTest, KeypadOfTenButtonsReadsOneToNineThenZero) {
    std::string labels;
    for (Button* k : keys) labels += labelOf(k);
    EXPECT_EQ(labels, "1234567890");
    for (Text* s : slots) EXPECT_EQ(s->text(), "-");
}

TEST_F(Gate11, AnEleventhButtonIsOneAgain) {
    std::string labels;
    for (Button* k : keys) labels += labelOf(k);
    // The label is the button's position modulo ten: the tenth reads 0 and the eleventh 1.
    EXPECT_EQ(labels, "12345678901");
}

// Only the year counts. 2026 minus 2008 is 18 and passes, 2009 gives 17 and fails; 1926 gives
// exactly 100 and passes, 1925 gives 101 and fails.
TEST_F(DialogsTest, TheAgeWindowOnAFixedClock) {
    struct Case {
        const char* year;
        bool granted;
    };
    // Today is 2026 in the fixture; the window is 18 to 100, both included.
    const Case cases[] = {{"2009", false}, {"2008", true}, {"1926", true}, {"1925", false}, {"2026", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        back->SetCurrentPage(Page::Home);
        seconds(0.2);
        int ran = 0;
        pm->ShowParentalGate([&] { ++ran; });
        seconds(0.6);
        EXPECT_EQ(page(), Page::ParentalGate);
        // Sounds from opening the gate are dropped, so the four clicks counted below belong to the
        // four digits.
        sounds->plays.clear();
        log::Capture logs;
        typeYear(c.year);
        EXPECT_EQ(clicks(), 4);
        EXPECT_EQ(clicks("error"), c.granted ? 0 : 1);
        EXPECT_TRUE(logs.contains(c.granted ? "Access granted!" : "Access denied!"));
        seconds(0.5);
        EXPECT_EQ(ran, 0);  // not before 0.52 s
        // This brings the time since the answer to 0.55 s, just past the delay.
        seconds(0.05);
        EXPECT_EQ(ran, c.granted ? 1 : 0);
        EXPECT_FALSE(gatePanel->activeSelf());
        EXPECT_EQ(page(), Page::Home);  // the gate gave the back key back
        // A further second shows that the action does not run again, and that a denied one does
        // not run late.
        seconds(1.0);
        EXPECT_EQ(ran, c.granted ? 1 : 0);
    }
}

TEST_F(DialogsTest, ClosingTheGateNeverRunsTheAction) {
    struct Road {
        const char* name;
        std::function<void()> close;
    };
    const Road roads[] = {{"close button", [&] { gateClose->press(); }}, {"back key", [&] { press(); }}};
    for (const Road& r : roads) {
        SCOPED_TRACE(r.name);
        back->SetCurrentPage(Page::Home);
        seconds(0.2);
        int ran = 0;
        pm->ShowParentalGate([&] { ++ran; });
        seconds(0.6);
        // Two digits leave the entry unfinished, so the gate is closed before it has judged
        // anything.
        typeYear("19");
        sounds->plays.clear();
        r.close();
        EXPECT_EQ(clicks(), 1);
        seconds(0.6);
        EXPECT_FALSE(gatePanel->activeSelf());
        EXPECT_EQ(page(), Page::Home);
        // Together with the 19 typed earlier these digits would make 1990, an adult's year, if the
        // hidden keys still took input.
        typeYear("90");  // keys of a hidden gate answer nothing
        seconds(1.0);
        EXPECT_EQ(ran, 0);
        EXPECT_TRUE(SystemBackHandler::AllowSystemBackPress);  // and leave touch free
    }
}

TEST_F(DialogsTest, TheGrantedActionIsTheOneAnsweredForAndRunsOnce) {
    int first = 0, second = 0;
    pm->ShowParentalGate([&] { ++first; });
    seconds(0.6);
    typeYear("1990");
    typeYear("1990");  // more digits after the answer change nothing
    // Only 0.1 s has passed, so the first action is granted but still waiting when the gate is
    // shown again.
    seconds(0.1);
    pm->ShowParentalGate([&] { ++second; });  // a new showing before the first action ran
    seconds(0.6);
    // The second showing neither cancels the waiting action nor replaces it with its own, and it
    // starts with empty slots.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(slots[0]->text(), "-");
}

TEST_F(DialogsTest, AnEntryThatIsNotAnIntegerIsDenied) {
    log::Capture logs;
    // Eleven digits are too large for a 32-bit integer, so parsing fails and the answer is a
    // denial.
    EXPECT_FALSE(ParentalGateHandler::Validate("99999999999"));
    EXPECT_TRUE(logs.contains("Unable to parse dob!"));
    EXPECT_FALSE(ParentalGateHandler::Validate(""));
    EXPECT_TRUE(ParentalGateHandler::Validate("1990"));
    // The limit is read at each call: 2026 minus 1990 is 36, which passed a moment ago and is now
    // below 40.
    ParentServicesSettings::get().MinAge = 40;
    EXPECT_FALSE(ParentalGateHandler::Validate("1990"));
}

// With no slots an entry can never be completed, so typing a valid year must not count as an
// answer.
TEST_F(GateWithoutSlots, AGateWithoutSlotsGrantsNothing) {
    int ran = 0;
    pm->ShowParentalGate([&] { ++ran; });
    seconds(0.6);
    typeYear("1990");
    seconds(1.0);
    EXPECT_EQ(ran, 0);
}

TEST_F(DialogsTest, OutsideLinksOpenOnlyOnceTheGatePasses) {
    struct Road {
        const char* name;
        std::function<void()> open;
        const char* link;
    };
    const Road roads[] = {
        {"link behind the gate",
         [] { ParentalGateHandler::OpenLinkBehindGate("https://www.example.com/terms_of_service.php"); },
         "https://www.example.com/terms_of_service.php"},
        {"privacy policy asking for the gate", [this] { pm->OpenPrivacyPolicy(true, false); },
         "https://www.example.com/privacypolicy.php"},
    };
    for (const Road& r : roads) {
        SCOPED_TRACE(r.name);
        OpenUrl::clearOpened();
        r.open();
        seconds(0.6);
        ASSERT_TRUE(gatePanel->activeSelf());
        EXPECT_TRUE(opened().empty());
        // 2015 gives an age of 11, which is denied; the full second after it is well past the
        // delay of a granted action.
        typeYear("2015");
        seconds(1.0);
        EXPECT_TRUE(opened().empty());
        // The denial closed the gate, so the same road is taken again for an adult's answer.
        r.open();
        seconds(0.6);
        typeYear("1970");
        // 0.4 s is still short of the delay, and the next 0.2 s takes it past.
        seconds(0.4);
        EXPECT_TRUE(opened().empty());
        seconds(0.2);
        EXPECT_EQ(opened(), std::vector<std::string>{r.link});
    }
}
