// Drops by tag, the order of the drop's events, storage, hover reports and layers.
#include <gtest/gtest.h>

#include "KitFixture.hpp"
#include "engine/core/Time.hpp"

using namespace engine;
using namespace kit;

namespace {
// One situation at the moment of release. The expected text is the list of notes joined by spaces,
// so it checks their order as well as their presence.
struct DropCase {
    const char* name;
    const char* placeTag;
    bool accept;
    bool secondPlace;    // a second accepting place of the piece's tag overlapping the first
    bool noPlace;        // nothing under the drop
    const char* expect;  // the events of the release, in order
};
}  // namespace

class DropTable : public KitTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropTable, ReleaseOffersThePieceToThePlacesUnderIt) {
    const DropCase& c = GetParam();
    Draggable* d = piece("Piece", {-3, 0}, "fruit");
    d->isHover = true;
    // This action adds the hover-up note, which ends with the name of the place that took the
    // piece, or "none".
    d->object().addComponent<RecordingHoverAction>();
    Container* a = nullptr;
    if (!c.noPlace) {
        a = place("A", {2, 0}, c.placeTag);
        // A matching tag is not enough: a place with this switched off turns the piece away just
        // as one with a foreign tag does.
        a->acceptObjects = c.accept;
        a->onHandleInteraction.addListener(
            [](Transform* t) { notes().push_back("stored:" + t->object().name()); });
    }
    Container* b = nullptr;
    if (c.secondPlace) {
        // B is centred half a unit from A and overlaps it, so the drop at (2, 0) offers the piece
        // to both. Its listener writes a different note, so a piece stored in B, or in both, would
        // break the expected text.
        b = place("B", {2.5f, 0}, "fruit");
        b->onHandleInteraction.addListener([](Transform*) { notes().push_back("stored-by-B"); });
    }
    note(d->onPointerUpCallbacks, "up");
    note(d->onCorrectHandledEvent, "correct");
    note(d->onIncorrectHandledEvent, "incorrect");
    frames(1);
    dragTo({-3, 0}, {2, 0});
    // Only the release's events: the press and drag steps noted hover-down and maybe hover-drag.
    std::string all = joinedNotes();
    auto from = all.find("up");
    ASSERT_NE(from, std::string::npos) << all;
    std::string release = all.substr(from);
    // Storing is noted before "up", so a cut at "up" would lose it. For "stored:Piece up correct
    // hover-up:A" the text is therefore cut at "stored" instead.
    if (std::string(c.expect).find("stored") == 0) {
        auto s = all.find("stored");
        ASSERT_NE(s, std::string::npos) << all;
        release = all.substr(s);
    }
    EXPECT_EQ(release, c.expect) << c.name;
}

// The three refusals, for a foreign tag, a closed place and no place at all, must all end in the
// same notes. In the last row the tag has no effect, because place A is never made.
INSTANTIATE_TEST_SUITE_P(
    Kit, DropTable,
    ::testing::Values(DropCase{"matching", "fruit", true, false, false, "stored:Piece up correct hover-up:A"},
                      DropCase{"foreign", "stone", true, false, false, "up incorrect hover-up:none"},
                      DropCase{"refusing", "fruit", false, false, false, "up incorrect hover-up:none"},
                      DropCase{"first of two", "fruit", true, true, false,
                               "stored:Piece up correct hover-up:A"},
                      DropCase{"nothing", "fruit", true, false, true, "up incorrect hover-up:none"}),
    [](const auto& info) {
        // Test names may not contain spaces, so "first of two" becomes "first_of_two".
        std::string n = info.param.name;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

TEST_F(KitTest, AnAcceptedPieceKeepsTheSelectionLayerUnlessItsPlaceSetsOne) {
    Draggable* kept = piece("Kept", {-3, 2}, "t");
    Draggable* relayered = piece("Relayered", {-3, -2}, "u");
    place("Plain", {2, 2}, "t");
    Container* setter = place("Setter", {2, -2}, "u");
    setter->setSortingLayer = true;
    setter->sortingLayer = "Foreground";
    frames(1);
    dragTo({-3, 2}, {2, 2});
    dragTo({-3, -2}, {2, -2});
    seconds(1);
    // Plain sets no layer of its own, so the piece still has the one it was given while dragged.
    EXPECT_EQ(kept->SpriteRendererGroup()->SortingLayer(), "Selection");
    EXPECT_EQ(relayered->SpriteRendererGroup()->SortingLayer(), "Foreground");
}

TEST_F(KitTest, FixedStoragePositionsAreHandedOutCyclically) {
    Container* c = place("Basket", {2, 0}, "t", {3, 3});
    Object* storage = Object::create("Storage", &c->transform());
    c->storageParent = &storage->transform();
    c->useFixedPositions = true;
    c->fixedPositions = {{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}};
    std::vector<Draggable*> pieces;
    // All four pieces start at the same point, so a press there could hit any of them whose
    // collider is active.
    for (int i = 0; i < 4; ++i) pieces.push_back(piece(("P" + std::to_string(i)).c_str(), {-3, 0}, "t"));
    frames(1);
    for (int i = 0; i < 4; ++i) {
        // Each piece sits on top of the previous ones: move the earlier ones out of the way first.
        for (int j = i + 1; j < 4; ++j) pieces[j]->SetColliderActive(false);
        // Earlier rounds switched this collider off while the piece was waiting, so it has to be
        // switched on before its own drag. Piece 3, for example, is off during the first three
        // rounds.
        pieces[i]->SetColliderActive(true);
        dragTo({-3, 0}, {2, 0});
        seconds(0.5);
        EXPECT_EQ(pieces[i]->transform().parent(), &storage->transform());
    }
    // Three positions serve four pieces, so piece 3 wraps round to the first one (3 modulo 3 is 0)
    // and shares it with piece 0. The positions are local to the storage parent.
    EXPECT_EQ(pieces[0]->transform().localPosition(), Vec3(-1, 0, 0));
    EXPECT_EQ(pieces[3]->transform().localPosition(), Vec3(-1, 0, 0));
    EXPECT_EQ(pieces[2]->transform().localPosition(), Vec3(1, 0, 0));
    // The index itself does not wrap: it goes on counting the stored pieces, and only the choice
    // of position is cyclic.
    EXPECT_EQ(c->PositionIndex(), 4);
}

TEST_F(KitTest, HoverEntersOnceThenStaysAndExitsByBounds) {
    Draggable* d = piece("Piece", {-3, 0}, "t");
    d->isHover = true;
    Container* c = place("Place", {2, 0}, "t");
    note(c->OnHoverEnterEvent, "enter");
    // Stay can be raised many times in a row, depending on the frames that pass, so repeats are
    // folded into one note to keep the expected text stable.
    c->OnHoverStayEvent.addListener([] {
        if (notes().empty() || notes().back() != "stay") notes().push_back("stay");
    });
    note(c->OnHoverExitEvent, "exit");
    note(d->onHoverCallbacks, "hover");
    frames(1);
    down({-3, 0});
    move({-1, 0});
    move({2, 0});
    seconds(0.4);  // the follow move arrives
    move({2.1f, 0});
    seconds(0.4);
    move({-3, 0});
    seconds(0.5);
    up({-3, 0});
    // Two drag steps over the place: one enter, hover raised at each; exit once the bounds part.
    EXPECT_EQ(joinedNotes(), "enter hover stay hover stay exit");
}

TEST_F(KitTest, StorageAnimationRelayersAtItsEndAndOnlyWithAStorageParent) {
    Draggable* animated = piece("Animated", {-3, 2}, "t");
    Draggable* unparented = piece("Unparented", {-3, -2}, "u");
    Container* withParent = place("WithParent", {2, 2}, "t");
    withParent->storageParent = &withParent->transform();
    Container* without = place("Without", {2, -2}, "u");
    // Both places get the same settings, so the storage parent is the only difference that can
    // explain the two results.
    for (Container* c : {withParent, without}) {
        c->animate = true;
        c->setSortingLayer = true;
        c->sortingLayer = "Foreground";
        c->useFixedPositions = true;
        c->fixedPositions = {{0, 0, 0}};
    }
    note(withParent->onHandleTweenCompletion, "stored");
    frames(1);
    dragTo({-3, 2}, {2, 2});
    // Checked directly after the drop, while the move is still running, so a layer changed too
    // early would be caught.
    EXPECT_EQ(animated->SpriteRendererGroup()->SortingLayer(), "Selection");  // until the move ends
    seconds(0.6);
    EXPECT_EQ(animated->SpriteRendererGroup()->SortingLayer(), "Foreground");
    EXPECT_EQ(joinedNotes(), "stored");
    dragTo({-3, -2}, {2, -2});
    seconds(0.6);
    // After the same wait this piece still has the drag layer: without a storage parent the
    // place's own layer is not applied, although setSortingLayer is on.
    EXPECT_EQ(unparented->SpriteRendererGroup()->SortingLayer(), "Selection");
}
