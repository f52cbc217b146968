#pragma once
// Our own mixer: buses (one per audio source) with live volume, pitch, mute and pause, and voices
// (each with its own read cursor) playing clips on a bus. The main thread sends commands through a
// lock-free single-producer queue and sets bus parameters through atomics; render() runs on the audio
// device's thread (or on the main thread for the null backend) and reads them at every buffer.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.hpp"

namespace engine::audio {

struct VoiceId {
    uint32_t slot = 0;  // 0 is none
    uint32_t generation = 0;
    explicit operator bool() const { return slot != 0; }
    bool operator==(const VoiceId&) const = default;
};

// What the null backend records (virtual-clock times).
struct AudioEvent {
    enum class Kind { Play, Stop, Volume, Pitch, Pause, Resume, End };
    Kind kind = Kind::Play;
    std::string clip;
    double time = 0;
    float volume = 1;  // the bus volume times the voice scale, at that moment
    float pitch = 1;
    int bus = 0;
    bool oneShot = false;
};

class Mixer {
  public:
    static constexpr int kMaxVoices = 128;
    static constexpr int kMaxBuses = 512;
    static Mixer& get();

    // --- Main thread ---
    int allocBus();  // 0 when none is free
    void freeBus(int bus);
    void setBusVolume(int bus, float v);
    void setBusPitch(int bus, float p);
    void setBusMuted(int bus, bool m);
    void setBusPaused(int bus, bool p);
    float busVolume(int bus) const;
    float busPitch(int bus) const;
    VoiceId play(int bus, const std::shared_ptr<AudioClip>& clip, float volumeScale, bool loop, bool oneShot,
                 double startSeconds = 0);
    void stop(VoiceId v);
    void stopBus(int bus);
    void seek(VoiceId v, double seconds);
    bool isPlaying(VoiceId v) const;
    double position(VoiceId v) const;  // seconds
    void setMasterVolume(float v);
    float masterVolume() const { return master_.load(std::memory_order_relaxed); }
    int liveVoices() const;

    // Recording for the null backend.
    void setRecording(bool on) { recording_ = on; }
    const std::vector<AudioEvent>& events() const { return events_; }
    void clearEvents() { events_.clear(); }

    // --- Render thread ---
    // Mixes frames of interleaved stereo float into out (overwritten).
    void render(float* out, int frames);

    // Drops every voice and bus (tests; the device must not be rendering concurrently).
    void reset();

  private:
    Mixer();
    enum class CmdType : uint8_t { Play, Stop, StopBus, Seek };
    struct Cmd {
        CmdType type = CmdType::Play;
        uint32_t slot = 0;
        uint32_t generation = 0;
        int bus = 0;
        const float* data = nullptr;
        int64_t frames = 0;
        float volumeScale = 1;
        bool loop = false;
        double start = 0;
    };
    struct BusShared {
        std::atomic<float> volume{1};
        std::atomic<float> pitch{1};
        std::atomic<bool> muted{false};
        std::atomic<bool> paused{false};
    };
    struct VoiceShared {
        std::atomic<uint32_t> generation{0};
        std::atomic<bool> finished{true};
        std::atomic<double> cursor{0};  // frames at the mix rate
    };
    struct VoiceMain {
        std::shared_ptr<AudioClip> clip;  // kept alive while the voice may play
        bool inUse = false;
        bool stopRequested = false;
        uint32_t generation = 0;
        int bus = 0;
        float volumeScale = 1;
        bool oneShot = false;
    };
    struct VoiceRender {
        bool active = false;
        uint32_t generation = 0;
        const float* data = nullptr;
        int64_t frames = 0;
        int bus = 0;
        float volumeScale = 1;
        bool loop = false;
        double cursor = 0;
    };
    bool push(const Cmd& c);
    void drain();
    void record(AudioEvent::Kind k, int bus, const std::string& clip, float volume, float pitch,
                bool oneShot);

    static constexpr size_t kQueue = 4096;
    std::array<Cmd, kQueue> queue_;
    std::atomic<size_t> head_{0};  // written by the main thread
    std::atomic<size_t> tail_{0};  // written by the render thread
    std::unique_ptr<BusShared[]> buses_;
    std::vector<bool> busUsed_;
    std::unique_ptr<VoiceShared[]> voices_;
    std::vector<VoiceMain> voiceMain_;
    std::vector<VoiceRender> voiceRender_;
    std::atomic<float> master_{1};
    bool recording_ = false;
    std::vector<AudioEvent> events_;
};

}  // namespace engine::audio
