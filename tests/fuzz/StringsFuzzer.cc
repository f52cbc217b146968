// String and font tables from damaged files: look-ups give text or empty strings, never a throw.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCommon.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/Localization.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto dir = fuzz::scratch();
    fuzz::writeFile(dir / "MainTable.json", bytes);
    fuzz::writeFile(dir / "FontTable.json", bytes);
    auto& loc = engine::Localization::get();
    loc.reset();
    loc.setTableFolder(dir.string());
    loc.setSystemLocaleOverride("fr");
    for (auto& l : loc.availableLocales()) (void)l.displayName.size();
    loc.loadTable("MainTable");
    loc.loadTable("FontTable");
    // Loads complete on a later frame.
    for (int i = 0; i < 3 && (loc.isTableLoading("MainTable") || loc.isTableLoading("FontTable")); ++i)
        engine::World::get().step(1.0 / 60.0);
    for (const auto& k : loc.keys("MainTable")) (void)loc.getLocalizedString("MainTable", k);
    (void)loc.fontForLocale("ar");
    loc.setSelectedLocale("en");
    return 0;
}
