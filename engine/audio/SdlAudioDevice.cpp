// The SDL audio device: 48 kHz stereo float, the mixer renders inside SDL's callback thread.
#include "engine/audio/AudioMixer.hpp"
#include "engine/core/Log.hpp"

#if defined(ENGINE_AUDIO_HAS_SDL)
#include <SDL.h>

#include <cstdlib>

namespace engine::audio {

namespace {
SDL_AudioDeviceID g_device = 0;

void callback(void*, Uint8* stream, int len) {
    Mixer::get().render(reinterpret_cast<float*>(stream),
                        len / static_cast<int>(sizeof(float) * kMixChannels));
}
}  // namespace

void closeSdlDevice();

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
    // The device thread must stop before the mixer goes away at exit.
    static const bool closeAtExit = (std::atexit(closeSdlDevice), true);
    (void)closeAtExit;
    return true;
}

void closeSdlDevice() {
    if (!g_device) return;
    SDL_CloseAudioDevice(g_device);
    g_device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace engine::audio

#else

namespace engine::audio {
bool openSdlDevice() {
    log::error("Audio: this build has no SDL audio; the null backend stays in use");
    return false;
}
void closeSdlDevice() {}
}  // namespace engine::audio

#endif
