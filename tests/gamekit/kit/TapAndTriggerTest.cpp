// Taps once per press; triggers' enter, stay and exit order.
#include <gtest/gtest.h>

#include "KitFixture.hpp"

using namespace engine;
using namespace kit;

namespace {
// One press: how long it is held, where it is released and what must come of it. Only "up" and
// "click" rows check the order of the notes; the others check just the count.
struct TapCase {
    const char* name;
    bool tappable;
    double holdSeconds;
    bool releaseOver;
    int taps;
    const char* raisedAt;  // "up", "click" or ""
};
}  // namespace

class TapTable : public KitTest, public ::testing::WithParamInterface<TapCase> {};

// Notes when onTap is raised relative to the pointer events of the press.
class PhaseProbe : public Component, public IPointerUpHandler, public IPointerClickHandler {
  public:
    void onPointerUp(PointerEventData&) override { notes().push_back("up"); }
    void onPointerClick(PointerEventData&) override { notes().push_back("click"); }
};

// The probe's notes show in which event the tap came. A quick press gives "tap up click", because
// the tap is raised during pointer up; after a long hold it waits for the click and gives "up tap
// click".
TEST_P(TapTable, EachPressRaisesOnTapAtMostOnce) {
    const TapCase& c = GetParam();
    Object* o = boxObject("Button", {0, 0});
    auto* t = o->addComponent<Tappable>();
    o->addComponent<PhaseProbe>();  // after the tappable: sees each event after it
    t->isTappable = c.tappable;
    note(t->onTap, "tap");
    frames(1);
    down({0, 0});
    if (c.holdSeconds > 0) seconds(c.holdSeconds);
    // The box reaches 0.5 units from its centre, so (0.1, 0) is still over the button and (3, 3)
    // is well off it.
    up(c.releaseOver ? Vec2{0.1f, 0} : Vec2{3, 3});
    frames(2);
    int taps = 0;
    for (auto& n : notes()) taps += n == "tap";
    EXPECT_EQ(taps, c.taps) << c.name << ": " << joinedNotes();
    if (std::string(c.raisedAt) == "up")
        EXPECT_EQ(joinedNotes(), "tap up click") << c.name;
    else if (std::string(c.raisedAt) == "click")
        EXPECT_EQ(joinedNotes(), "up tap click") << c.name;
}

// The two "off" rows repeat the quick and the long press with isTappable false, so both ways of
// raising the tap are covered.
INSTANTIATE_TEST_SUITE_P(Kit, TapTable,
                         ::testing::Values(TapCase{"quick", true, 0, true, 1, "up"},
                                           TapCase{"long_over", true, 0.5, true, 1, "click"},
                                           TapCase{"long_elsewhere", true, 0.5, false, 0, ""},
                                           TapCase{"quick_off", false, 0, true, 0, ""},
                                           TapCase{"long_off", false, 0.5, true, 0, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The trigger's own event comes before the container's for each container, and A comes before B on
// entering and on leaving.
TEST_F(KitTest, TriggerReportsEnterStayAndExitInTrackingOrder) {
    Object* o = boxObject("Probe", {-5, 0}, {1, 1});
    auto* trig = o->addComponent<Trigger>();
    trig->tagToCompare = "t";
    Container* a = place("A", {0, 0}, "t", {2, 2});
    Container* b = place("B", {1, 0}, "t", {2, 2});
    // Foreign overlaps the probe too but has another tag. If it were tracked, an extra "E" and a
    // higher stay count would show it.
    place("Foreign", {0.5f, 0}, "other", {2, 2});
    for (Container* c : {a, b}) {
        std::string n = c->object().name();
        note(c->OnHoverEnterEvent, "enter:" + n);
        note(c->OnHoverExitEvent, "exit:" + n);
    }
    note(trig->OnOverlapEnter, "E");
    note(trig->OnOverlapExit, "X");
    int stays = 0;
    trig->OnOverlapStay.addListener([&] { ++stays; });
    frames(1);
    EXPECT_EQ(joinedNotes(), "");
    // The probe now spans x from 0 to 1, inside both A (-1 to 1) and B (0 to 2).
    o->transform().setPosition({0.5f, 0, 0});  // over both
    frames(1);
    EXPECT_EQ(joinedNotes(), "E enter:A E enter:B");
    notes().clear();
    frames(3);
    // Two containers over three frames make 6. The listener was already there in the frame of
    // entering, so that frame raised no stay.
    EXPECT_EQ(stays, 6);
    EXPECT_EQ(joinedNotes(), "");
    o->transform().setPosition({-5, 0, 0});  // leaves both in one frame: exits in first-seen order
    frames(1);
    EXPECT_EQ(joinedNotes(), "X exit:A X exit:B");
    EXPECT_TRUE(trig->TouchingContainers().empty());
}
