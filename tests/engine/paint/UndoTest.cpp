/*
 * Checks that a layer's history returns exact pixels and counts steps as expected. A stroke or a
 * fill makes one step, undo and redo move through the steps, and finishPainting closes the latest
 * one before steps are counted. The memory budget is shared by all recorders, so a test that
 * changes it must put it back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PaintTestSupport.hpp"

using namespace engine;
using painttest::stroke;
using painttest::whiteLayer;

namespace {

// Derives each setting from i, so a call is repeatable while neighbouring calls differ. Brush
// alpha runs from 0.3 to 0.9, which makes the result depend on what was painted before.
void paintSomething(PaintLayer& l, int i) {
    l.setBrushColor({float(i % 3) / 2, float(i % 5) / 4, 0.5f, 0.3f + 0.1f * float(i % 7)});
    l.setBrushSize(0.1f + 0.05f * float(i % 4));
    l.setHardness(i % 2 ? 1.f : 0.3f);
    stroke(l, {{float(i * 13 % 150), float(i * 7 % 90)}, {float(i * 31 % 150), float(i * 17 % 90)}});
}

}  // namespace

TEST(Undo, UndoAndRedoRestoreByteForByte) {
    auto l = whiteLayer(150, 90);  // several tiles, partial edge tiles
    std::vector<Picture> states{l->picture()};
    for (int i = 0; i < 7; ++i) {
        paintSomething(*l, i);
        states.push_back(l->picture());
        // The fill sits between strokes as a step of its own, so there are 9 states and 8 steps.
        if (i == 4) {
            l->fill({0.2f, 0.4f, 0.6f, 0.5f});
            states.push_back(l->picture());
        }
    }
    l->finishPainting();
    EXPECT_EQ(l->recorder().undoSteps(), states.size() - 1);
    // The last entry is the current picture, so the first undo must give the one before it.
    for (int i = int(states.size()) - 2; i >= 0; --i) {
        ASSERT_TRUE(l->undo());
        ASSERT_EQ(l->picture(), states[size_t(i)]) << "after undo to state " << i;
    }
    EXPECT_FALSE(l->canUndo());
    EXPECT_FALSE(l->undo()) << "nothing left to undo";
    for (size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(l->redo());
        ASSERT_EQ(l->picture(), states[i]) << "after redo to state " << i;
    }
    EXPECT_FALSE(l->canRedo());
    EXPECT_FALSE(l->redo());
}

TEST(Undo, NewStepClearsRedo) {
    auto l = whiteLayer(40, 40);
    paintSomething(*l, 1);
    paintSomething(*l, 2);
    l->undo();
    EXPECT_TRUE(l->canRedo());
    l->down({1, 1});  // an empty press is a step too
    EXPECT_FALSE(l->canRedo());
}

TEST(Undo, AFillAndAnEmptyPressAreOneStepEach) {
    auto l = whiteLayer(20, 20);
    l->fill({1, 0, 0, 1});
    EXPECT_EQ(l->recorder().undoSteps(), 1u);
    // Alpha 1 over the same red leaves the pixels alone, so undoing this step shows no difference.
    l->fill({1, 0, 0, 1});  // changes nothing, still a step
    l->down({3, 3});
    l->up();
    l->finishPainting();
    EXPECT_EQ(l->recorder().undoSteps(), 3u);
    l->undo();
    l->undo();
    // Two undos removed the empty press and the second fill, so the first fill still shows.
    EXPECT_EQ(l->picture().pixel(5, 5), (Color32{255, 0, 0, 255}));
    l->undo();
    EXPECT_EQ(l->picture().pixel(5, 5), (Color32{255, 255, 255, 255}));
    EXPECT_FALSE(l->canUndo());
}

TEST(Undo, PaintingWithTheRecorderOffFoldsIntoTheLatestStep) {
    auto l = whiteLayer(30, 30);
    // With no step at all the paint goes into the base.
    l->recorder().setEnabled(false);
    l->setBrushColor({0, 1, 0, 1});
    stroke(*l, {{2, 2}});
    EXPECT_FALSE(l->canUndo());
    const Picture base = l->picture();

    l->recorder().setEnabled(true);
    l->setBrushColor({1, 0, 0, 1});
    l->setBrushSize(0.1f);
    stroke(*l, {{10, 10}});
    l->finishPainting();  // the step is closed, folding reopens it
    l->recorder().setEnabled(false);
    l->setBrushColor({0, 0, 1, 1});
    stroke(*l, {{20, 20}});
    // This stroke overlaps the recorded red one, so undo must restore pixels changed both before
    // and after folding.
    stroke(*l, {{10, 11}});
    l->recorder().setEnabled(true);
    l->finishPainting();
    EXPECT_EQ(l->recorder().undoSteps(), 1u);
    Picture painted = l->picture();
    ASSERT_TRUE(l->undo());
    // The base includes the green paint made with no step present, so undo does not remove it.
    EXPECT_EQ(l->picture(), base);
    ASSERT_TRUE(l->redo());
    EXPECT_EQ(l->picture(), painted);
}

TEST(Undo, ReinitialiseRestoresTheSourceAndClearsHistory) {
    auto l = whiteLayer(20, 20);
    l->fill({0, 0, 0, 1});
    l->reinitialise();
    EXPECT_FALSE(l->canUndo());
    EXPECT_FALSE(l->canRedo());
    EXPECT_EQ(l->picture().pixel(3, 3), (Color32{255, 255, 255, 255}));
}

TEST(Undo, BudgetDropsTheOldestStepsAcrossLayers) {
    // The budget is static and would carry over into other tests.
    const size_t saved = UndoRecorder::memoryBudget();
    auto a = whiteLayer(128, 128);
    auto b = whiteLayer(128, 128);
    // Noisy fills so each step holds real data (a few tens of KiB).
    auto noisy = [](PaintLayer& l, int seed) {
        l.setBrushSize(0.01f);
        l.down({0, 0});
        for (int i = 0; i < 2000; ++i) {
            l.setBrushColor({float((i * 37 + seed) % 255) / 255, float((i * 91) % 255) / 255, 0.5f, 1});
            l.held({float((i * 53 + seed) % 128), float((i * 29) % 128)});
        }
        l.up();
        l.finishPainting();
    };
    // The order a, b, a puts the oldest step on one layer and the next oldest on the other, so age
    // has to be compared across layers.
    noisy(*a, 1);
    noisy(*b, 2);
    noisy(*a, 3);
    const size_t oneStep = a->recorder().memoryBytes() / 2;
    // This check comes before the budget is changed, so returning early here leaves the shared
    // value as it was.
    ASSERT_GT(oneStep, 10000u);
    // One byte under the current total means that dropping a single step is enough.
    UndoRecorder::setMemoryBudget(a->recorder().memoryBytes() + b->recorder().memoryBytes() - 1);
    // The oldest step of all (a's first) went; the rest stay.
    EXPECT_EQ(a->recorder().undoSteps(), 1u);
    EXPECT_EQ(b->recorder().undoSteps(), 1u);
    EXPECT_LE(UndoRecorder::totalMemoryBytes(), UndoRecorder::memoryBudget());
    // No step fits in one byte, so even the latest ones go.
    UndoRecorder::setMemoryBudget(1);
    EXPECT_FALSE(a->canUndo());
    EXPECT_FALSE(b->canUndo());
    UndoRecorder::setMemoryBudget(saved);
}
