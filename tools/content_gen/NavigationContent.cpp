/*
 * Turns the navigation SVG art into PNG sprites and two short mp4 videos. writeNavigationContent
 * renders the sprites first, then reads four of the same pictures into an Art and hands it to
 * encode for each video. encode paints a frame with cairo, converts it to YUV, sends it to the
 * encoder and then adds the sound due by the end of that frame. drawFrame and jingle depend on
 * time alone, which keeps picture and sound in step without shared state. Problems travel as text:
 * an empty string means success.
 */
#include "NavigationContent.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cairo.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "SvgRenderer.hpp"
#include "VideoEncoder.hpp"

namespace content_gen {
namespace {

// Width and height must stay even, since YUV 4:2:0 halves the colour planes both ways. One frame
// spans 44100 / 25 = 1764 sound samples.
constexpr int kWidth = 640, kHeight = 360, kFps = 25, kSampleRate = 44100;

// A file that cannot be opened gives an empty string, the same as an empty file; the callers test
// for that instead of a separate error.
std::string readText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Holds SVG source text, not rendered pictures, so drawFrame can ask for a new size on each frame.
// The field order matters: the instance below is filled by position.
struct Art {
    std::string sun, brush, crayon, star;
};

// One frame of a video: flat shapes and the art, moved by time only (no text, no names).
void drawFrame(cairo_t* cr, const Art& art, bool intro, double t, double length) {
    const double u = t / length;
    if (intro) {
        // Four scenes of two seconds: sky, brush strokes, crayons, stars.
        const int scene = std::min(3, static_cast<int>(t / 2.0));
        const double colors[4][3] = {
            {0.55, 0.80, 0.98}, {1.0, 0.96, 0.86}, {0.93, 0.88, 1.0}, {0.12, 0.16, 0.38}};
        cairo_set_source_rgb(cr, colors[scene][0], colors[scene][1], colors[scene][2]);
        cairo_paint(cr);
        const double local = std::fmod(t, 2.0) / 2.0;
        switch (scene) {
            case 0:
                drawSvg(cr, art.sun, 40 + 400 * local, 40, 200, 200);
                break;
            case 1:
                // The width grows from 1 to 601 and is full after two thirds of the scene; the + 1
                // keeps it from being zero on the first frame.
                drawSvg(cr, art.brush, 20, 60, 600 * std::min(1.0, local * 1.5) + 1, 240);
                break;
            case 2:
                for (int i = 0; i < 4; ++i)
                    drawSvg(cr, art.crayon, 80 + i * 130, 40 + 40 * std::sin(6.28 * local + i), 80, 260);
                break;
            default:
                for (int i = 0; i < 6; ++i) {
                    const double s = 50 + 30 * std::sin(6.28 * local + i);
                    drawSvg(cr, art.star, 40 + i * 100, 100 + 60 * std::cos(i * 1.3 + local * 3), s, s);
                }
                break;
        }
    } else {
        cairo_set_source_rgb(cr, 1.0, 0.97, 0.88);
        cairo_paint(cr);
        // Growth ends halfway through the video: the sun goes from 60 to 260 pixels and stays
        // centred, because the offset is worked out from the current size.
        const double grow = std::min(1.0, u * 2.0);
        const double size = 60 + 200 * grow;
        drawSvg(cr, art.sun, (kWidth - size) / 2, (kHeight - size) / 2, size, size);
        for (int i = 0; i < 8; ++i) {
            const double a = i * 0.785 + u * 3.0;
            cairo_set_source_rgb(cr, 0.9 - i * 0.08, 0.3 + i * 0.07, 0.4 + i * 0.05);
            cairo_arc(cr, kWidth / 2 + std::cos(a) * (120 + 60 * grow),
                      kHeight / 2 + std::sin(a) * (100 + 40 * grow), 12, 0, 6.2832);
            cairo_fill(cr);
        }
    }
}

// A short jingle: a rising arpeggio of soft sine notes with a fade.
float jingle(double t, double length) {
    static const double notes[] = {523.25, 659.25, 783.99, 1046.5};
    const double step = 0.25;
    const int n = static_cast<int>(t / step) % 4;
    const double local = std::fmod(t, step);
    // A note decays from full to about 0.14 within its quarter second. The second factor fades the
    // last half second: with length 2.5 and t 2.25 it is 0.5.
    const double env = std::exp(-local * 8.0) * std::min(1.0, (length - t) * 2.0);
    return static_cast<float>(0.25 * env * std::sin(2 * M_PI * notes[n] * t));
}

// Returns an empty string on success, otherwise the reason. Both encoders are opened before the
// output file, so a missing codec leaves no empty mp4 behind.
std::string encode(const std::filesystem::path& file, const Art& art, bool intro, double length) {
    Encoder e;
    const std::string path = file.string();
    if (avformat_alloc_output_context2(&e.fmt, nullptr, "mp4", path.c_str()) < 0) return "no mp4 muxer";
    e.fmt->flags |= AVFMT_FLAG_BITEXACT;
    const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
    if (!h264) return "no libx264 encoder in libavcodec";
    e.vs = avformat_new_stream(e.fmt, nullptr);
    e.video = avcodec_alloc_context3(h264);
    e.video->width = kWidth;
    e.video->height = kHeight;
    e.video->pix_fmt = AV_PIX_FMT_YUV420P;
    e.video->time_base = {1, kFps};
    e.video->framerate = {kFps, 1};
    e.video->gop_size = kFps;  // a keyframe every second, so seeks stay short
    e.video->max_b_frames = 0;
    // One thread here and in x264-params keeps the result from depending on the machine's core
    // count.
    e.video->thread_count = 1;
    e.video->flags |= AV_CODEC_FLAG_BITEXACT;
    // mp4 stores the codec setup once in its header. The flag has to be set before avcodec_open2,
    // which builds that data; the copy into codecpar must come after.
    if (e.fmt->oformat->flags & AVFMT_GLOBALHEADER) e.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(e.video->priv_data, "preset", "veryfast", 0);
    av_opt_set(e.video->priv_data, "crf", "23", 0);
    av_opt_set(e.video->priv_data, "x264-params", "threads=1:sliced-threads=0:lookahead-threads=1", 0);
    if (avcodec_open2(e.video, h264, nullptr) < 0) return "cannot open libx264";
    avcodec_parameters_from_context(e.vs->codecpar, e.video);
    e.vs->time_base = e.video->time_base;

    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!aac) return "no AAC encoder";
    e.as = avformat_new_stream(e.fmt, nullptr);
    e.audio = avcodec_alloc_context3(aac);
    e.audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
    e.audio->sample_rate = kSampleRate;
    av_channel_layout_default(&e.audio->ch_layout, 2);
    e.audio->bit_rate = 96000;
    e.audio->time_base = {1, kSampleRate};
    e.audio->flags |= AV_CODEC_FLAG_BITEXACT;
    if (e.fmt->oformat->flags & AVFMT_GLOBALHEADER) e.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(e.audio, aac, nullptr) < 0) return "cannot open the AAC encoder";
    avcodec_parameters_from_context(e.as->codecpar, e.audio);
    e.as->time_base = e.audio->time_base;

    if (avio_open(&e.fmt->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return "cannot write " + path;
    AVDictionary* mux = nullptr;
    av_dict_set(&mux, "fflags", "+bitexact", 0);
    // The header call swaps the dictionary for one with the options it did not use, so it has to
    // be freed on both paths.
    if (avformat_write_header(e.fmt, &mux) < 0) {
        av_dict_free(&mux);
        return "cannot write the mp4 header";
    }
    av_dict_free(&mux);

    e.pkt = av_packet_alloc();
    e.frame = av_frame_alloc();
    e.frame->format = AV_PIX_FMT_YUV420P;
    e.frame->width = kWidth;
    e.frame->height = kHeight;
    av_frame_get_buffer(e.frame, 0);
    e.aframe = av_frame_alloc();
    e.aframe->format = AV_SAMPLE_FMT_FLTP;
    e.aframe->sample_rate = kSampleRate;
    av_channel_layout_copy(&e.aframe->ch_layout, &e.audio->ch_layout);
    e.aframe->nb_samples = e.audio->frame_size;
    av_frame_get_buffer(e.aframe, 0);
    // Cairo's ARGB32 is a native-endian word, which lies in memory as B, G, R, A on a
    // little-endian machine.
    e.sws = sws_getContext(kWidth, kHeight, AV_PIX_FMT_BGRA, kWidth, kHeight, AV_PIX_FMT_YUV420P,
                           SWS_BILINEAR | SWS_BITEXACT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    const int frames = static_cast<int>(std::lround(length * kFps));
    const int64_t totalSamples = static_cast<int64_t>(length * kSampleRate);
    int64_t samplesDone = 0;
    std::string error;
    for (int i = 0; i < frames && error.empty(); ++i) {
        // The surface is reused, which works because drawFrame starts by painting all of it; a new
        // context drops any transform or colour left from the last frame.
        cairo_t* cr = cairo_create(surface);
        drawFrame(cr, art, intro, static_cast<double>(i) / kFps, length);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        // The encoder may still hold a reference to the previous picture; this gives the frame its
        // own buffer before it is overwritten.
        av_frame_make_writable(e.frame);
        const uint8_t* src[1] = {cairo_image_surface_get_data(surface)};
        const int stride[1] = {cairo_image_surface_get_stride(surface)};
        sws_scale(e.sws, src, stride, 0, kHeight, e.frame->data, e.frame->linesize);
        e.frame->pts = i;
        if (!e.drain(e.video, e.vs, e.frame)) error = "video encoding failed";
        // Sound up to the end of this frame.
        const int64_t until = std::min(totalSamples, static_cast<int64_t>((i + 1) * kSampleRate / kFps));
        // Sound goes out in whole blocks: with 1024 samples a block, 1764 are due after the first
        // frame and one block is sent, then 3528 after the second and two more follow. A remainder
        // shorter than a block is not sent; by then the fade is near zero.
        while (error.empty() && samplesDone + e.aframe->nb_samples <= until) {
            av_frame_make_writable(e.aframe);
            auto* l = reinterpret_cast<float*>(e.aframe->data[0]);
            auto* r = reinterpret_cast<float*>(e.aframe->data[1]);
            for (int s = 0; s < e.aframe->nb_samples; ++s) {
                const float v = jingle(static_cast<double>(samplesDone + s) / kSampleRate, length);
                l[s] = v;
                r[s] = v;
            }
            e.aframe->pts = samplesDone;
            samplesDone += e.aframe->nb_samples;
            if (!e.drain(e.audio, e.as, e.aframe)) error = "audio encoding failed";
        }
    }
    cairo_surface_destroy(surface);
    if (!error.empty()) return error;
    // A null frame tells an encoder to hand out the packets it still holds; this must happen
    // before the trailer closes the file.
    if (!e.drain(e.video, e.vs, nullptr) || !e.drain(e.audio, e.as, nullptr))
        return "flushing the encoders failed";
    if (av_write_trailer(e.fmt) < 0) return "cannot finish " + path;
    return {};
}

}  // namespace

// A sprite that fails still gets its catalogue entry, with the problem noted in errors; the videos
// get no entry. create_directories is the throwing form here, so a folder that cannot be made ends
// the call with an exception.
std::vector<Location> writeNavigationContent(const std::filesystem::path& out,
                                             const std::filesystem::path& artDir,
                                             std::vector<std::string>& errors) {
    const std::filesystem::path dir = artDir / "navigation";
    std::vector<Location> sprites;
    // Each sprite is rendered at the size the screens draw it.
    struct SpriteArt {
        const char* svg;
        const char* address;
        int w, h;
    };
    const SpriteArt spriteArt[] = {
        {"background.svg", "Nav_Background", 1920, 1080}, {"title.svg", "Nav_Title", 800, 300},
        {"play.svg", "Nav_PlayButton", 360, 360},         {"settings.svg", "Nav_SettingsButton", 160, 160},
        {"back.svg", "Nav_BackButton", 160, 160},         {"frame.svg", "Nav_CardFrame", 420, 480},
        {"skip.svg", "Nav_SkipButton", 240, 120},         {"star.svg", "Nav_IconStar", 240, 240},
        {"crayon.svg", "Nav_IconCrayon", 90, 240},        {"splash.svg", "Nav_IconSun", 200, 200},
        {"brush.svg", "Nav_IconBrush", 300, 150},
    };
    std::filesystem::create_directories(out / "Sprites/Navigation");
    for (const SpriteArt& a : spriteArt) {
        const std::string svg = readText(dir / a.svg);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, a.w, a.h);
        cairo_t* cr = cairo_create(surface);
        const std::string err = svg.empty() ? "cannot read" : drawSvg(cr, svg, 0, 0, a.w, a.h);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        const std::string id = std::string("Sprites/Navigation/") + a.address + ".png";
        if (!err.empty() || !writePng(out / id, imageFromSurface(surface)))
            errors.push_back(std::string("navigation sprite ") + a.svg + ": " +
                             (err.empty() ? "cannot write" : err));
        cairo_surface_destroy(surface);
        sprites.push_back({id, a.address, "sprite", {"Sprites"}});
    }
    Art art{readText(dir / "splash.svg"), readText(dir / "brush.svg"), readText(dir / "crayon.svg"),
            readText(dir / "star.svg")};
    // The splash needs just the sun, but one missing picture skips both videos; the sprite entries
    // made so far are still returned.
    if (art.sun.empty() || art.brush.empty() || art.crayon.empty() || art.star.empty()) {
        errors.push_back("cannot read the navigation art in " + dir.string());
        return sprites;
    }
    std::filesystem::create_directories(out / "streaming");
    av_log_set_level(AV_LOG_ERROR);
    struct Video {
        const char* name;
        bool intro;
        double length;
    };
    for (const Video& v : {Video{"Splash.mp4", false, 2.5}, Video{"Intro.mp4", true, 8.0}}) {
        const std::string err = encode(out / "streaming" / v.name, art, v.intro, v.length);
        if (!err.empty()) errors.push_back(std::string(v.name) + ": " + err);
    }
    return sprites;
}

}  // namespace content_gen
