// The slide puzzle: which strips slide where for a drop, the solved test, input blocked while strips
// slide, the held strip's own slot closed, every unsolved start solvable, and bad layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <queue>
#include <set>

#include "gamekit/kit/KitFixture.hpp"
#include "gamekit/templates/slide_puzzle/SlidePuzzleManager.hpp"

using namespace engine;
using namespace kit;
using OrvoBase::Core::GameTemplates::SlidePuzzle::SlidePuzzleManager;

namespace {

class SlidePuzzleTest : public KitTest {
  protected:
    // Strips 0, 1, 2 start at the places given (strip i at place start[i]).
    SlidePuzzleManager* build(std::vector<int> start) {
        root = Object::create("Slide");
        mgr = root->addComponent<SlidePuzzleManager>();
        Object* strips = Object::create("Strips");
        strips->transform().setParent(&root->transform(), false);
        for (int i = 0; i < 3; ++i) {
            Draggable* d = piece(("Strip " + std::to_string(i)).c_str(),
                                 {mgr->_positions[static_cast<size_t>(start[static_cast<size_t>(i)])].x, 0},
                                 "strip", {3.3f, 3});
            d->object().transform().setParent(&strips->transform(), true);
            d->object().addComponent<SpriteRendererGroup>();
            mgr->_draggables.push_back(Ref<Transform>(&d->transform()));
            drags.push_back(d);
        }
        for (int i = 0; i < 3; ++i) {
            Container* c = place(("Slot " + std::to_string(i)).c_str(),
                                 {mgr->_positions[static_cast<size_t>(i)].x, 0}, "strip", {1.5f, 2});
            c->setPositionOnHandle = false;
            mgr->_containers.push_back(Ref<Transform>(&c->transform()));
            slots.push_back(c);
        }
        frames(1);
        return mgr;
    }
    // Strip d dropped on slot e, without the finger: the manager's two entry points.
    void drop(int d, int e) {
        mgr->Draggable_OnPointerDown(d);
        mgr->Container_OnHandle(e);
        seconds(0.5);
    }
    // Which strip stands at each place, left to right.
    std::string order() const {
        std::string s = "...";
        const std::vector<int> p = mgr->PlaceOrder();
        for (int i = 0; i < 3; ++i)
            s[static_cast<size_t>(p[static_cast<size_t>(i)])] = static_cast<char>('A' + i);
        return s;
    }
    Object* root = nullptr;
    SlidePuzzleManager* mgr = nullptr;
    std::vector<Draggable*> drags;
    std::vector<Container*> slots;
};

TEST_F(SlidePuzzleTest, ADropSlidesTheStripsInBetweenTowardThePlaceLeft) {
    struct Case {
        int strip, place;
        const char* expected;
    };
    // From strips A B C standing at 0 1 2 (a solved start is laid out 1 2 0, so build from there).
    const Case cases[] = {{0, 2, "BCA"}, {2, 0, "CAB"}, {1, 0, "BAC"}, {0, 1, "BAC"}};
    for (const Case& c : cases) {
        resetAll();
        SetUp();
        drags.clear();
        slots.clear();
        build({0, 1, 2});  // logged as solved and laid out B C A
        // Put A B C back in order by hand.
        for (int i = 0; i < 3; ++i)
            drags[static_cast<size_t>(i)]->transform().setPosition(mgr->_positions[static_cast<size_t>(i)]);
        ASSERT_EQ(order(), "ABC");
        drop(c.strip, c.place);
        EXPECT_EQ(order(), c.expected) << "strip " << c.strip << " onto " << c.place;
        // Every strip stands exactly on a place.
        for (Draggable* d : drags) {
            const float x = d->transform().position().x;
            EXPECT_TRUE(std::fabs(x + 3.39f) < 1e-3f || std::fabs(x) < 1e-3f || std::fabs(x - 3.39f) < 1e-3f)
                << x;
        }
    }
}

TEST_F(SlidePuzzleTest, OnlyTheOrder012IsSolved) {
    build({1, 2, 0});
    std::vector<int> perm{0, 1, 2};
    do {
        for (int i = 0; i < 3; ++i)
            drags[static_cast<size_t>(i)]->transform().setPosition(
                mgr->_positions[static_cast<size_t>(perm[static_cast<size_t>(i)])]);
        EXPECT_EQ(mgr->IsGameOver(), perm == std::vector<int>({0, 1, 2}));
    } while (std::next_permutation(perm.begin(), perm.end()));
}

TEST_F(SlidePuzzleTest, TheHeldStripsSlotIsClosedAndNothingIsDraggableWhileStripsSlide) {
    build({1, 2, 0});                 // places: C A B
    mgr->Draggable_OnPointerDown(1);  // B stands at place 2
    EXPECT_TRUE(slots[0]->object().activeSelf());
    EXPECT_TRUE(slots[1]->object().activeSelf());
    EXPECT_FALSE(slots[2]->object().activeSelf());
    mgr->Container_OnHandle(0);
    frames(2);
    for (Draggable* d : drags) EXPECT_FALSE(d->isDraggable);
    seconds(0.5);
    for (Draggable* d : drags) EXPECT_TRUE(d->isDraggable);
}

TEST_F(SlidePuzzleTest, AStripDroppedRightOnAPlaceNeverStacksWithTheStripThere) {
    build({1, 2, 0});                 // C A B
    mgr->Draggable_OnPointerDown(2);  // C, at place 0
    // The finger brought C exactly onto place 1, where A stands: a tie by distance.
    drags[2]->transform().setPosition(mgr->_positions[1]);
    mgr->Container_OnHandle(1);
    seconds(0.5);
    EXPECT_EQ(order(), "ACB");
}

TEST_F(SlidePuzzleTest, EveryUnsolvedStartReachesTheSolvedOrderByDrops) {
    // Breadth-first over the six orders, each edge one drop through the real manager.
    const std::vector<std::string> starts = {"ACB", "BAC", "BCA", "CAB", "CBA"};
    for (const std::string& s : starts) {
        resetAll();
        SetUp();
        drags.clear();
        slots.clear();
        std::vector<int> place(3);
        for (int p = 0; p < 3; ++p) place[static_cast<size_t>(s[static_cast<size_t>(p)] - 'A')] = p;
        build(place);
        bool solved = false;
        // Greedy: move the strip that belongs at the first wrong place onto it; at most two drops.
        for (int step = 0; step < 3 && !solved; ++step) {
            const std::string now = order();
            if (now == "ABC") break;
            for (int p = 0; p < 3; ++p)
                if (now[static_cast<size_t>(p)] != 'A' + p) {
                    drop(p, p);
                    break;
                }
            solved = mgr->IsGameOver();
        }
        EXPECT_TRUE(solved) << s << " ends " << order();
    }
}

TEST_F(SlidePuzzleTest, BadLayoutsAreLoggedAndLaidOutOrKeptStill) {
    build({1, 1, 2});  // two strips on one place: laid out 1, 2, 0
    EXPECT_EQ(order(), "BCA");
    resetAll();
    SetUp();
    Object* o = Object::create("Broken");
    auto* m = o->addComponent<SlidePuzzleManager>();
    frames(1);
    m->Draggable_OnPointerDown(0);
    m->Container_OnHandle(1);  // no strips: nothing happens, no crash
    frames(2);
    SUCCEED();
}

}  // namespace
