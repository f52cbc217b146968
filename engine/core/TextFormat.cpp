/*
 * Parses numbers and formats numbers and dates without consulting the locale. The public parsers
 * forward to two templates, one for integers and one for reals, which trim, deal with the sign,
 * and hand the rest to std::from_chars. A parse succeeds only if the whole trimmed text is
 * consumed, and failure is reported in the result, not thrown. Dates travel as plain DateTime
 * fields, taken from the system clock or from a fixed value shared by the process.
 */
#include "engine/core/TextFormat.hpp"

#include <charconv>
#include <climits>
#include <cmath>
#include <ctime>

namespace engine::text {

namespace {

// Returns a view into the caller's text, so nothing is copied and the result lives no longer than
// that text.
std::string_view trim(std::string_view s) {
    auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

template <class T>
ParseResult<T> parseInteger(std::string_view s) {
    ParseResult<T> r;
    s = trim(s);
    if (s.empty()) {
        r.error = ParseError::Empty;
        return r;
    }
    // std::from_chars takes '-' but not '+', so the plus is removed here. The second check refuses
    // "+-5", which would otherwise be read as -5.
    if (s.front() == '+') {
        s.remove_prefix(1);
        if (s.empty() || s.front() == '-') {
            r.error = ParseError::Invalid;
            return r;
        }
    }
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), r.value, 10);
    if (ec == std::errc::result_out_of_range) {
        r.value = T{};
        // A number followed by other text is no number: "12a" stops at 'a' and gives Invalid with
        // value 0.
        r.error = ParseError::OutOfRange;
    } else if (ec != std::errc() || p != s.data() + s.size()) {
        r.value = T{};
        r.error = ParseError::Invalid;
    }
    return r;
}

template <class T>
ParseResult<T> parseReal(std::string_view s) {
    ParseResult<T> r;
    s = trim(s);
    if (s.empty()) {
        r.error = ParseError::Empty;
        return r;
    }
    // The sign is taken off first and applied at the end: "-2.5" is read as 2.5 and then negated.
    // A second sign is refused, so "--1" does not slip through as 1.
    bool negative = false;
    if (s.front() == '+' || s.front() == '-') {
        negative = s.front() == '-';
        s.remove_prefix(1);
        if (s.empty() || s.front() == '+' || s.front() == '-') {
            r.error = ParseError::Invalid;
            return r;
        }
    }
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), r.value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        r.value = T{};
        r.error = ParseError::OutOfRange;
    } else if (ec != std::errc() || p != s.data() + s.size()) {
        r.value = T{};
        r.error = ParseError::Invalid;
    } else if (negative) {
        r.value = -r.value;
    }
    return r;
}

template <class T>
std::string toChars(T v) {
    char buf[64];
    // Without a precision argument, std::to_chars writes the shortest text that reads back to the
    // same value.
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, p) : std::string();
}

std::optional<DateTime>& fixedNow() {
    static std::optional<DateTime> f;
    return f;
}

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

}  // namespace

ParseResult<int> tryParseInt(std::string_view s) { return parseInteger<int>(s); }
ParseResult<int64_t> tryParseInt64(std::string_view s) { return parseInteger<int64_t>(s); }
ParseResult<float> tryParseFloat(std::string_view s) { return parseReal<float>(s); }
ParseResult<double> tryParseDouble(std::string_view s) { return parseReal<double>(s); }

int parseIntSaturating(std::string_view s, int fallback) {
    auto r = parseInteger<int>(s);
    if (r.ok()) return r.value;
    // Only an out-of-range number gets past this line, and its sign then picks the limit:
    // "-99999999999" gives INT_MIN, "99999999999" gives INT_MAX.
    if (r.error != ParseError::OutOfRange) return fallback;
    s = trim(s);
    return !s.empty() && s.front() == '-' ? INT_MIN : INT_MAX;
}

std::string number(int v) { return toChars(v); }
std::string number(int64_t v) { return toChars(v); }
std::string number(float v) { return toChars(v); }
std::string number(double v) { return toChars(v); }

DateTime fromUnixSeconds(int64_t seconds, bool local) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (local)
        localtime_r(&t, &tm);
    else
        gmtime_r(&t, &tm);
    // std::tm counts years from 1900 and months from 0, so 124 and 2 become 2024 and 3.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

DateTime now() {
    if (fixedNow()) return *fixedNow();
    return fromUnixSeconds(static_cast<int64_t>(std::time(nullptr)), true);
}

void setFixedNow(std::optional<DateTime> fixed) { fixedNow() = fixed; }

std::string twoDigits(int v) {
    std::string s = std::to_string(v);
    if (v >= 0 && s.size() < 2) s.insert(0, "0");
    return s;
}

// Reads the pattern as runs of one repeated character; the letter picks the field and the run
// length its form. With month 3, "M" gives "3", "MM" gives "03" and "MMM" or longer gives "March".
std::string formatDateTime(const DateTime& t, std::string_view pattern) {
    std::string out;
    size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        size_t n = 1;
        while (i + n < pattern.size() && pattern[i + n] == c) ++n;
        auto field = [&](int value) { out += n >= 2 ? twoDigits(value) : std::to_string(value); };
        switch (c) {
            case 'y': {
                // The run length is a minimum width: year 987 under "yyyy" gives "0987", while a
                // longer year is not cut.
                std::string y = std::to_string(t.year);
                while (y.size() < n) y.insert(0, "0");
                out += y;
                break;
            }
            case 'M':
                if (n >= 3) {
                    // A month outside 1..12 adds nothing, which keeps the table index in range.
                    out += (t.month >= 1 && t.month <= 12) ? kMonths[t.month - 1] : "";
                } else {
                    field(t.month);
                }
                break;
            case 'd':
                field(t.day);
                break;
            case 'H':
                field(t.hour);
                break;
            case 'm':
                field(t.minute);
                break;
            case 's':
                field(t.second);
                break;
            default:
                out.append(n, c);
                break;
        }
        i += n;
    }
    return out;
}

}  // namespace engine::text
