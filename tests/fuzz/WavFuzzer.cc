// WAV bytes through the clip decoder: a clip within the length limit or a logged refusal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzCommon.hpp"
#include "engine/audio/AudioClip.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    engine::AudioClip::setMaxDecodedSeconds(30);
    auto clip = engine::AudioClip::fromWavBytes(data, size, "fuzz");
    if (clip && clip->length() > 30.5f) std::abort();
    return 0;
}
