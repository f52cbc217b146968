// The SDL audio device: 48 kHz stereo float, the mixer renders inside SDL's callback thread.
#include <SDL.h>

#include "engine/audio/AudioMixer.hpp"
#include "engine/core/Log.hpp"

namespace engine::audio {

namespace {
SDL_AudioDeviceID g_device = 0;

void callback(void*, Uint8* stream, int len) {
    Mixer::get().render(reinterpret_cast<float*>(stream), len / static_cast<int>(sizeof(float) * kMixChannels));
}
}  // namespace

bool openSdlDevice() {
    if (g_device) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log::error(std::string("Audio: SDL audio could not start: ") + SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kMixRate;
    want.format = AUDIO_F32SYS;
    want.channels = kMixChannels;
    want.samples = 512;
    want.callback = callback;
    SDL_AudioSpec have{};
    g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts when the device differs
    if (!g_device) {
        log::error(std::string("Audio: no audio device: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(g_device, 0);
    return true;
}

void closeSdlDevice() {
    if (!g_device) return;
    SDL_CloseAudioDevice(g_device);
    g_device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace engine::audio
