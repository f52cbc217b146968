// A damaged preferences file: every read gives the stored value or the default, and a save after
// a damaged load writes a file that reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "FuzzCommon.hpp"
#include "engine/platform/Paths.hpp"
#include "engine/platform/Preferences.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto dir = fuzz::scratch();
    static const bool once = (engine::Paths::setPersistentDataPath(dir.string()), true);
    (void)once;
    fuzz::writeFile(dir / engine::Preferences::kFileName, bytes);
    namespace P = engine::Preferences;
    P::reload();
    (void)P::getInt("a", 1);
    (void)P::getFloat("b", 2.f);
    (void)P::getString("c", "x");
    P::setInt("fuzz", 7);
    if (!P::save()) return 0;
    P::reload();
    if (P::getInt("fuzz") != 7) std::abort();
    return 0;
}
