#include <gtest/gtest.h>

#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/Http.hpp"

namespace {
// After the last test, whatever it left alive is destroyed while the engine's statics still exist, so
// that leak detection at exit sees only real leaks.
class EngineTeardown : public ::testing::Environment {
  public:
    void TearDown() override { engine::resetAll(); }
};
}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    engine::log::setStderrLevel(engine::LogLevel::Warning);
    // Tests talk only to servers they start on this machine.
    engine::Http::setLoopbackOnly(true);
    ::testing::AddGlobalTestEnvironment(new EngineTeardown);
    return RUN_ALL_TESTS();
}
