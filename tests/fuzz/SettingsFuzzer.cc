// Project settings and the asset catalogue read from damaged files: defaults and logged refusals,
// never a throw; every setting stays inside its range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "FuzzCommon.hpp"
#include "engine/assets/Catalog.hpp"
#include "engine/core/ProjectSettings.hpp"
#include "engine/core/Time.hpp"
#include "engine/scene/SceneManager.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto dir = fuzz::scratch();
    fuzz::writeFile(dir / "project.json", bytes);
    fuzz::writeFile(dir / "catalog.json", bytes);
    engine::ProjectSettings::get().restoreDefaults();
    engine::SceneManager::get().setContentRoot(dir.string());
    engine::SceneManager::get().loadProjectSettings();
    const auto& ps = engine::ProjectSettings::get();
    if (!(ps.fixedDeltaTime >= 0.0001f && ps.fixedDeltaTime <= 1.f)) std::abort();
    if (!(engine::Time::fixedDeltaTime() >= 0.0001f)) std::abort();
    if (ps.maxSceneObjects < 1) std::abort();
    engine::Catalog::get().open(dir.string());
    return 0;
}
