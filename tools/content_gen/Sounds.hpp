#pragma once
// Synthesised shared sounds and music loops, written as 16-bit PCM mono WAV at 44100 Hz.
#include <filesystem>
#include <string>
#include <vector>

namespace content_gen {

constexpr int kSampleRate = 44100;

// Names of the shared sounds in the order of their ids (0 .. 15).
const std::vector<std::string>& commonSoundNames();

// Samples in [-1, 1] for the shared sound of that name; empty for an unknown name.
std::vector<float> synthesiseCommonSound(const std::string& name);

bool writeWav(const std::filesystem::path& path, const std::vector<float>& samples);

}  // namespace content_gen
