// Arbitrary bytes as a glTF binary model: a model (instantiated and dropped) or a logged refusal.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "FuzzCommon.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/World.hpp"
#include "engine/render/Model.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    std::string error;
    auto model = engine::Model::fromGlb(std::span<const uint8_t>(data, size), "fuzz.glb", error);
    if (model) {
        engine::Object* root = model->instantiate();
        engine::destroyImmediate(root);
    }
    return 0;
}
