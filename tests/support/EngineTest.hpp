#pragma once
// Fixture: a fresh runtime for every test, with everything reset afterwards.
#include <gtest/gtest.h>

#include "engine/core/World.hpp"

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::resetAll(); }
    void TearDown() override { engine::resetAll(); }
    engine::World& world() { return engine::World::get(); }
    void frames(int n = 1) { world().stepFrames(n, 1.0 / 60.0); }
    void seconds(double s) { world().stepSeconds(s, 60.0); }
};
