/*
 * Sends each message to every registered Capture, to stderr from a minimum level up, and to a file
 * if one is open. One mutex covers delivery, switching the file and registering Captures. The
 * positional text formatter at the end is independent of the log state.
 */
#include "engine/core/Log.hpp"

#include <cstdio>
#include <fstream>
#include <mutex>

namespace engine {
namespace log {
namespace {
std::mutex g_mutex;
LogLevel g_stderrLevel = LogLevel::Info;
bool g_dev = false;
std::ofstream g_file;
// Built on first use, so a Capture created during static initialisation finds a ready list.
// Callers hold g_mutex while using it.
std::vector<Capture*>& captures() {
    static std::vector<Capture*> c;
    return c;
}
const char* levelName(LogLevel l) {
    switch (l) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}
}  // namespace

// A failure such as running out of memory drops the rest of the delivery, since nothing may escape
// a noexcept function. The mutex is not recursive, so nothing called under it may log.
void write(LogLevel level, std::string_view message) noexcept {
    try {
        std::lock_guard lock(g_mutex);
        for (Capture* c : captures()) c->lines_.push_back({level, std::string(message)});
        if (level >= g_stderrLevel) {
            // The length is passed explicitly because a string_view need not end in a null
            // character.
            std::fprintf(stderr, "[%s] %.*s\n", levelName(level), static_cast<int>(message.size()),
                         message.data());
        }
        if (g_file.is_open()) {
            g_file << '[' << levelName(level) << "] " << message << '\n';
            g_file.flush();
        }
    } catch (...) {
    }
}

bool developmentBuild() noexcept { return g_dev; }
void setDevelopmentBuild(bool on) noexcept { g_dev = on; }
void dev(std::string_view m) noexcept {
    if (g_dev) write(LogLevel::Debug, m);
}
void setStderrLevel(LogLevel level) noexcept { g_stderrLevel = level; }
// Closes the current file first, so an empty path simply turns file logging off. Append mode keeps
// what the file already held.
void setFile(const std::string& path) noexcept {
    std::lock_guard lock(g_mutex);
    if (g_file.is_open()) g_file.close();
    if (!path.empty()) g_file.open(path, std::ios::app);
}

Capture::Capture() {
    std::lock_guard lock(g_mutex);
    captures().push_back(this);
}
// This body runs before lines_ is destroyed, so write cannot reach a Capture whose storage is
// gone.
Capture::~Capture() {
    std::lock_guard lock(g_mutex);
    auto& c = captures();
    std::erase(c, this);
}
bool Capture::contains(std::string_view text) const {
    for (auto& l : lines_)
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}
bool Capture::contains(LogLevel level, std::string_view text) const {
    for (auto& l : lines_)
        if (l.level == level && l.text.find(text) != std::string::npos) return true;
    return false;
}
int Capture::count(LogLevel level) const {
    int n = 0;
    for (auto& l : lines_) n += l.level == level;
    return n;
}
}  // namespace log

// Inserted arguments are not scanned again, so "{1}" inside an argument stays as text.
std::string formatPositional(std::string_view fmt, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(fmt.size() + 16);
    for (size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] == '{') {
            size_t j = i + 1;
            size_t idx = 0;
            bool digits = false;
            while (j < fmt.size() && fmt[j] >= '0' && fmt[j] <= '9') {
                idx = idx * 10 + static_cast<size_t>(fmt[j] - '0');
                ++j;
                digits = true;
            }
            // Anything else, such as "{x}" or an index without an argument, is copied literally.
            if (digits && j < fmt.size() && fmt[j] == '}' && idx < args.size()) {
                out += args[idx];
                // Moves to the closing brace; the loop's increment then steps past it.
                i = j;
                continue;
            }
        }
        out += fmt[i];
    }
    return out;
}

}  // namespace engine
