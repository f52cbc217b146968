/*
 * Describes the machine from Linux system calls, /proc/cpuinfo and the locale variables, and holds
 * a few application settings. Detection runs once and is cached; set() lays an override over it,
 * which get() prefers until reset(). Region and language are parsed from the same locale text by
 * two functions that can also be called on their own. The settings are plain stored values with
 * getters and setters, and have a separate reset of their own.
 */
#include "engine/platform/DeviceInfo.hpp"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "engine/core/Log.hpp"

namespace engine {

namespace DeviceInfo {

namespace {

// LC_ALL comes before LC_MESSAGES and LANG, the usual POSIX precedence. A variable that is set but
// empty counts as unset.
std::string localeText() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return v;
    }
    return "en_US.UTF-8";
}

std::string cpuModel() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        // The first matching line is enough, since the file repeats it per processor. "model name
        // : X" leaves " X" after the colon and "X" once leading spaces are removed.
        if (line.rfind("model name", 0) == 0) {
            auto colon = line.find(':');
            if (colon != std::string::npos) {
                auto s = line.substr(colon + 1);
                while (!s.empty() && s.front() == ' ') s.erase(0, 1);
                return s;
            }
        }
    }
    // Reached when the file cannot be opened or has no such line.
    return {};
}

DeviceInfoValues detect() {
    DeviceInfoValues v;
    utsname u{};
    if (uname(&u) == 0) {
        v.operatingSystem = std::string(u.sysname) + " " + u.release + " " + u.machine;
        v.deviceModel = std::string("Desktop ") + u.machine;
    } else {
        v.operatingSystem = "Linux";
        v.deviceModel = "Desktop";
    }
    v.processorType = cpuModel();
    // sysconf returns -1 when a value is unknown, and the memory field then keeps its default. The
    // product is taken in long long so that it fits where long has 32 bits: 4194304 pages of 4096
    // bytes give 16384 MB.
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        v.systemMemoryMB = static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
    const std::string loc = localeText();
    v.region = regionFromLocale(loc);
    v.systemLanguage = languageFromLocale(loc);
    v.developmentBuild = log::developmentBuild();
    return v;
}

std::optional<DeviceInfoValues>& overrideValues() {
    static std::optional<DeviceInfoValues> o;
    return o;
}

}  // namespace

DeviceInfoValues detected() {
    static const DeviceInfoValues d = detect();
    return d;
}

// Returns a reference, so a caller must not keep it across reset(), which destroys the override.
// Clearing the override brings back the cached values without detecting again.
const DeviceInfoValues& get() {
    static const DeviceInfoValues d = detected();
    return overrideValues() ? *overrideValues() : d;
}

void set(const DeviceInfoValues& values) { overrideValues() = values; }
void reset() { overrideValues().reset(); }

// Takes the two characters after the first underscore and accepts only capital letters.
// "en_US.UTF-8" gives "US"; "C" has no underscore, "en_U" is too short and "es_419" starts with a
// digit, so all three give an empty region.
std::string regionFromLocale(const std::string& locale) {
    const auto us = locale.find('_');
    if (us == std::string::npos || us + 3 > locale.size()) return {};
    std::string r = locale.substr(us + 1, 2);
    for (char c : r)
        if (c < 'A' || c > 'Z') return {};
    return r;
}

std::string languageFromLocale(const std::string& locale) {
    static const std::pair<const char*, const char*> names[] = {
        {"ar", "Arabic"},     {"zh", "Chinese"},   {"cs", "Czech"},     {"da", "Danish"},
        {"nl", "Dutch"},      {"en", "English"},   {"fi", "Finnish"},   {"fr", "French"},
        {"de", "German"},     {"el", "Greek"},     {"he", "Hebrew"},    {"hu", "Hungarian"},
        {"id", "Indonesian"}, {"it", "Italian"},   {"ja", "Japanese"},  {"ko", "Korean"},
        {"nb", "Norwegian"},  {"no", "Norwegian"}, {"pl", "Polish"},    {"pt", "Portuguese"},
        {"ro", "Romanian"},   {"ru", "Russian"},   {"es", "Spanish"},   {"sv", "Swedish"},
        {"th", "Thai"},       {"tr", "Turkish"},   {"uk", "Ukrainian"}, {"vi", "Vietnamese"}};
    if (locale == "C" || locale == "POSIX") return "English";
    // Cuts at the first separator, so "pt_BR.UTF-8" becomes "pt" and gives Portuguese. With no
    // separator the whole text is used. The code must match in full, so "fil" is not taken for
    // "fi".
    const std::string code = locale.substr(0, locale.find_first_of("_.@"));
    for (auto& [c, n] : names)
        if (code == c) return n;
    return "Unknown";
}

}  // namespace DeviceInfo

namespace AppSettings {

namespace {
// The setters below only store these values, so a setting takes effect only where other code reads
// it.
struct Settings {
    int targetFrameRate = -1;
    bool multiTouch = true;
    int sleepTimeout = kSleepSystemSetting;
    ThreadPriority loadingPriority = ThreadPriority::BelowNormal;
    std::string icon;
};
Settings& settings() {
    static Settings s;
    return s;
}
}  // namespace

int targetFrameRate() { return settings().targetFrameRate; }
void setTargetFrameRate(int fps) { settings().targetFrameRate = fps; }
bool multiTouchEnabled() { return settings().multiTouch; }
void setMultiTouchEnabled(bool on) { settings().multiTouch = on; }
int sleepTimeout() { return settings().sleepTimeout; }
void setSleepTimeout(int value) { settings().sleepTimeout = value; }
ThreadPriority backgroundLoadingPriority() { return settings().loadingPriority; }
void setBackgroundLoadingPriority(ThreadPriority p) { settings().loadingPriority = p; }
void setAlternateIcon(const std::string& name) {
    // The name is kept for alternateIcon(), although the only other effect is the log line.
    settings().icon = name;
    log::info(format("App icon change requested: '{0}' (no icons to switch on this platform)", name));
}
const std::string& alternateIcon() { return settings().icon; }
// Puts the defaults of Settings back; device values and their override are not touched.
void reset() { settings() = Settings{}; }

}  // namespace AppSettings
}  // namespace engine
