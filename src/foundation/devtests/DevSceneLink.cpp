/*
 * Loads a developer scene by name, but only after IsAllowed has accepted the name; a refused one
 * is logged and nothing loads.
 */
#include "foundation/devtests/DevSceneLink.hpp"

#include <cctype>

#include "engine/core/Log.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/scene/SceneManager.hpp"

bool DevSceneLink::IsAllowed(const std::string& file) {
    constexpr std::string_view prefix = "scenes/", suffix = ".json";
    // The comparison is <=, so the bare "scenes/.json" (7 + 5 characters) is refused.
    if (file.size() <= prefix.size() + suffix.size() || !file.starts_with(prefix) || !file.ends_with(suffix))
        return false;
    // A slash is not in the set, which rules out subfolders. The cast matters because isalnum is
    // undefined for negative char values.
    for (char c : file.substr(prefix.size()))
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
    // Single dots pass the loop above, so a double dot needs its own test.
    return file.find("..") == std::string::npos;
}

void DevSceneLink::Open() {
    if (!IsAllowed(sceneFile)) {
        engine::log::error("DevSceneLink: refused scene file \"" + sceneFile + "\"");
        return;
    }
    engine::log::info("Opening developer scene " + sceneFile);
    engine::SceneManager::get().loadSceneFileAsync(sceneFile);
}

ENGINE_COMPONENT(DevSceneLink, "DevSceneLink") {
    t.field("sceneFile", &DevSceneLink::sceneFile);
    t.op("Open", &DevSceneLink::Open);
}
