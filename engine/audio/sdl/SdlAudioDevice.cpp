// The SDL audio device: 48 kHz stereo float, the mixer renders inside SDL's callback thread.
#include "engine/audio/AudioMixer.hpp"
#include "engine/core/Log.hpp"

#if defined(ENGINE_AUDIO_HAS_SDL)
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace engine::audio {

namespace {
SDL_AudioDeviceID g_device = 0;

void callback(void*, Uint8* stream, int len) {
    Mixer::get().render(reinterpret_cast<float*>(stream),
                        len / static_cast<int>(sizeof(float) * kMixChannels));
}
}  // namespace

void closeSdlDevice();

// The sound libraries under SDL print their own complaints to stderr when a machine has no sound
// device; those lines are dropped while the device opens, and one warning of ours says what happened.
class QuietStderr {
  public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = ::dup(2);
        int null = ::open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) ::dup2(null, 2);
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            ::dup2(saved_, 2);
            ::close(saved_);
        }
    }

  private:
    int saved_ = -1;
};

bool openSdlDevice() {
    if (g_device) return true;
    std::string failure;
    {
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            failure = SDL_GetError();
        } else {
            SDL_AudioSpec want{};
            want.freq = kMixRate;
            want.format = AUDIO_F32SYS;
            want.channels = kMixChannels;
            want.samples = 512;
            want.callback = callback;
            SDL_AudioSpec have{};
            // SDL converts when the device differs.
            g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
            if (!g_device) {
                failure = SDL_GetError();
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            }
        }
    }
    if (!g_device) {
        log::warning("Audio: no sound device, playing silently (" + failure + ")");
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
