// The two jigsaws: the parts jigsaw's tags, pop-ins, snaps, wrong drops and its one game over; the
// random-cut jigsaw's park and slide-in, the lit slot, and its one completion; bad layouts.
#include <gtest/gtest.h>

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "gamekit/framework/MiniGame.hpp"
#include "gamekit/kit/Counter.hpp"
#include "gamekit/kit/KitFixture.hpp"
#include "gamekit/templates/jigsaw_parts/JigsawPuzzlePartsManager.hpp"
#include "gamekit/templates/jigsaw_random/JigsawRandomGameManager.hpp"

using namespace engine;
using namespace kit;
using OrvoBase::Core::GameTemplates::JigsawPuzzleParts::JigsawPuzzlePartsManager;
using OrvoBase::Core::GameTemplates::JigsawPuzzleParts::LocalPositionRotationAndScale;
using OrvoBase::Core::GameTemplates::JigsawPuzzleRandom::JigsawRandomGameManager;
using OrvoBase::GameUtils::Scripts::Counter;

namespace {

// Plays both jigsaws with scripted drags and a stepped clock, on layouts built in code. The parts
// layout alternates piece and slot under one split area, and the manager derives the matching tags
// from that child order; the random-cut layout keeps slots and pieces under two parents and has
// its tags from the start. Both builders assemble the tree inactive and then activate it, and
// OnGameInit starts the entrance of the pieces. Tests that drag let the entrance end first, then
// read the outcome from the notes, the game-over count, the manager or the captured log.
class PartsTest : public KitTest {
  protected:
    // Three pieces, slot k at (-3 + 2k, 2), piece k popping in at (-3 + 2k, -3).
    JigsawPuzzlePartsManager* build(int pieces = 3, bool withSlots = true, int dataEntries = 3) {
        root = Object::create("Parts");
        // Inactive until the references and the parts data are in place, so the manager does not
        // wake with empty fields.
        root->setActive(false);
        area = Object::create("Split Area");
        area->transform().setParent(&root->transform(), false);
        area->addComponent<SpriteRenderer>();
        for (int k = 0; k < pieces; ++k) {
            Draggable* d = piece(("Piece " + std::to_string(k)).c_str(), {-3.f + 2 * k, 2}, "", {1, 1});
            d->object().transform().setParent(&area->transform(), true);
            d->object().addComponent<SpriteRendererGroup>();
            // Zero size before the start lets a test see the pop-in as the first frame with a
            // scale above 0.
            d->transform().setLocalScale({0, 0, 1});
            // The slot must follow its piece directly, because pairs are read from the child
            // order: piece k is child 2k and slot k is child 2k + 1.
            if (withSlots) {
                Container* c = place(("Slot " + std::to_string(k)).c_str(), {-3.f + 2 * k, 2}, "", {1, 1});
                c->object().transform().setParent(&area->transform(), true);
            }
        }
        mgr = root->addComponent<JigsawPuzzlePartsManager>();
        mgr->_splitArea = Ref<SpriteRenderer>(area->getComponent<SpriteRenderer>());
        for (int k = 0; k < dataEntries; ++k)
            mgr->_partsData.push_back({{-3.f + 2 * k, -3, 0}, {0, 0, 0}, {1, 1, 1}});
        // These words gather in order in notes(). Game overs are counted apart, so the list holds
        // placements alone.
        note(mgr->OnCorrectPlacement, "correct");
        note(mgr->OnIncorrectPlacement, "incorrect");
        mgr->OnGameOver.addListener([this] { ++gameOvers; });
        root->setActive(true);
        mgr->OnGameInit();  // before the first frame, as a sequence does
        frames(1);
        return mgr;
    }
    Transform* childAt(int i) const { return area->transform().child(i); }
    Object *root = nullptr, *area = nullptr;
    JigsawPuzzlePartsManager* mgr = nullptr;
    int gameOvers = 0;
};

TEST_F(PartsTest, PiecesAndSlotsAreTaggedInPairsAndPopInOneAfterAnother) {
    build();
    for (int k = 0; k < 3; ++k) {
        // Both halves of a pair take the piece's child index, not the number of the pair: piece 1
        // is child 2, so it and its slot, child 3, carry Part_2.
        EXPECT_EQ(childAt(2 * k)->object().getComponent<Draggable>()->tagToCompare,
                  "Part_" + std::to_string(2 * k));
        EXPECT_EQ(childAt(2 * k + 1)->object().getComponent<Container>()->tagToCompare,
                  "Part_" + std::to_string(2 * k));
    }
    // The pop-ins start at 0.25, 0.5 and 0.75 s.
    const float starts[3] = {0.25f, 0.5f, 0.75f};
    // -1 marks a piece not seen yet; the first frame with a positive scale is kept and later
    // frames do not overwrite it.
    std::vector<float> seen(3, -1.f);
    while (Time::time() < 1.6f) {
        frames(1);
        for (int k = 0; k < 3; ++k)
            if (seen[static_cast<size_t>(k)] < 0 && childAt(2 * k)->localScale().x > 0.f)
                seen[static_cast<size_t>(k)] = Time::time();
    }
    for (int k = 0; k < 3; ++k) {
        // The tolerance is about 0.042 s, far below the 0.25 s between starts, so pieces popping
        // in together or in the wrong order fail.
        EXPECT_NEAR(seen[static_cast<size_t>(k)], starts[k], 2.5f / 60.f) << k;
        EXPECT_NEAR(childAt(2 * k)->localScale().x, 1.f, 1e-4);
        EXPECT_NEAR(childAt(2 * k)->position().y, -3.f, 1e-4);
    }
}

TEST_F(PartsTest, AWrongDropShakesBackAndARightOneSnapsThenEndsTheGameOnce) {
    build();
    // The drag has to wait until the pop-ins have brought the pieces to y = -3, where the press
    // aims.
    seconds(1.5);
    // Piece 0 onto slot 1: refused.
    dragTo({-3, -3}, {-1, 2});
    EXPECT_EQ(joinedNotes(), "incorrect");
    seconds(1.5);
    EXPECT_NEAR(childAt(0)->position().x, -3.f, 1e-3);
    EXPECT_NEAR(childAt(0)->position().y, -3.f, 1e-3);
    notes().clear();
    // A placed piece moves under its slot, so the split area's child order changes: keep the slots.
    std::vector<Transform*> slotOf;
    for (int k = 0; k < 3; ++k) slotOf.push_back(childAt(2 * k + 1));
    for (int k = 0; k < 3; ++k) {
        dragTo({-3.f + 2 * k, -3}, {-3.f + 2 * k, 2});
        // The placement is told only when the placing animation has ended.
        EXPECT_EQ(notes().size(), static_cast<size_t>(k)) << k;
        seconds(0.55);
        EXPECT_EQ(notes().size(), static_cast<size_t>(k + 1)) << k;
        // Taken from the manager's own list, which still finds the piece after it has moved under
        // its slot.
        Transform* p = &mgr->_parts[static_cast<size_t>(k)].get()->transform();
        Transform* slot = slotOf[static_cast<size_t>(k)];
        EXPECT_EQ(p->parent(), slot);
        EXPECT_NEAR(glm::length(p->localPosition()), 0.f, 1e-5);
        EXPECT_NEAR(p->localScale().x, 1.f, 1e-5);
        // A placed pair is closed from both sides: the piece can no longer be picked up or hit,
        // and the slot takes no other piece.
        EXPECT_FALSE(p->object().getComponent<Draggable>()->isDraggable);
        EXPECT_FALSE(p->object().getComponent<BoxCollider2D>()->enabled());
        EXPECT_FALSE(slot->object().getComponent<Container>()->acceptObjects);
    }
    EXPECT_EQ(joinedNotes(), "correct correct correct");
    EXPECT_EQ(gameOvers, 0);  // the final image and the punch come first
    seconds(1.0);
    EXPECT_EQ(gameOvers, 1);
    // Two more seconds give a repeated game over time to show.
    seconds(2.0);
    EXPECT_EQ(gameOvers, 1);
}

TEST_F(PartsTest, BadLayoutsAreNamedAndTheMatchedPiecesStillEndTheGame) {
    log::Capture cap;
    build(2, true, 3);  // two pieces, three entries
    EXPECT_TRUE(cap.contains(LogLevel::Error, "_partsData holds 3 entries for 2 pieces"));
    // The second layout needs a fresh scene. The test framework runs SetUp only once, before the
    // test body, so it is called by hand after the reset.
    resetAll();
    SetUp();
    log::Capture cap2;
    // An odd child: a piece whose slot is missing.
    root = Object::create("Parts");
    root->setActive(false);
    area = Object::create("Split Area");
    area->transform().setParent(&root->transform(), false);
    area->addComponent<SpriteRenderer>();
    Draggable* d = piece("Piece 0", {-3, 2}, "");
    d->object().transform().setParent(&area->transform(), true);
    Container* c = place("Slot 0", {-3, 2}, "", {1, 1});
    c->object().transform().setParent(&area->transform(), true);
    // The third child has no slot after it, which makes the count odd while the first two still
    // form a pair.
    Draggable* lone = piece("Piece 1", {3, -3}, "");
    lone->object().transform().setParent(&area->transform(), true);
    mgr = root->addComponent<JigsawPuzzlePartsManager>();
    mgr->_splitArea = Ref<SpriteRenderer>(area->getComponent<SpriteRenderer>());
    mgr->_partsData.push_back({{-3, -3, 0}, {0, 0, 0}, {1, 1, 1}});
    mgr->OnGameOver.addListener([this] { ++gameOvers; });
    root->setActive(true);
    frames(1);
    // Checked before OnGameInit, so the layout is already judged when the manager comes to life,
    // not when the game starts.
    EXPECT_TRUE(cap2.contains(LogLevel::Error, "odd number of children"));
    mgr->OnGameInit();
    seconds(1);
    dragTo({-3, -3}, {-3, 2});
    seconds(2);
    // One placement is enough: the piece without a slot does not hold up the ending.
    EXPECT_EQ(gameOvers, 1);
}

// Slots are under the root's first child and pieces under its second, and the tests rely on that
// order. Slot k stands at (-3, 3 - 2k) and piece k at (2, 3 - 2k), and both carry the tag Piece_k.
class RandomTest : public KitTest {
  protected:
    JigsawRandomGameManager* build(int pieces, int slotCount, bool initFirst) {
        root = Object::create("Random");
        root->setActive(false);
        root->addComponent<SpriteRenderer>()->color = {1, 1, 1, 0.25f};
        counter = root->addComponent<Counter>();
        game = root->addComponent<MiniGame>();
        Object* slotsParent = Object::create("Picture");
        slotsParent->transform().setParent(&root->transform(), false);
        for (int k = 0; k < slotCount; ++k) {
            Container* c = place(("Slot " + std::to_string(k)).c_str(), {-3.f, 3.f - 2 * k},
                                 "Piece_" + std::to_string(k), {1, 1});
            c->object().transform().setParent(&slotsParent->transform(), true);
            // A placed piece becomes a child of its own slot and rests at the slot's centre, the
            // one fixed position.
            c->storageParent = Ref<Transform>(&c->transform());
            c->useFixedPositions = true;
            c->fixedPositions = {Vec3{0, 0, 0}};
            c->object().getComponent<SpriteRenderer>()->setEnabled(false);
        }
        Object* piecesParent = Object::create("Pieces");
        piecesParent->transform().setParent(&root->transform(), false);
        // Moved to x = 2 before the pieces join it with their world positions kept, so a piece at
        // rest has local x = 0 and a parked one 2.25.
        piecesParent->transform().setPosition({2, 0, 0});
        for (int k = 0; k < pieces; ++k) {
            Draggable* d = piece(("Piece " + std::to_string(k)).c_str(), {2.f, 3.f - 2 * k},
                                 "Piece_" + std::to_string(k));
            d->object().transform().setParent(&piecesParent->transform(), true);
        }
        mgr = root->addComponent<JigsawRandomGameManager>();
        root->setActive(true);
        if (initFirst) mgr->OnGameInit();
        frames(1);
        return mgr;
    }
    // Indexes the pieces still waiting: once one is placed, those after it move down by one.
    Transform* pieceAt(int k) const { return root->transform().child(1)->child(k); }
    Object* root = nullptr;
    Counter* counter = nullptr;
    MiniGame* game = nullptr;
    JigsawRandomGameManager* mgr = nullptr;
};

TEST_F(RandomTest, PiecesParkAsideThenSlideInOneAfterAnotherWhateverComesFirst) {
    for (bool initFirst : {true, false}) {
        resetAll();
        SetUp();
        build(3, 3, initFirst);
        EXPECT_EQ(counter->targetValue, 3);
        seconds(0.12);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(pieceAt(k)->localPosition().x, 2.25f, 1e-4) << initFirst;
        if (!initFirst) mgr->OnGameInit();
        // When init comes first, times count from the start of the clock. Otherwise the pieces
        // stay parked until OnGameInit, and times count from that call.
        const float t0 = initFirst ? 0.f : Time::time();
        std::vector<float> left(3, -1.f);
        while (Time::time() < t0 + 3.f) {
            frames(1);
            for (int k = 0; k < 3; ++k)
                if (left[static_cast<size_t>(k)] < 0 && pieceAt(k)->localPosition().x < 2.24f)
                    left[static_cast<size_t>(k)] = Time::time() - t0;
        }
        for (int k = 0; k < 3; ++k) {
            // The pieces leave one second after the start and then 0.2 s apart: 1.0, 1.2 and 1.4
            // s.
            EXPECT_NEAR(left[static_cast<size_t>(k)], 1.f + 0.2f * k, 0.12f) << initFirst << " " << k;
            EXPECT_NEAR(pieceAt(k)->localPosition().x, 0.f, 1e-4);
        }
    }
}

TEST_F(RandomTest, TheSlotIsLitWhileItsPieceIsHeldAndTheGameEndsOnce) {
    log::Capture cap;
    build(2, 2, true);
    seconds(3);
    Transform* slot0 = root->transform().child(0)->child(0);
    const Vec3 p0 = pieceAt(0)->position();
    down({p0.x, p0.y});
    EXPECT_TRUE(slot0->object().getComponent<SpriteRenderer>()->enabled());
    up({p0.x, p0.y});
    EXPECT_FALSE(slot0->object().getComponent<SpriteRenderer>()->enabled());
    // The piece was let go away from its slot, so it gets time to settle before it is dragged.
    seconds(1.5);
    for (int k = 0; k < 2; ++k) {
        const Vec3 p = pieceAt(0)->position();  // the placed piece leaves the pieces' parent
        // In the second round child 0 is the former piece 1, and its slot is at y = 3 - 2 = 1.
        dragTo({p.x, p.y}, {-3.f, 3.f - 2 * k});
        seconds(0.8);
    }
    EXPECT_TRUE(mgr->Completed());
    // The picture started at an alpha of 0.25; completing the game shows it in full.
    EXPECT_FLOAT_EQ(root->getComponent<SpriteRenderer>()->color.a, 1.f);
    counter->IncreaseValueBy(1);  // a later increase raises the target again: nothing more happens
    seconds(3);
    // Counting the line shows both that the game ended and that the extra increase did not end it
    // again. Random is the name of the root object.
    int ended = 0;
    for (const auto& l : cap.lines()) ended += l.text.find("Game Ended: Random") != std::string::npos ? 1 : 0;
    EXPECT_EQ(ended, 1);
}

TEST_F(RandomTest, UnequalPiecesAndSlotsAreNamedAndTheMatchedOnesStillEnd) {
    log::Capture cap;
    build(3, 2, true);
    EXPECT_TRUE(cap.contains(LogLevel::Error, "3 pieces for 2 slots"));
    // The target is the smaller of the two counts, 2 of 3 and 2, because the third piece's tag
    // matches no slot and a target of 3 could not be reached by placing pieces.
    EXPECT_EQ(counter->targetValue, 2);
}

}  // namespace
