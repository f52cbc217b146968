#pragma once
// A video player component: decodes a local MP4/MOV or Matroska/WebM file with FFmpeg's libraries
// and shows its frames on a raw image.
//
// Time: the player's clock advances by the frame's unscaled delta × playbackSpeed. The frame shown at
// clock t is the last one whose presentation time is <= t; decoding catches up inside update, so a
// headless run on the virtual clock gives the same frames on any machine.
//
// Sources: a file name inside the packaged streaming folder, or a path (plain or "file://") that
// lies under the streaming or the persistent data folder; anything else is refused with the error
// event. Only the "file" protocol and the MP4/MOV and Matroska/WebM demuxers are allowed, so a
// playlist or concat file named ".mp4" cannot point elsewhere. Frames above 4096 × 4096 are refused.
//
// Sound: with audioEnabled, the file's sound is decoded when it is prepared (at most 60 s, resampled
// to the mixer's rate in stereo) and played on the player's own bus from the clock's position; it
// follows play, pause, stop, seeks, loops and speed (speed 0 silences it).
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/AudioMixer.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Delegate.hpp"
#include "engine/core/Handle.hpp"

namespace engine {

class AudioClip;
class RawImage;
class Texture;

class VideoPlayer : public Component {
  public:
    VideoPlayer();
    ~VideoPlayer() override;

    // --- Scene data ---
    std::string url;
    bool playOnAwake = false;
    bool isLooping = false;
    bool audioEnabled = true;
    Ref<RawImage> targetImage;

    // --- Events ---
    Delegate<VideoPlayer*> prepareCompleted;
    // Once per end; at every wrap when looping.
    Delegate<VideoPlayer*> loopPointReached;
    // The message names the file.
    Delegate<VideoPlayer*, const std::string&> errorReceived;

    // Replaces the source; on an enabled player with playOnAwake it prepares and plays at once.
    void setUrl(const std::string& source);
    // Opens the file and decodes the first frame; the prepared event follows at the next frame.
    void Prepare();
    // Prepares first when needed. On an inactive player it only prepares.
    void Play();
    void Pause();
    // Stops and forgets the file (the next Play opens it again from the start).
    void Stop();

    void setPlaybackSpeed(float s);
    float playbackSpeed() const { return speed_; }
    // An exact seek: the frame whose time is the last <= seconds.
    void setTime(double seconds);
    double time() const { return clock_; }
    // Index of the frame shown, -1 before the first.
    int64_t frame() const { return frameIndex_; }
    bool isPlaying() const { return playing_; }
    bool isPrepared() const { return prepared_; }
    // Seconds; 0 when unknown.
    double length() const;
    int width() const;
    int height() const;
    // Frames decoded since the file was opened.
    int64_t decodedFrames() const { return decoded_; }
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    // The decoded sound, or null without one.
    const std::shared_ptr<AudioClip>& sound() const { return sound_; }
    int bus() const { return bus_; }

    // The file a source names, or empty when it is refused (why in *error).
    static std::string resolveSource(const std::string& source, std::string* error);

    void onEnable() override;
    void onDisable() override;
    void update() override;
    void onDestroy() override;

  private:
    struct Decoder;
    bool open();
    void fail(const std::string& message);
    void present();
    void advanceTo(double t);
    void startSound();
    void stopSound();
    std::shared_ptr<AudioClip> sound_;
    audio::VoiceId voice_;
    int bus_ = 0;
    std::unique_ptr<Decoder> dec_;
    std::shared_ptr<Texture> texture_;
    double clock_ = 0;
    float speed_ = 1;
    int64_t frameIndex_ = -1;
    int64_t decoded_ = 0;
    bool prepared_ = false;
    bool playing_ = false;
    bool preparedPending_ = false;
    bool failed_ = false;
    bool ended_ = false;
};

}  // namespace engine
