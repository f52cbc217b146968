#include "engine/platform/Paths.hpp"

#include <cstdlib>

namespace engine::Paths {

namespace {
std::string& persistent() {
    static std::string p;
    return p;
}
std::string& streaming() {
    static std::string p;
    return p;
}
}  // namespace

const std::string& persistentDataPath() { return persistent(); }
void setPersistentDataPath(std::string path) { persistent() = std::move(path); }
const std::string& streamingAssetsPath() { return streaming(); }
void setStreamingAssetsPath(std::string path) { streaming() = std::move(path); }

std::string desktopDataFolder(std::string_view appId) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = join(home && home[0] ? home : ".", ".local/share");
    }
    return join(base, appId);
}

std::string join(std::string_view a, std::string_view b) {
    if (a.empty()) return std::string(b);
    if (b.empty()) return std::string(a);
    std::string out(a);
    const bool aEnds = out.back() == '/';
    const bool bStarts = b.front() == '/';
    if (aEnds && bStarts)
        b.remove_prefix(1);
    else if (!aEnds && !bStarts)
        out += '/';
    out += b;
    return out;
}

}  // namespace engine::Paths
