// Scene and template text through the parser, the structure check and the builder: any input gives
// objects or a logged refusal, never a throw, a crash or undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCommon.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/World.hpp"
#include "engine/scene/Json.hpp"
#include "engine/scene/SceneBuilder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    nlohmann::json j;
    engine::JsonError err;
    if (!engine::parseJson(text, j, err, "fuzz.json")) return 0;
    if (!j.is_object() || !j.contains("objects")) return 0;
    std::string why;
    if (!engine::SceneBuilder::check(j["objects"], "fuzz.json", why, 2000)) return 0;
    engine::Object* staging = engine::Object::create("[fuzz]");
    staging->setActive(false);
    {
        engine::SceneBuilder builder("fuzz.json");
        builder.buildObjects(j["objects"], &staging->transform());
        builder.resolve();
    }
    engine::destroyImmediate(staging);
    engine::World::get().step(1.0 / 60.0);
    return 0;
}
