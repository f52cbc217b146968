#include "engine/platform/OpenUrl.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>

#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"

extern char** environ;

namespace engine::OpenUrl {

namespace {
struct State {
    std::string storeScheme = "market";
    Backend backend = Backend::Record;
    std::vector<std::string> opened;
};
State& state() {
    static State s;
    return s;
}

std::string schemeOf(const std::string& url) {
    size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    std::string s = url.substr(0, colon);
    for (char& c : s) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

bool hasControlCharacters(const std::string& url) {
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

// Openers started earlier are reaped here once they have ended; their outcome is not waited for.
std::vector<pid_t>& openers() {
    static std::vector<pid_t> pids;
    return pids;
}
void reapOpeners() {
    std::erase_if(openers(), [](pid_t pid) {
        int status = 0;
        return waitpid(pid, &status, WNOHANG) != 0;
    });
}

// Hands the link to xdg-open without a shell, so nothing in it is interpreted.
void openWithSystem(const std::string& url) {
    reapOpeners();
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
        log::error(format("Could not start the system opener for '{0}'", url));
        return;
    }
    openers().push_back(pid);
}

[[maybe_unused]] const bool kReset = (registerStaticReset([] { reset(); }), true);
}  // namespace

std::string refusalReason(const std::string& url) {
    if (url.empty()) return "empty link";
    if (hasControlCharacters(url)) return "control characters in the link";
    std::string scheme = schemeOf(url);
    if (scheme.empty()) return "no scheme";
    if (scheme == "https")
        return url.compare(scheme.size(), 3, "://") == 0 && url.size() > scheme.size() + 3 ? "" : "no host";
    if (scheme == "mailto") return {};
    std::string store = state().storeScheme;
    for (char& c : store) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!store.empty() && scheme == store) return {};
    return "scheme '" + scheme + "' is not opened";
}

bool open(const std::string& url) {
    if (std::string why = refusalReason(url); !why.empty()) {
        log::error(format("Open URL refused '{0}': {1}", url, why));
        return false;
    }
    State& s = state();
    s.opened.push_back(url);
    log::info(format("Open URL: {0}", url));
    if (s.backend == Backend::System) openWithSystem(url);
    return true;
}

void setStoreScheme(std::string scheme) { state().storeScheme = std::move(scheme); }
const std::string& storeScheme() { return state().storeScheme; }
void setBackend(Backend b) { state().backend = b; }
Backend backend() { return state().backend; }
const std::vector<std::string>& opened() { return state().opened; }
void clearOpened() { state().opened.clear(); }
void reset() { state() = State{}; }

}  // namespace engine::OpenUrl
