/*
 * Decodes a local video with FFmpeg and shows the frame that matches the player's clock. open()
 * checks the source, fills a Decoder and shows the first frame; then update() moves clock_ on,
 * advanceTo() takes frames until the next one lies ahead, and present() converts the last one
 * taken. Sound is decoded whole in a second pass over the file and runs on a mixer voice. A
 * non-null dec_ means a file is open, and advanceTo() and present() must not run without one.
 * After a failure nothing opens until setUrl().
 */
#include "engine/platform/VideoPlayer.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioMixer.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/MainThread.hpp"
#include "engine/core/TextFormat.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/platform/Paths.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/render/Texture.hpp"
#include "engine/ui/Image.hpp"

namespace engine {

namespace {
constexpr int kMaxSide = 4096;
constexpr const char* kFormats = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm";

// The file must already be canonical, because the comparison is lexical. For root /data,
// /data/a.mp4 gives a.mp4 and passes, while /database/a.mp4 gives ../database/a.mp4 and fails,
// though a plain prefix test would accept it.
bool under(const std::filesystem::path& file, const std::string& root) {
    if (root.empty()) return false;
    std::error_code ec;
    auto r = std::filesystem::weakly_canonical(root, ec);
    if (ec) return false;
    auto rel = file.lexically_relative(r);
    return !rel.empty() && *rel.begin() != "..";
}

constexpr double kMaxSoundSeconds = 60;

AVFormatContext* openRestricted(const std::string& path) {
    AVFormatContext* fmt = nullptr;
    AVDictionary* opts = nullptr;
    // The whitelists keep a file's contents from making FFmpeg open another protocol or demuxer.
    // The probe limits are in bytes and microseconds, so analysis is bounded at about 5 MB or 5
    // seconds of media.
    av_dict_set(&opts, "protocol_whitelist", "file", 0);
    av_dict_set(&opts, "format_whitelist", kFormats, 0);
    av_dict_set(&opts, "probesize", "5000000", 0);
    av_dict_set(&opts, "analyzeduration", "5000000", 0);
    const int r = avformat_open_input(&fmt, path.c_str(), nullptr, &opts);
    // FFmpeg leaves the options it did not use in the dictionary, so it is freed on both outcomes.
    // A failed open has already freed the context.
    av_dict_free(&opts);
    return r < 0 ? nullptr : fmt;
}

// The file's sound as interleaved stereo float at the mixer's rate; empty without a sound stream.
// Damaged packets are skipped; at most kMaxSoundSeconds are kept.
std::vector<float> decodeSound(const std::string& path) {
    std::vector<float> out;
    AVFormatContext* fmt = openRestricted(path);
    if (!fmt) return out;
    AVCodecContext* codec = nullptr;
    SwrContext* swr = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const size_t cap = static_cast<size_t>(kMaxSoundSeconds * audio::kMixRate * 2);
    std::vector<float> chunk;
    auto convert = [&](const uint8_t** in, int count) {
        // Resampling can give more samples than went in and hold some back, so room is an upper
        // bound and only the n returned are copied. With 100 floats left under the cap and n at
        // 80, 100 of the 160 are kept.
        const int room = swr_get_out_samples(swr, count);
        if (room <= 0) return;
        chunk.resize(static_cast<size_t>(room) * 2);
        uint8_t* dst = reinterpret_cast<uint8_t*>(chunk.data());
        const int n = swr_convert(swr, &dst, room, in, count);
        if (n > 0 && out.size() < cap)
            out.insert(out.end(), chunk.begin(), chunk.begin() + std::min<size_t>(n * 2, cap - out.size()));
    };
    auto drain = [&] {
        while (avcodec_receive_frame(codec, frame) == 0)
            convert(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    };
    int stream = -1;
    const AVCodec* dec = nullptr;
    if (avformat_find_stream_info(fmt, nullptr) >= 0)
        stream = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (stream >= 0) dec = avcodec_find_decoder(fmt->streams[stream]->codecpar->codec_id);
    if (dec) {
        codec = avcodec_alloc_context3(dec);
        avcodec_parameters_to_context(codec, fmt->streams[stream]->codecpar);
        codec->thread_count = 1;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (avcodec_open2(codec, dec, nullptr) >= 0 &&
            swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_FLT, audio::kMixRate, &codec->ch_layout,
                                codec->sample_fmt, codec->sample_rate, 0, nullptr) >= 0 &&
            swr_init(swr) >= 0) {
            while (av_read_frame(fmt, packet) >= 0 && out.size() < cap) {
                if (packet->stream_index == stream && avcodec_send_packet(codec, packet) >= 0) drain();
                av_packet_unref(packet);
            }
            // A null packet makes the codec release the frames it still holds, and the null
            // convert then empties the resampler. Without both, the tail of the sound would be
            // lost.
            avcodec_send_packet(codec, nullptr);
            drain();
            convert(nullptr, 0);
        }
    }
    swr_free(&swr);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&fmt);
    return out;
}

bool unsafeText(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}
}  // namespace

// Owns the FFmpeg state of one open file. The destructor also copes with a half-built one, which
// lets open() return at any step.
struct VideoPlayer::Decoder {
    std::string path;
    AVFormatContext* fmt = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* sws = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* shown = nullptr;    // the frame on screen
    AVFrame* pending = nullptr;  // the next frame, decoded but not yet due
    bool hasPending = false;
    bool hasShown = false;
    bool eof = false;  // the decoder has given its last frame
    int stream = -1;
    double timeBase = 0;
    // Seconds taken off timestamps so that playback begins at 0 even when the stream's own start
    // is, say, 1.4.
    double startTime = 0;
    double frameDuration = 1.0 / 25;
    double lastPts = -1;
    double length = 0;

    ~Decoder() {
        sws_freeContext(sws);
        av_frame_free(&shown);
        av_frame_free(&pending);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&fmt);
    }

    // Frame time in seconds from the stream's start. A frame without a timestamp is placed one
    // frameDuration after the last shown, or at 0 if none was.
    double ptsOf(const AVFrame* f) const {
        int64_t ts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
        if (ts == AV_NOPTS_VALUE) return lastPts < 0 ? 0 : lastPts + frameDuration;
        return ts * timeBase - startTime;
    }

    // Decodes the next frame into pending. False at the end of the stream.
    bool decodeNext() {
        // A frame that was not yet due stays here between calls, so asking again neither loses it
        // nor decodes another.
        if (hasPending) return true;
        while (!eof) {
            int r = avcodec_receive_frame(codec, pending);
            if (r == 0) {
                hasPending = true;
                return true;
            }
            if (r == AVERROR_EOF) {
                eof = true;
                break;
            }
            if (r != AVERROR(EAGAIN)) {
                // A damaged frame: skip it.
                continue;
            }
            // EAGAIN means the codec wants input: feed it one packet, then ask for a frame again.
            // At the file's end the null packet flushes delayed frames, and AVERROR_EOF comes only
            // after the last of them.
            int rd = av_read_frame(fmt, packet);
            if (rd < 0) {
                avcodec_send_packet(codec, nullptr);  // drain
                continue;
            }
            if (packet->stream_index == stream) {
                // A damaged packet is skipped; decoding goes on with the next one.
                avcodec_send_packet(codec, packet);
            }
            av_packet_unref(packet);
        }
        return false;
    }

    // Goes back to a keyframe at or before the time, since later frames depend on it; the caller
    // must run advanceTo() to reach the exact frame. The codec is flushed so that no frame from
    // the old position comes out.
    void seekStart(double seconds) {
        int64_t ts = static_cast<int64_t>((seconds + startTime) / timeBase);
        av_seek_frame(fmt, stream, ts, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(codec);
        hasPending = false;
        hasShown = false;
        eof = false;
    }
};

VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() = default;

std::string VideoPlayer::resolveSource(const std::string& source, std::string* error) {
    auto refuse = [&](const std::string& why) {
        if (error) *error = why;
        return std::string();
    };
    if (source.empty()) return refuse("no source");
    if (unsafeText(source)) return refuse("a source with control characters");
    std::string s = source;
    if (s.rfind("file://", 0) == 0) s = s.substr(7);
    if (s.find("://") != std::string::npos) return refuse("only local files open: " + source);
    std::filesystem::path p(s);
    if (p.is_relative()) {
        if (p.lexically_normal().string().rfind("..", 0) == 0)
            return refuse("a path outside the folders: " + source);
        p = std::filesystem::path(Paths::streamingAssetsPath()) / p;
    }
    std::error_code ec;
    // Links and .. segments are resolved before the folders are compared. The file need not exist
    // here; a missing one fails later in openRestricted().
    auto canon = std::filesystem::weakly_canonical(p, ec);
    if (ec) return refuse("cannot resolve " + source);
    if (!under(canon, Paths::streamingAssetsPath()) && !under(canon, Paths::persistentDataPath()))
        return refuse("a path outside the packaged and persistent folders: " + source);
    return canon.string();
}

void VideoPlayer::setUrl(const std::string& source) {
    Stop();
    url = source;
    failed_ = false;
    if (playOnAwake && isActiveAndEnabled()) Play();
}

void VideoPlayer::fail(const std::string& message) {
    log::error("VideoPlayer: " + message);
    dec_.reset();
    prepared_ = false;
    playing_ = false;
    failed_ = true;
    std::string m = message;
    // Raised from the loop, never inside the call that asked.
    MainThread::post([ref = Ref<VideoPlayer>(this), m] {
        // The player may be destroyed before the posted call runs, so it is looked up through the
        // handle.
        if (VideoPlayer* p = ref.get()) p->errorReceived.raise(p, m);
    });
}

bool VideoPlayer::open() {
    std::string why;
    std::string path = resolveSource(url, &why);
    if (path.empty()) {
        fail(why + " (" + url + ")");
        return false;
    }
    auto d = std::make_unique<Decoder>();
    d->path = path;
    d->fmt = openRestricted(path);
    if (!d->fmt) {
        fail("cannot open " + url + " (not a playable video file)");
        return false;
    }
    // FFmpeg names a demuxer by a comma-separated list, such as mov,mp4,m4a,3gp,3g2,mj2, so the
    // test looks for one part of it.
    const std::string name = d->fmt->iformat ? d->fmt->iformat->name : "";
    if (name.find("mov") == std::string::npos && name.find("matroska") == std::string::npos) {
        fail("refused container \"" + name + "\" in " + url);
        return false;
    }
    if (avformat_find_stream_info(d->fmt, nullptr) < 0) {
        fail("no stream information in " + url);
        return false;
    }
    d->stream = av_find_best_stream(d->fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (d->stream < 0) {
        fail("no video stream in " + url);
        return false;
    }
    AVStream* st = d->fmt->streams[d->stream];
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec) {
        fail("unknown video codec in " + url);
        return false;
    }
    // Checked before the codec is set up, from the size the container states. The decoded frame is
    // checked again below because the two can differ.
    if (st->codecpar->width <= 0 || st->codecpar->height <= 0 || st->codecpar->width > kMaxSide ||
        st->codecpar->height > kMaxSide) {
        fail(format("frame size {0} x {1} refused in {2}", st->codecpar->width, st->codecpar->height, url));
        return false;
    }
    d->codec = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(d->codec, st->codecpar);
    d->codec->thread_count = 1;  // the same frames on every machine
    if (avcodec_open2(d->codec, codec, nullptr) < 0) {
        fail("cannot start the decoder for " + url);
        return false;
    }
    d->timeBase = av_q2d(st->time_base);
    d->startTime = st->start_time != AV_NOPTS_VALUE ? st->start_time * d->timeBase : 0;
    AVRational fr = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
    if (fr.num > 0 && fr.den > 0) d->frameDuration = 1.0 / av_q2d(fr);
    // The stream's duration counts in timeBase units, the container's in microseconds. With
    // neither, length stays 0, which reads as unknown.
    if (st->duration != AV_NOPTS_VALUE)
        d->length = st->duration * d->timeBase;
    else if (d->fmt->duration != AV_NOPTS_VALUE)
        d->length = static_cast<double>(d->fmt->duration) / AV_TIME_BASE;
    d->packet = av_packet_alloc();
    d->shown = av_frame_alloc();
    d->pending = av_frame_alloc();
    dec_ = std::move(d);
    if (!dec_->decodeNext()) {
        fail("no decodable frame at the start of " + url);
        return false;
    }
    if (dec_->pending->width > kMaxSide || dec_->pending->height > kMaxSide) {
        fail("frame too large in " + url);
        return false;
    }
    clock_ = 0;
    frameIndex_ = -1;
    decoded_ = 0;
    ended_ = false;
    advanceTo(0);
    sound_.reset();
    if (audioEnabled) {
        std::vector<float> pcm = decodeSound(path);
        if (!pcm.empty()) sound_ = AudioClip::fromSamples(pcm, 2, audio::kMixRate, url);
    }
    return true;
}

// Replaces any running voice with one that starts at clock_, which is how sound resumes after a
// pause. Callers set playing_ first, because a player that is not playing gets no voice.
void VideoPlayer::startSound() {
    stopSound();
    if (!sound_ || speed_ <= 0 || !playing_) return;
    if (!bus_) bus_ = audio::Mixer::get().allocBus();
    if (!bus_) return;
    audio::Mixer::get().setBusPitch(bus_, speed_);
    voice_ = audio::Mixer::get().play(bus_, sound_, 1.f, false, false, clock_);
}

void VideoPlayer::stopSound() {
    if (voice_.slot) audio::Mixer::get().stop(voice_);
    voice_ = {};
}

void VideoPlayer::Prepare() {
    if (dec_ || failed_) return;
    if (open()) {
        prepared_ = true;
        preparedPending_ = true;
    }
}

void VideoPlayer::Play() {
    if (!dec_ && !failed_) Prepare();
    if (!dec_) return;
    // An inactive player only prepares: nothing of it is seen or advanced before it is enabled.
    if (!isActiveAndEnabled()) return;
    const bool was = playing_;
    playing_ = true;
    if (!was) startSound();
}

void VideoPlayer::Pause() {
    playing_ = false;
    stopSound();
}

void VideoPlayer::setPlaybackSpeed(float s) {
    const float before = speed_;
    speed_ = s < 0 ? 0 : s;
    // Only crossing 0 starts or stops the voice: 1 to 0 stops it, 0 to 2 starts a new one at
    // clock_, and 1 to 2 just changes the pitch of the bus. Negative speeds count as 0.
    if ((before > 0) != (speed_ > 0)) {
        if (speed_ > 0)
            startSound();
        else
            stopSound();
    } else if (bus_) {
        audio::Mixer::get().setBusPitch(bus_, speed_);
    }
}

// failed_ is left set, so after an error Play() still does nothing.
void VideoPlayer::Stop() {
    stopSound();
    sound_.reset();
    playing_ = false;
    prepared_ = false;
    preparedPending_ = false;
    dec_.reset();
    clock_ = 0;
    frameIndex_ = -1;
    ended_ = false;
}

double VideoPlayer::length() const { return dec_ ? dec_->length : 0; }
int VideoPlayer::width() const { return dec_ && dec_->codec ? dec_->codec->width : 0; }
int VideoPlayer::height() const { return dec_ && dec_->codec ? dec_->codec->height : 0; }

// With keyframes at 0 and 2 s in a 25 fps file, a seek to 3.1 lands on the keyframe at 2 and
// decodes on to the frame at 3.08. Without an open file the call does nothing.
void VideoPlayer::setTime(double seconds) {
    if (!dec_) return;
    if (seconds < 0) seconds = 0;
    dec_->seekStart(seconds);
    clock_ = seconds;
    ended_ = false;
    advanceTo(seconds);
    if (voice_.slot) audio::Mixer::get().seek(voice_, seconds);
}

// Takes frames until the next is later than t, and converts only the last. At 25 fps, going from 0
// to 0.1 takes 0.04 and 0.08, and 0.12 waits in pending.
void VideoPlayer::advanceTo(double t) {
    Decoder& d = *dec_;
    bool changed = false;
    // A small tolerance so a frame due exactly now is never a frame late through rounding.
    const double due = t + 1e-6;
    while (d.decodeNext()) {
        double pts = d.ptsOf(d.pending);
        // The first frame after opening or seeking is taken even if it lies past t, so there is a
        // picture to show.
        if (d.hasShown && pts > due) break;
        std::swap(d.shown, d.pending);
        d.hasPending = false;
        d.hasShown = true;
        d.lastPts = pts;
        ++decoded_;
        // Derived from the time, not counted, so it holds after a seek: 3.08 s at 0.04 s a frame
        // is 77.
        frameIndex_ = static_cast<int64_t>(std::llround(pts / d.frameDuration));
        changed = true;
    }
    if (changed) present();
}

void VideoPlayer::present() {
    Decoder& d = *dec_;
    if (targetImage && !targetImage->texture) targetImage->texture = texture_;
    if (!render::hasPixels()) return;  // decoded and counted, not converted
    const int w = d.shown->width, h = d.shown->height;
    if (!texture_ || texture_->width() != w || texture_->height() != h) {
        texture_ = Texture::create(w, h);
        if (!texture_) return;
    }
    // The scaler is reused until the size or pixel format changes. Source and target sizes match,
    // so it only converts the format, and the bit-exact flags keep the pixels from depending on
    // the CPU's fast paths.
    d.sws =
        sws_getCachedContext(d.sws, w, h, static_cast<AVPixelFormat>(d.shown->format), w, h, AV_PIX_FMT_RGBA,
                             SWS_BILINEAR | SWS_BITEXACT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!d.sws) return;
    Picture& pic = texture_->pixels();
    // Engine pictures are bottom-up: write from the last row upwards.
    uint8_t* dst[4] = {pic.row(h - 1), nullptr, nullptr, nullptr};
    // For 480 rows the first output row goes to row 479, and the negative stride steps down to row
    // 0.
    int stride[4] = {-static_cast<int>(pic.rowBytes()), 0, 0, 0};
    sws_scale(d.sws, d.shown->data, d.shown->linesize, 0, h, dst, stride);
    texture_->markDirty({0, 0, w, h});
    if (targetImage) targetImage->texture = texture_;
}

void VideoPlayer::onEnable() {
    if (playOnAwake && !url.empty()) Play();
}

void VideoPlayer::onDisable() {
    if (dec_) Stop();
}

void VideoPlayer::onDestroy() {
    // The voice plays on the bus, so it stops before the bus is freed. A bus_ of 0 means there is
    // none.
    stopSound();
    dec_.reset();
    if (bus_) audio::Mixer::get().freeBus(bus_);
    bus_ = 0;
}

void VideoPlayer::update() {
    if (preparedPending_) {
        preparedPending_ = false;
        prepareCompleted.raise(this);
    }
    // Tested after the event, because a listener may have stopped the player.
    if (!playing_ || !dec_) return;
    clock_ += static_cast<double>(Time::unscaledDeltaTime()) * speed_;
    advanceTo(clock_);
    Decoder& d = *dec_;
    if (d.hasPending || !d.eof) return;
    // The last frame keeps its full time on screen: with lastPts 1.96 and 0.04 s a frame, the end
    // comes at 2.00.
    const double end = d.lastPts + d.frameDuration;
    if (clock_ + 1e-6 < end) return;
    // Half a second of slack is allowed against the stated length: an end at 8 s of 10 s warns,
    // one at 9.7 s does not.
    if (d.length > 0 && end + 0.5 < d.length)
        log::warning(format("VideoPlayer: {0} ends early at {1} s of {2} s", url, end, d.length));
    loopPointReached.raise(this);
    if (!dec_) return;  // a listener stopped it
    if (isLooping) {
        // The wrap restarts at exactly 0, dropping any overshoot, so picture and sound begin
        // together.
        dec_->seekStart(0);
        clock_ = 0;
        advanceTo(0);
        startSound();
    } else {
        playing_ = false;
        ended_ = true;
        stopSound();
    }
}

ENGINE_COMPONENT(VideoPlayer, "VideoPlayer") {
    t.field("url", &VideoPlayer::url);
    t.field("playOnAwake", &VideoPlayer::playOnAwake);
    t.field("isLooping", &VideoPlayer::isLooping);
    t.field("audioEnabled", &VideoPlayer::audioEnabled);
    t.field("targetImage", &VideoPlayer::targetImage);
    t.opFn("Play", ArgKind::None, [](VideoPlayer& v, const OpArg&) { v.Play(); });
    t.opFn("Stop", ArgKind::None, [](VideoPlayer& v, const OpArg&) { v.Stop(); });
    t.opFn("Pause", ArgKind::None, [](VideoPlayer& v, const OpArg&) { v.Pause(); });
}

}  // namespace engine
