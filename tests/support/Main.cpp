#include <gtest/gtest.h>

#include "engine/core/Log.hpp"
#include "engine/platform/Http.hpp"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    engine::log::setStderrLevel(engine::LogLevel::Warning);
    // Tests talk only to servers they start on this machine.
    engine::Http::setLoopbackOnly(true);
    return RUN_ALL_TESTS();
}
