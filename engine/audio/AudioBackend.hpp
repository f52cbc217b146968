#pragma once
// Where the mixer's output goes: the SDL audio device (desktop) or the null backend, which mixes on the
// virtual clock once per frame and records what played (headless runs and tests, the default).
#include <vector>

#include "engine/audio/AudioMixer.hpp"

namespace engine::audio {

enum class Backend { Null, Sdl };

// Switches the output. Sdl falls back to Null (with a log line) when no device opens; returns the
// backend in use.
Backend setBackend(Backend b);
Backend backend();

// The null backend's record and offline rendering.
namespace null {
const std::vector<AudioEvent>& events();
void clearEvents();
// Keeps every frame the null backend mixes (interleaved stereo), for tests.
void setCapture(bool on);
const std::vector<float>& captured();
void clearCaptured();
// Mixes frames now, outside the frame loop.
std::vector<float> render(int frames);
}  // namespace null

}  // namespace engine::audio
