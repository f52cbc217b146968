#pragma once
// Decoded sound: interleaved stereo float samples at the mixer rate, whatever the source format.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Handle.hpp"

namespace engine {

namespace audio {
inline constexpr int kMixRate = 48000;
inline constexpr int kMixChannels = 2;
}  // namespace audio

class AudioClip : public HandleBase {
  public:
    // WAV: 8-, 16-, 24- or 32-bit PCM, or 32/64-bit float; mono or stereo (more channels are folded to
    // stereo); any rate, resampled linearly. Bad data gives null and one log line naming the file.
    static std::shared_ptr<AudioClip> fromWavBytes(const uint8_t* data, size_t size, std::string name);
    static std::shared_ptr<AudioClip> loadWavFile(const std::string& path);
    // Interleaved samples in [-1, 1] at any rate, mono or stereo.
    static std::shared_ptr<AudioClip> fromSamples(const std::vector<float>& interleaved, int channels,
                                                  int sampleRate, std::string name);

    // A clip by resource reference: the loader installed with setLoader (the asset catalogue), else a WAV
    // file path (relative paths are taken from the content root). Cached while any holder keeps it.
    static std::shared_ptr<AudioClip> load(const std::string& reference);
    static void setLoader(std::function<std::shared_ptr<AudioClip>(const std::string&)> loader);
    static void setContentRoot(std::string dir);
    // Clips longer than this once decoded at the mixer's rate are refused (default ten minutes).
    static void setMaxDecodedSeconds(double seconds);
    static double maxDecodedSeconds();

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    // Seconds.
    float length() const { return static_cast<float>(frames_) / audio::kMixRate; }
    int64_t frames() const { return frames_; }
    int sourceRate() const { return sourceRate_; }
    int sourceChannels() const { return sourceChannels_; }
    int sourceBits() const { return sourceBits_; }
    const std::vector<float>& samples() const { return samples_; }

  private:
    AudioClip() = default;
    std::string name_;
    std::vector<float> samples_;  // stereo, kMixRate
    int64_t frames_ = 0;
    int sourceRate_ = audio::kMixRate;
    int sourceChannels_ = 2;
    int sourceBits_ = 32;
};

}  // namespace engine
