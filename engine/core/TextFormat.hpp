#pragma once
// Locale-independent number parsing and formatting, and date/time texts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine::text {

enum class ParseError { None, Empty, Invalid, OutOfRange };

template <class T>
struct ParseResult {
    T value{};
    ParseError error = ParseError::None;
    bool ok() const { return error == ParseError::None; }
    explicit operator bool() const { return ok(); }
};

// Optional surrounding white space and a leading '+' or '-' are accepted; nothing else.
ParseResult<int> tryParseInt(std::string_view s);
ParseResult<int64_t> tryParseInt64(std::string_view s);
// Decimal point '.', exponent allowed, "inf" / "nan" accepted; the same text in every locale.
ParseResult<float> tryParseFloat(std::string_view s);
ParseResult<double> tryParseDouble(std::string_view s);
// Out-of-range values clamp to the int limits; text that is no number gives fallback.
int parseIntSaturating(std::string_view s, int fallback = 0);

// Invariant texts: floats in the shortest form that reads back to the same value ("0.1", "1", "1e+20").
std::string number(int v);
std::string number(int64_t v);
std::string number(float v);
std::string number(double v);

struct DateTime {
    int year = 1970, month = 1, day = 1;  // month 1..12
    int hour = 0, minute = 0, second = 0;
    friend bool operator==(const DateTime&, const DateTime&) = default;
};

// Local wall-clock time; the fixed value when one is set (headless runs, tests).
DateTime now();
void setFixedNow(std::optional<DateTime> fixed);
DateTime fromUnixSeconds(int64_t seconds, bool local);

// Pattern letters: yyyy, MMMM (English month name), MM, M, dd, d, HH, H, mm, m, ss, s;
// any other character is copied. "yyyyMMddTHHmmss" gives "20240305T070809".
std::string formatDateTime(const DateTime& t, std::string_view pattern);
inline std::string compactTimestamp(const DateTime& t) { return formatDateTime(t, "yyyyMMddTHHmmss"); }
inline std::string longDate(const DateTime& t) { return formatDateTime(t, "dd MMMM yyyy"); }
std::string twoDigits(int v);

}  // namespace engine::text
