/*
 * Sends the shared mixer's sound either to an SDL device or to a null backend driven by the main
 * loop. While Null is active, mixFrame runs in the Render phase, converts the unscaled delta into
 * whole audio frames and can capture them. setBackend switches outputs and keeps the mixer's event
 * recording on only for Null.
 */
#include "engine/audio/AudioBackend.hpp"

#include <cmath>

#include "engine/core/Time.hpp"
#include "engine/core/World.hpp"

namespace engine::audio {

// Implemented in sdl/SdlAudioDevice.cpp.
bool openSdlDevice();
void closeSdlDevice();

namespace {
Backend g_backend = Backend::Null;
bool g_capture = false;
std::vector<float> g_captured;
double g_carry = 0;
std::vector<float> g_buffer;

void mixFrame() {
    if (g_backend != Backend::Null) return;
    double want = Time::unscaledDeltaTime() * static_cast<double>(kMixRate) + g_carry;
    // The fraction is carried so audio doesn't drift behind the clock: a delta of 0.0101 s wants
    // 484.8 frames, so 484 are mixed and 0.8 is added to the next frame's count.
    int frames = static_cast<int>(std::floor(want));
    g_carry = want - frames;
    if (frames <= 0) return;
    g_buffer.resize(static_cast<size_t>(frames) * 2);
    Mixer::get().render(g_buffer.data(), frames);
    if (g_capture) g_captured.insert(g_captured.end(), g_buffer.begin(), g_buffer.end());
}

[[maybe_unused]] const bool g_registered = [] {
    Mixer::get().setRecording(true);
    // After rendering: what was asked for this frame is heard for this frame's real delta.
    World::get().addSystem(Phase::Render, SystemOrder::AudioMix, "audio mix", mixFrame);
    registerStaticReset([] {
        // Mixer::reset rewrites render state without locking, so it runs only when no device is
        // rendering.
        if (g_backend == Backend::Null) Mixer::get().reset();
        g_capture = false;
        g_captured.clear();
        g_carry = 0;
    });
    return true;
}();
}  // namespace

Backend setBackend(Backend b) {
    if (b == g_backend) return g_backend;
    if (b == Backend::Sdl) {
        // If the device fails to open, Null and its recording simply stay in force.
        if (openSdlDevice()) {
            g_backend = Backend::Sdl;
            Mixer::get().setRecording(false);
            Mixer::get().clearEvents();
        }
    } else {
        // The device closes before recording resumes, because render then appends to an event list
        // that has no lock.
        closeSdlDevice();
        g_backend = Backend::Null;
        Mixer::get().setRecording(true);
    }
    return g_backend;
}

Backend backend() { return g_backend; }

namespace null {
const std::vector<AudioEvent>& events() { return Mixer::get().events(); }
void clearEvents() { Mixer::get().clearEvents(); }
void setCapture(bool on) { g_capture = on; }
const std::vector<float>& captured() { return g_captured; }
void clearCaptured() { g_captured.clear(); }
std::vector<float> render(int frames) {
    std::vector<float> out(static_cast<size_t>(std::max(0, frames)) * 2);
    if (frames > 0) Mixer::get().render(out.data(), frames);
    return out;
}
}  // namespace null

}  // namespace engine::audio
