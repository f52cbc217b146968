/*
 * Pins down how text becomes numbers and how numbers and dates become text. Parsing reports an
 * error kind beside the value, and tables of inputs check both together. Locale and the fixed
 * current time are process-wide state, so the tests that change them put them back at the end.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "engine/core/TextFormat.hpp"

namespace t = engine::text;
using engine::text::ParseError;

TEST(TextFormat, TryParseInt) {
    struct Case {
        const char* in;
        int value;
        ParseError error;
    };
    const Case cases[] = {
        {"42", 42, ParseError::None},
        {"-7", -7, ParseError::None},
        {"+7", 7, ParseError::None},
        {"  12 ", 12, ParseError::None},
        {"", 0, ParseError::Empty},
        {"   ", 0, ParseError::Empty},
        {"12a", 0, ParseError::Invalid},
        {"1.5", 0, ParseError::Invalid},
        {"+-1", 0, ParseError::Invalid},
        {"0x10", 0, ParseError::Invalid},
        {"2147483647", 2147483647, ParseError::None},
        {"2147483648", 0, ParseError::OutOfRange},
        {"-2147483649", 0, ParseError::OutOfRange},
    };
    for (const auto& c : cases) {
        auto r = t::tryParseInt(c.in);
        EXPECT_EQ(r.error, c.error) << c.in;
        // Checked for failing rows too: a failed parse gives 0, never the part read so far, so
        // "12a" is not 12.
        EXPECT_EQ(r.value, c.value) << c.in;
        EXPECT_EQ(r.ok(), c.error == ParseError::None);
    }
}

TEST(TextFormat, SaturatingParse) {
    // Out-of-range text clamps towards its sign, while text that is no number gives the fallback
    // passed in.
    EXPECT_EQ(t::parseIntSaturating("99999999999"), std::numeric_limits<int>::max());
    EXPECT_EQ(t::parseIntSaturating(" -99999999999"), std::numeric_limits<int>::min());
    EXPECT_EQ(t::parseIntSaturating("17"), 17);
    EXPECT_EQ(t::parseIntSaturating("x", -1), -1);
}

TEST(TextFormat, TryParseFloatIgnoresTheLocale) {
    // A decimal-comma locale, where present, must not change the result.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    // If this locale is not installed the call changes nothing, and the checks then run under the
    // current one.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    struct Case {
        const char* in;
        float value;
        bool ok;
    };
    const Case cases[] = {{"0.5", 0.5f, true},   {"-2.25", -2.25f, true}, {"+3", 3.f, true},
                          {"1e3", 1000.f, true}, {" 4.0 ", 4.f, true},    {"1,5", 0.f, false},
                          {"", 0.f, false},      {"abc", 0.f, false},     {".5", 0.5f, true}};
    for (const auto& c : cases) {
        auto r = t::tryParseFloat(c.in);
        EXPECT_EQ(r.ok(), c.ok) << c.in;
        EXPECT_EQ(r.value, c.value) << c.in;
    }
    // 1e50 fits a double but not a float, so the range check has to be the float's own.
    EXPECT_EQ(t::tryParseFloat("1e50").error, ParseError::OutOfRange);
    EXPECT_TRUE(std::isinf(t::tryParseFloat("-inf").value));
    EXPECT_EQ(t::number(0.5f), "0.5");
    std::setlocale(LC_ALL, old.c_str());
}

TEST(TextFormat, NumbersUseTheShortestRoundTripForm) {
    struct Case {
        float in;
        const char* out;
    };
    // 0.79999995f needs all its digits, since "0.8" would parse back to a different float.
    for (const Case& c : {Case{0.1f, "0.1"}, Case{1.f, "1"}, Case{-2.5f, "-2.5"}, Case{21.4453f, "21.4453"},
                          Case{0.79999995f, "0.79999995"}, Case{1e20f, "1e+20"}, Case{0.f, "0"}}) {
        EXPECT_EQ(t::number(c.in), c.out);
        EXPECT_EQ(t::tryParseFloat(t::number(c.in)).value, c.in);
    }
    EXPECT_EQ(t::number(-12), "-12");
    // 2^40 does not fit in 32 bits, so this catches a value narrowed to int.
    EXPECT_EQ(t::number(int64_t{1} << 40), "1099511627776");
    EXPECT_EQ(t::number(0.1), "0.1");
}

TEST(TextFormat, DateAndTimeTexts) {
    // Month, day, hour, minute and second all have one digit, so missing or unwanted padding
    // shows.
    const t::DateTime d{2024, 3, 5, 7, 8, 9};
    EXPECT_EQ(t::compactTimestamp(d), "20240305T070809");
    EXPECT_EQ(t::longDate(d), "05 March 2024");
    EXPECT_EQ(t::formatDateTime(d, "H:m:s"), "7:8:9");
    EXPECT_EQ(t::formatDateTime(d, "HH:mm:ss"), "07:08:09");
    EXPECT_EQ(t::formatDateTime({1999, 12, 31, 23, 59, 58}, "d MMMM yyyy HH:mm"), "31 December 1999 23:59");
    EXPECT_EQ(t::twoDigits(3), "03");
    // Two digits is a minimum width: longer numbers are not cut.
    EXPECT_EQ(t::twoDigits(123), "123");
    EXPECT_EQ(t::fromUnixSeconds(0, false), (t::DateTime{1970, 1, 1, 0, 0, 0}));
    t::setFixedNow(d);
    EXPECT_EQ(t::now(), d);
    // Without this reset, now() would keep returning the fixed date in later tests.
    t::setFixedNow(std::nullopt);
    EXPECT_GE(t::now().year, 2024);
}
