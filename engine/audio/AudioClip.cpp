/*
 * Turns WAV files or raw samples into clips of interleaved stereo floats at the mixer rate. A
 * reference goes through load, which tries a weak cache, then the installed loader, then a file
 * path; loadWavFile reads the bytes, fromWavBytes checks the chunks and decodes them, and
 * fromSamples folds to stereo and resamples. A failure at any stage comes back as null. The cache,
 * loader, content root and length limit are unlocked globals; the static reset clears the cache
 * and restores the limit but keeps the loader and root.
 */
#include "engine/audio/AudioClip.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/FileSystem.hpp"

namespace engine {

namespace {
std::function<std::shared_ptr<AudioClip>(const std::string&)> g_loader;
std::string g_root;
// Weak pointers, so the cache doesn't keep clips alive. An expired entry stays in the map until
// its reference is loaded again or the static reset runs.
std::map<std::string, std::weak_ptr<AudioClip>> g_cache;
constexpr double kDefaultMaxDecodedSeconds = 600;
double g_maxDecodedSeconds = kDefaultMaxDecodedSeconds;
// The lowest accepted source rate fixes the largest resampling ratio (48 at the mixer's rate).
constexpr int kMinSourceRate = 1000;
constexpr int kMaxSourceRate = 384000;

[[maybe_unused]] const bool g_reset = [] {
    registerStaticReset([] {
        g_cache.clear();
        g_maxDecodedSeconds = kDefaultMaxDecodedSeconds;
    });
    return true;
}();

// Built byte by byte, so the result doesn't depend on the host's byte order. The top byte is made
// unsigned before the shift because a value of 0x80 or more would otherwise run into an int's sign
// bit.
uint32_t le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Decodes one sample to the range -1 to 1. Integers are divided by the size of their most negative
// value, so 16-bit -32768 gives exactly -1 and 32767 just under 1. The caller must have validated
// bits, since any unlisted integer size is read as 32-bit.
float sampleAt(const uint8_t* p, int bits, bool isFloat) {
    if (isFloat) {
        if (bits == 32) {
            float f;
            uint32_t u = le32(p);
            std::memcpy(&f, &u, 4);
            // NaN and infinity become silence, because a single one would spoil every sum it is
            // mixed into.
            return std::isfinite(f) ? std::clamp(f, -1.f, 1.f) : 0.f;
        }
        uint64_t u = le32(p) | (static_cast<uint64_t>(le32(p + 4)) << 32);
        double d;
        std::memcpy(&d, &u, 8);
        return std::isfinite(d) ? static_cast<float>(std::clamp(d, -1.0, 1.0)) : 0.f;
    }
    switch (bits) {
        case 8:
            // 8-bit WAV samples are unsigned around 128: 0 gives -1, 128 gives 0 and 255 gives
            // about 0.992.
            return (static_cast<int>(p[0]) - 128) / 128.f;
        case 16:
            return static_cast<int16_t>(le16(p)) / 32768.f;
        case 24: {
            // The three bytes are placed at the top of the word so that shifting back by 8 extends
            // the sign: FF FF FF becomes 0xFFFFFF00, then -1.
            int32_t v = (p[0] << 8) | (p[1] << 16) | (static_cast<int32_t>(p[2]) << 24);
            return static_cast<float>(v >> 8) / 8388608.f;
        }
        default:
            return static_cast<float>(static_cast<int32_t>(le32(p))) / 2147483648.f;
    }
}
}  // namespace

std::shared_ptr<AudioClip> AudioClip::fromSamples(const std::vector<float>& in, int channels, int rate,
                                                  std::string name) {
    if (channels < 1 || rate <= 0) {
        log::error(format("Audio clip {0}: bad format ({1} channels, {2} Hz)", name, channels, rate));
        return nullptr;
    }
    if (rate < kMinSourceRate || rate > kMaxSourceRate) {
        log::error(format("Audio clip {0}: rate {1} Hz is outside {2} to {3} Hz", name, rate, kMinSourceRate,
                          kMaxSourceRate));
        return nullptr;
    }
    // Integer division drops an incomplete last frame: 7 stereo samples make 3 frames.
    const int64_t srcFrames = static_cast<int64_t>(in.size()) / channels;
    // Checked before anything is allocated: a small file at a low rate decodes to a huge clip.
    const double seconds = static_cast<double>(srcFrames) / rate;
    if (seconds > g_maxDecodedSeconds) {
        log::error(format("Audio clip {0}: {1} s of audio is over the limit of {2} s; refused", name, seconds,
                          g_maxDecodedSeconds));
        return nullptr;
    }
    // The constructor is private, so std::make_shared could not call it.
    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    clip->name_ = std::move(name);
    clip->sourceRate_ = rate;
    clip->sourceChannels_ = channels;
    // Fold to stereo first.
    std::vector<float> st(static_cast<size_t>(srcFrames) * 2);
    for (int64_t f = 0; f < srcFrames; ++f) {
        const float* s = &in[static_cast<size_t>(f * channels)];
        float l, r;
        if (channels == 1)
            l = r = s[0];
        else if (channels == 2)
            l = s[0], r = s[1];
        else {
            l = r = 0;
            // Even channels go left and odd ones right, each side averaged over its own count so
            // that it stays in range. With 5 channels, left is the mean of 0, 2 and 4, and right
            // the mean of 1 and 3.
            for (int c = 0; c < channels; ++c) (c % 2 ? r : l) += s[c];
            l /= static_cast<float>((channels + 1) / 2);
            r /= static_cast<float>(channels / 2);
        }
        st[static_cast<size_t>(f * 2)] = l;
        st[static_cast<size_t>(f * 2 + 1)] = r;
    }
    // Empty input yields a valid clip of zero frames, not a failure.
    if (rate == audio::kMixRate || srcFrames == 0) {
        clip->samples_ = std::move(st);
        clip->frames_ = srcFrames;
        return clip;
    }
    // Source frames advanced per output frame. At 24000 Hz it is 0.5, so 100 frames become 200,
    // and output frame 3 reads position 1.5, halfway between source frames 1 and 2.
    const double ratio = static_cast<double>(rate) / audio::kMixRate;
    const int64_t outFrames = static_cast<int64_t>(std::llround(srcFrames / ratio));
    clip->samples_.resize(static_cast<size_t>(outFrames) * 2);
    for (int64_t o = 0; o < outFrames; ++o) {
        double pos = o * ratio;
        int64_t i = static_cast<int64_t>(pos);
        double fr = pos - static_cast<double>(i);
        // The last source frame has no successor, so it serves as its own neighbour and its value
        // is held to the end.
        int64_t j = std::min(i + 1, srcFrames - 1);
        i = std::min(i, srcFrames - 1);
        for (int c = 0; c < 2; ++c) {
            float a = st[static_cast<size_t>(i * 2 + c)], b = st[static_cast<size_t>(j * 2 + c)];
            clip->samples_[static_cast<size_t>(o * 2 + c)] = static_cast<float>(a + (b - a) * fr);
        }
    }
    clip->frames_ = outFrames;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::fromWavBytes(const uint8_t* data, size_t size, std::string name) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
        log::error(format("Audio clip {0}: {1}", name, why));
        return nullptr;
    };
    // The length test comes first, so the tag comparisons can't read past a short buffer.
    if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return fail("not a WAV file");
    size_t pos = 12;
    bool haveFmt = false;
    int encoding = 0, channels = 0, rate = 0, bits = 0, blockAlign = 0;
    const uint8_t* pcm = nullptr;
    size_t pcmSize = 0;
    bool truncated = false;
    // Requiring a full 8-byte chunk header also keeps the subtraction for avail from wrapping
    // below zero.
    while (pos + 8 <= size) {
        const uint8_t* h = data + pos;
        uint32_t len = le32(h + 4);
        size_t body = pos + 8;
        size_t avail = size - body;
        if (std::memcmp(h, "fmt ", 4) == 0) {
            if (len < 16 || avail < 16) return fail("broken format chunk");
            encoding = le16(data + body);
            channels = le16(data + body + 2);
            rate = static_cast<int>(le32(data + body + 4));
            blockAlign = le16(data + body + 12);
            bits = le16(data + body + 14);
            // Encoding 0xFFFE is WAV's extensible format, which keeps the real encoding at offset
            // 24 of the chunk, hence the 26 bytes needed. A shorter chunk keeps 0xFFFE and is
            // refused below as unsupported.
            if (encoding == 0xFFFE && len >= 26 && avail >= 26) encoding = le16(data + body + 24);
            haveFmt = true;
        } else if (std::memcmp(h, "data", 4) == 0) {
            pcm = data + body;
            pcmSize = len;
            // A data chunk that claims more than the file holds is cut to what is there. The scan
            // stops at this chunk, so the format chunk has to come before it.
            if (pcmSize > avail) {
                pcmSize = avail;
                truncated = true;
            }
            break;
        }
        if (len > avail) break;
        // Chunks are padded to an even length: a 5-byte body advances 6 bytes.
        pos = body + len + (len & 1);
    }
    if (!haveFmt) return fail("no format chunk");
    if (!pcm) return fail("no data chunk");
    const bool isFloat = encoding == 3;
    if (encoding != 1 && encoding != 3) return fail(engine::format("unsupported encoding {0}", encoding));
    if (channels < 1 || channels > 8) return fail(engine::format("unsupported channel count {0}", channels));
    // A rate too large for an int turns negative in the cast above, and this range test refuses it
    // too.
    if (rate < kMinSourceRate || rate > kMaxSourceRate)
        return fail(engine::format("unsupported rate {0}", rate));
    if (isFloat ? (bits != 32 && bits != 64) : (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return fail(engine::format("unsupported sample size {0}", bits));
    const int bytes = bits / 8;
    // The frame size is derived from the checked fields whatever the header says: 16-bit stereo is
    // 4 bytes. It can't be zero here, so the division below is defined.
    if (blockAlign != bytes * channels) blockAlign = bytes * channels;
    const size_t frames = pcmSize / static_cast<size_t>(blockAlign);
    // Tested before the float array is allocated. fromSamples repeats the test for callers that
    // come to it directly.
    if (static_cast<double>(frames) / rate > g_maxDecodedSeconds)
        return fail(format("{0} s of audio is over the limit of {1} s; refused",
                           static_cast<double>(frames) / rate, g_maxDecodedSeconds));
    if (truncated) log::warning(format("Audio clip {0}: data is truncated, {1} frames kept", name, frames));
    std::vector<float> s(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = sampleAt(pcm + i * static_cast<size_t>(bytes), bits, isFloat);
    // The name is moved only here, after the last use of fail, which reads it by reference.
    auto clip = fromSamples(s, channels, rate, std::move(name));
    if (clip) clip->sourceBits_ = bits;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::loadWavFile(const std::string& path) {
    // A folder opens as a stream on Linux, and reading it throws: refused here.
    std::error_code ec;
    std::ifstream f;
    // With an error code passed in, a missing or inaccessible path gives false instead of
    // throwing.
    if (std::filesystem::is_regular_file(path, ec)) f.open(path, std::ios::binary);
    if (!f.is_open()) {
        log::error("Audio clip file not found: " + path);
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::string name = path;
    // Folder and last extension are removed: "sounds/step.left.wav" is named "step.left".
    if (auto slash = name.find_last_of('/'); slash != std::string::npos) name = name.substr(slash + 1);
    if (auto dot = name.find_last_of('.'); dot != std::string::npos) name = name.substr(0, dot);
    return fromWavBytes(bytes.data(), bytes.size(), name);
}

std::shared_ptr<AudioClip> AudioClip::load(const std::string& reference) {
    if (reference.empty()) return nullptr;
    // If the cached clip has expired, lock gives null and the reference is loaded afresh.
    if (auto it = g_cache.find(reference); it != g_cache.end())
        if (auto c = it->second.lock()) return c;
    std::shared_ptr<AudioClip> clip;
    if (g_loader) clip = g_loader(reference);
    if (!clip) {
        std::string path = reference;
        if (!g_root.empty()) {
            // Clips named by content stay inside the content folder.
            auto inside = FileSystem::resolveContent(g_root, reference, "Audio clip");
            // A reference the content folder check rejects ends here and never reaches the file
            // system as a raw path.
            if (!inside) return nullptr;
            path = *inside;
        }
        clip = loadWavFile(path);
    }
    // Only successes are stored, so a failed reference is tried again on the next call.
    if (clip) g_cache[reference] = clip;
    return clip;
}

void AudioClip::setLoader(std::function<std::shared_ptr<AudioClip>(const std::string&)> loader) {
    g_loader = std::move(loader);
}
void AudioClip::setContentRoot(std::string dir) { g_root = std::move(dir); }
void AudioClip::setMaxDecodedSeconds(double seconds) {
    // Zero, negative and NaN values all fail the comparison and restore the default.
    g_maxDecodedSeconds = seconds > 0 ? seconds : kDefaultMaxDecodedSeconds;
}
double AudioClip::maxDecodedSeconds() { return g_maxDecodedSeconds; }

}  // namespace engine
