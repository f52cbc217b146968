// Scene and template text (and data assets) through the parser, the structure check and the builder: any
// input gives objects or a logged refusal, never a throw, a crash or undefined behaviour. The mutator keeps
// the text valid JSON and changes values and their types, which reaches the builder where byte mutations
// mostly stop at the parser.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string_view>
#include <vector>

#include "FuzzCommon.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/World.hpp"
#include "engine/scene/DataAssets.hpp"
#include "engine/scene/Json.hpp"
#include "engine/scene/SceneBuilder.hpp"
#include "engine/scene/TemplateLibrary.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // The same text as a template file and as a data asset.
    engine::TemplateLibrary::parse("fuzz.json", text);
    engine::DataAssets::parse("fuzz.json", text, nullptr);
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

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {
void collect(nlohmann::json& j, std::vector<nlohmann::json*>& out) {
    out.push_back(&j);
    if (j.is_structured())
        for (auto& v : j) collect(v, out);
}
}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    nlohmann::json j = nlohmann::json::parse(data, data + size, nullptr, false);
    if (j.is_discarded()) return LLVMFuzzerMutate(data, size, maxSize);
    std::minstd_rand rng(seed);
    std::vector<nlohmann::json*> nodes;
    collect(j, nodes);
    nlohmann::json& n = *nodes[rng() % nodes.size()];
    switch (rng() % 10) {
        case 0:
            n = 1e300;
            break;
        case 1:
            n = -1;
            break;
        case 2:
            n = 3e18;
            break;
        case 3:
            n = "x";
            break;
        case 4:
            n = nullptr;
            break;
        case 5:
            n = nlohmann::json::array();
            break;
        case 6:
            n = nlohmann::json::object();
            break;
        case 7:
            n = true;
            break;
        case 8:
            if (n.is_array() && !n.empty()) n.push_back(n[rng() % n.size()]);
            break;
        default:
            return LLVMFuzzerMutate(data, size, maxSize);
    }
    const std::string out = j.dump();
    if (out.size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, out.data(), out.size());
    return out.size();
}
