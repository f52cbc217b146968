#include <gtest/gtest.h>

#include "engine/core/Log.hpp"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    engine::log::setStderrLevel(engine::LogLevel::Warning);
    return RUN_ALL_TESTS();
}
