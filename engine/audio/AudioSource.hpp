#pragma once
// A sound emitter on an object (several per object allowed). It owns a mixer bus: its volume, pitch
// and mute apply live to every voice still playing on it, the clip voice and every one-shot.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioMixer.hpp"
#include "engine/core/Component.hpp"

namespace engine {

class AudioSource : public Component {
  public:
    // Content fields (written by the scene loader before the created hook; code uses the setters).
    std::string clipPath;  // resource reference of the clip
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = false;  // played when enabled; off for sources added at run time
    bool mute = false;
    float spatialBlend = 0;  // read but ignored: sound is never spatialised

    ~AudioSource() override;

    std::shared_ptr<AudioClip> clip() const { return clip_; }
    void setClip(std::shared_ptr<AudioClip> c);
    void setClipPath(const std::string& reference);
    void setVolume(float v);
    void setPitch(float p);
    void setMute(bool m);
    void setLoop(bool l) { loop = l; }

    // The clip voice from the start (a playing one restarts); unpauses the source.
    void play();
    // Ends the clip voice and every one-shot voice.
    void stop();
    void pause();
    void unpause();
    bool isPaused() const { return paused_; }
    // A new voice that overlaps the others; volumeScale multiplies the source volume.
    void playOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale = 1);
    void playOneShotPath(const std::string& reference);
    // While any voice plays, one-shots included (false while paused).
    bool isPlaying();
    // Position of the clip voice in seconds.
    float time() const;
    void setTime(float seconds);
    int bus() const { return bus_; }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // Pushes field values written directly to the mixer (called once per frame by the audio system).
    void syncFields();

  private:
    void ensureBus();
    void prune();
    std::shared_ptr<AudioClip> clip_;
    std::string loadedPath_;
    int bus_ = 0;
    audio::VoiceId clipVoice_;
    std::vector<audio::VoiceId> voices_;
    bool paused_ = false;
};

// The one implicit listener; its volume is the master volume of all sound.
class AudioListener : public Component {
  public:
    static float volume();
    static void setVolume(float v);
};

}  // namespace engine
