#pragma once
// Engine log: levels, sinks (stderr, file, test capture) and positional formatting ("{0} {1}").
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

namespace log {

void write(LogLevel level, std::string_view message) noexcept;
inline void debug(std::string_view m) noexcept { write(LogLevel::Debug, m); }
inline void info(std::string_view m) noexcept { write(LogLevel::Info, m); }
inline void warning(std::string_view m) noexcept { write(LogLevel::Warning, m); }
inline void error(std::string_view m) noexcept { write(LogLevel::Error, m); }

// Development-only lines (compiled in, shown only when the development flag is on).
bool developmentBuild() noexcept;
void setDevelopmentBuild(bool on) noexcept;
void dev(std::string_view m) noexcept;

// Lines below this level are not written to stderr (tests mute info chatter).
void setStderrLevel(LogLevel level) noexcept;
// Also append every line to this file (desktop); empty closes it.
void setFile(const std::string& path) noexcept;

struct Line {
    LogLevel level;
    std::string text;
};

// Records every line written while it lives (nested captures all record).
class Capture {
  public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    const std::vector<Line>& lines() const { return lines_; }
    bool contains(std::string_view text) const;
    bool contains(LogLevel level, std::string_view text) const;
    int count(LogLevel level) const;
    void clear() { lines_.clear(); }

  private:
    friend void write(LogLevel, std::string_view) noexcept;
    std::vector<Line> lines_;
};

}  // namespace log

template <class T>
std::string toText(const T& v) {
    if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(v));
    } else {
        std::ostringstream os;
        os << v;
        return os.str();
    }
}

// Replaces "{0}", "{1}", ... with the arguments; unknown indices stay as written.
std::string formatPositional(std::string_view fmt, const std::vector<std::string>& args);

template <class... A>
std::string format(std::string_view fmt, const A&... args) {
    return formatPositional(fmt, std::vector<std::string>{toText(args)...});
}

}  // namespace engine
