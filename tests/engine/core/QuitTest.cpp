// Quitting with a grace period: work in flight (a page being written) may hold the exit for a while.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/World.hpp"
#include "support/EngineTest.hpp"

using namespace engine;

namespace {
std::vector<std::string> g_events;

// Takes a hold in its quit hook, as a page save does, and releases it after `framesToFinish` frames
// (never when negative).
struct SlowSave : Component {
    int framesToFinish = 3;
    int hold = 0;
    int framesLeft = -1;
    void onApplicationPause(bool paused) override { g_events.push_back(paused ? "pause" : "resume"); }
    void onApplicationQuit() override {
        g_events.push_back("quit");
        hold = World::get().holdQuit("saving the test page");
        framesLeft = framesToFinish;
    }
    void update() override {
        if (framesLeft > 0 && --framesLeft == 0) {
            g_events.push_back("saved");
            World::get().releaseQuit(hold);
        }
    }
};

class Quit : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_events.clear();
    }
    SlowSave* saver(int framesToFinish) {
        auto* s = Object::create("Saver")->addComponent<SlowSave>();
        s->framesToFinish = framesToFinish;
        frames(1);
        return s;
    }
    // Steps until the world quits or the cap is reached; returns the frames stepped.
    int framesUntilQuit(int cap = 1000) {
        int n = 0;
        while (!world().quitRequested() && n < cap) {
            world().step(1.0 / 60.0);
            ++n;
        }
        return n;
    }
};
}  // namespace

TEST_F(Quit, WithNothingHeldTheRequestQuitsAtOnceAfterPauseAndQuitEvents) {
    struct NoHold : Component {
        void onApplicationPause(bool paused) override { g_events.push_back(paused ? "pause" : "resume"); }
        void onApplicationQuit() override { g_events.push_back("quit"); }
    };
    Object::create("Plain")->addComponent<NoHold>();
    frames(1);
    world().requestQuit();
    EXPECT_TRUE(world().quitRequested());
    EXPECT_EQ(g_events, (std::vector<std::string>{"pause", "quit"}));
}

TEST_F(Quit, AHeldQuitWaitsForTheWorkThenQuits) {
    saver(3);
    world().requestQuit();
    EXPECT_TRUE(world().quitPending());
    EXPECT_FALSE(world().quitRequested());
    EXPECT_EQ(framesUntilQuit(), 3);
    EXPECT_EQ(g_events, (std::vector<std::string>{"pause", "quit", "saved"}));
}

TEST_F(Quit, WorkThatNeverFinishesDoesNotHoldTheExitPastTheLimit) {
    saver(-1);
    log::Capture cap;
    world().requestQuit(3.0);
    const int n = framesUntilQuit();
    EXPECT_GE(n, 179);
    EXPECT_LE(n, 181);
    EXPECT_TRUE(cap.contains(LogLevel::Warning, "saving the test page"));
}

TEST_F(Quit, ASecondRequestQuitsWithoutWaiting) {
    saver(-1);
    world().requestQuit();
    frames(2);
    EXPECT_FALSE(world().quitRequested());
    world().requestQuit();
    EXPECT_TRUE(world().quitRequested());
    // The quit hooks ran once.
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "quit"), 1);
}
