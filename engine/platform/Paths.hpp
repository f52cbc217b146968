#pragma once
// The persistent data folder (read and write) and the streaming folder (packaged, read only).
#include <string>
#include <string_view>

namespace engine::Paths {

// Empty until set. The desktop app sets desktopDataFolder(appId) unless told otherwise;
// headless runs and tests set a folder of their own.
const std::string& persistentDataPath();
void setPersistentDataPath(std::string path);
// The content pack's "streaming" folder; set by the app.
const std::string& streamingAssetsPath();
void setStreamingAssetsPath(std::string path);

// $XDG_DATA_HOME/<appId>, or ~/.local/share/<appId> when XDG_DATA_HOME is unset or relative.
std::string desktopDataFolder(std::string_view appId);

// Joins with "/", adding no second separator when a already ends with one (or b starts with one).
std::string join(std::string_view a, std::string_view b);
template <class... More>
std::string join(std::string_view a, std::string_view b, std::string_view c, const More&... more) {
    return join(join(a, b), c, more...);
}

}  // namespace engine::Paths
