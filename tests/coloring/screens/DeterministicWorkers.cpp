// The page screens' tests run the worker pool deterministically, as headless runs do: a task's work runs
// inside submit and its result is taken at a fixed point of a later frame.
#include <gtest/gtest.h>

#include "engine/core/WorkerPool.hpp"

namespace {

class DeterministicWorkers : public ::testing::Environment {
  public:
    void SetUp() override { engine::WorkerPool::shared().setDeterministic(true); }
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new DeterministicWorkers);

}  // namespace
