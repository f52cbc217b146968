/*
 * Checks that format fills numbered placeholders and leaves unmatched ones as text, and that a log
 * capture matches by level and substring.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.hpp"

TEST(Format, ReplacesPositionalArguments) {
    EXPECT_EQ(engine::format("{0} at {1} => {0}", "a", 3), "a at 3 => a");
    EXPECT_EQ(engine::format("{2} {x} {", 1), "{2} {x} {");
}

TEST(Log, CaptureRecordsLevelAndText) {
    engine::log::Capture cap;
    engine::log::warning("file missing: a.json");
    EXPECT_TRUE(cap.contains(engine::LogLevel::Warning, "a.json"));
    EXPECT_FALSE(cap.contains(engine::LogLevel::Error, "a.json"));
}
