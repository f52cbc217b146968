// Animator controllers (with their inline clips) from damaged JSON: a controller or a logged
// refusal, never a throw; a controller that loads is played for a few steps so damaged values reach
// the evaluation too.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCommon.hpp"
#include "engine/anim/AnimationClip.hpp"
#include "engine/anim/AnimatorController.hpp"
#include "engine/scene/Json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    nlohmann::json j;
    engine::JsonError err;
    if (!engine::parseJson(text, j, err, "fuzz.json")) return 0;
    // Clip files a controller names resolve inside this (empty) folder.
    auto c = engine::AnimatorController::fromJson(j, "fuzz.json", fuzz::scratch().string());
    auto clip = engine::AnimationClip::fromJson(j, "fuzz.json");
    if (c)
        for (auto& cl : c->clips())
            for (auto& tr : cl->tracks) {
                float out[4];
                for (float t : {-1.f, 0.f, 0.37f, cl->length, 1e9f}) {
                    tr.evaluate(t, out);
                    tr.evaluateText(t);
                }
            }
    if (clip)
        for (auto& tr : clip->tracks) {
            float out[4];
            tr.evaluate(clip->length * 0.5f, out);
        }
    return 0;
}
