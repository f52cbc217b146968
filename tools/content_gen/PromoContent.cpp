/*
 * Renders four SVG pictures into icons and tiles, encodes two short clips and writes the JSON
 * lists that point at them. writePromoContent drives it all: it loads the SVG texts once, and its
 * render step turns them into PNG or JPEG files at the sizes asked for. The lists are put together
 * as plain text, so the names in them must match those the pictures and clips are saved under. The
 * two encoding helpers return a text that is empty on success; any other text goes into the
 * caller's errors list and work carries on with the next item.
 */
#include "PromoContent.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include "SvgRenderer.hpp"
#include "VideoEncoder.hpp"

namespace content_gen {
namespace {

namespace fs = std::filesystem;
constexpr int kSampleRate = 44100;

// A file that can't be opened gives an empty string, not an error; writePromoContent takes an
// empty result as missing art.
std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Parent folders are made first because an ofstream doesn't create them. create_directories throws
// when it fails, while a file that can't be opened gives false.
bool writeText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// Bits of the frame index as eight flat blocks across the top third (least significant first,
// white for 1), big enough to read back through compression; below, the app's colour.
void paintIndexFrame(std::vector<uint8_t>& rgba, int w, int h, int index, const uint8_t colour[3]) {
    const int band = h / 3;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            uint8_t r = colour[0], g = colour[1], b = colour[2];
            if (y < band) {
                // Maps x to a bit number from 0 to 7. At width 320 each block is 40 pixels wide,
                // so frame 5 (binary 101) is white at x 0 to 39 and 80 to 119. Just the low eight
                // bits are shown, so frame 256 would look like frame 0; the clips made here have
                // 75 and 90 frames.
                const int bit = x * 8 / w;
                r = g = b = ((index >> bit) & 1) ? 255 : 0;
            }
            p[0] = r;
            p[1] = g;
            p[2] = b;
            p[3] = 255;
        }
}

// A 0.1 s beep at every whole second.
float beep(double t) {
    // 0.1 s holds 88 whole cycles of 880 Hz, so the tone starts and stops at a zero crossing and
    // doesn't click.
    const double local = std::fmod(t, 1.0);
    if (local >= 0.1) return 0.f;
    return static_cast<float>(0.4 * std::sin(2 * M_PI * 880.0 * local));
}

// length is in seconds. width and height must be even, because 4:2:0 video halves the colour
// planes in both directions.
struct VideoSpec {
    int width, height, fps;
    double length;
    bool sound;
    uint8_t colour[3];
};

// H.264 (one encoder thread, bit-exact flags) with optional AAC in MP4, no creation time, so two
// runs write identical bytes.
std::string encodeVideo(const fs::path& file, const VideoSpec& v) {
    fs::create_directories(file.parent_path());
    Encoder e;
    const std::string path = file.string();
    if (avformat_alloc_output_context2(&e.fmt, nullptr, "mp4", path.c_str()) < 0) return "no mp4 muxer";
    e.fmt->flags |= AVFMT_FLAG_BITEXACT;
    const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
    if (!h264) return "no libx264 encoder in libavcodec";
    e.vs = avformat_new_stream(e.fmt, nullptr);
    e.video = avcodec_alloc_context3(h264);
    e.video->width = v.width;
    e.video->height = v.height;
    e.video->pix_fmt = AV_PIX_FMT_YUV420P;
    e.video->time_base = {1, v.fps};
    e.video->framerate = {v.fps, 1};
    // One key frame a second and, with B-frames off below, pictures are coded in the order they
    // are shown.
    e.video->gop_size = v.fps;
    e.video->max_b_frames = 0;
    e.video->thread_count = 1;
    e.video->flags |= AV_CODEC_FLAG_BITEXACT;
    // MP4 keeps the codec's parameter sets in the file header. The flag has to be set before
    // avcodec_open2, which then places them in the context's extradata.
    if (e.fmt->oformat->flags & AVFMT_GLOBALHEADER) e.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(e.video->priv_data, "preset", "veryfast", 0);
    av_opt_set(e.video->priv_data, "crf", "20", 0);
    av_opt_set(e.video->priv_data, "x264-params", "threads=1:sliced-threads=0:lookahead-threads=1", 0);
    if (avcodec_open2(e.video, h264, nullptr) < 0) return "cannot open libx264";
    // Copied after opening, when extradata has been filled in; copied earlier, the stream would
    // lack the parameter sets.
    avcodec_parameters_from_context(e.vs->codecpar, e.video);
    e.vs->time_base = e.video->time_base;
    if (v.sound) {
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
    }
    // The header describes the streams, so both must exist with their parameters before it is
    // written.
    if (avio_open(&e.fmt->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return "cannot write " + path;
    AVDictionary* mux = nullptr;
    av_dict_set(&mux, "fflags", "+bitexact", 0);
    if (avformat_write_header(e.fmt, &mux) < 0) {
        av_dict_free(&mux);
        return "cannot write the mp4 header";
    }
    // avformat_write_header leaves the options it didn't use in the dictionary, so it is freed on
    // both paths.
    av_dict_free(&mux);
    e.pkt = av_packet_alloc();
    e.frame = av_frame_alloc();
    e.frame->format = AV_PIX_FMT_YUV420P;
    e.frame->width = v.width;
    e.frame->height = v.height;
    av_frame_get_buffer(e.frame, 0);
    if (v.sound) {
        e.aframe = av_frame_alloc();
        e.aframe->format = AV_SAMPLE_FMT_FLTP;
        e.aframe->sample_rate = kSampleRate;
        av_channel_layout_copy(&e.aframe->ch_layout, &e.audio->ch_layout);
        // The encoder sets frame_size when it is opened, 1024 samples for FFmpeg's AAC. Every
        // block but the last has to be that long.
        e.aframe->nb_samples = e.audio->frame_size;
        av_frame_get_buffer(e.aframe, 0);
    }
    // Input and output have the same size, so this changes just the pixel format; the flags ask
    // for exact, repeatable rounding.
    e.sws = sws_getContext(v.width, v.height, AV_PIX_FMT_RGBA, v.width, v.height, AV_PIX_FMT_YUV420P,
                           SWS_BILINEAR | SWS_BITEXACT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    std::vector<uint8_t> rgba(static_cast<size_t>(v.width) * v.height * 4);
    const int frames = static_cast<int>(std::lround(v.length * v.fps));
    const int64_t totalSamples = static_cast<int64_t>(v.length * kSampleRate);
    int64_t samplesDone = 0;
    std::string error;
    for (int i = 0; i < frames && error.empty(); ++i) {
        paintIndexFrame(rgba, v.width, v.height, i, v.colour);
        // The encoder may still hold a reference to the previous picture's buffer. This gives the
        // frame a buffer of its own before it is overwritten.
        av_frame_make_writable(e.frame);
        const uint8_t* src[1] = {rgba.data()};
        const int stride[1] = {v.width * 4};
        sws_scale(e.sws, src, stride, 0, v.height, e.frame->data, e.frame->linesize);
        // The encoder's time base is 1/fps, so the frame number is the time stamp.
        e.frame->pts = i;
        if (!e.drain(e.video, e.vs, e.frame)) error = "video encoding failed";
        if (!v.sound) continue;
        // Sound is sent up to the end of the picture just encoded, which keeps the two streams
        // close together in the file. At 25 fps a picture lasts 1764 samples: after the first, one
        // block of 1024 has gone out, and after the second (3528) three.
        const int64_t until = std::min(totalSamples, static_cast<int64_t>((i + 1) * kSampleRate / v.fps));
        // Whole blocks only. Three seconds are 132300 samples, so 129 blocks cover 132096 and the
        // last 204 are left out; beep is silent there.
        while (error.empty() && samplesDone + e.aframe->nb_samples <= until) {
            av_frame_make_writable(e.aframe);
            auto* l = reinterpret_cast<float*>(e.aframe->data[0]);
            auto* r = reinterpret_cast<float*>(e.aframe->data[1]);
            // Planar floats: each channel has its own buffer, and both get the same value. Time
            // counts from samplesDone, so a beep runs on smoothly from one block into the next.
            for (int s = 0; s < e.aframe->nb_samples; ++s)
                l[s] = r[s] = beep(double(samplesDone + s) / kSampleRate);
            e.aframe->pts = samplesDone;
            samplesDone += e.aframe->nb_samples;
            if (!e.drain(e.audio, e.as, e.aframe)) error = "audio encoding failed";
        }
    }
    if (!error.empty()) return error;
    // A null frame tells an encoder that no more input comes, so it hands out the packets it still
    // holds. This has to happen before the trailer, which completes the file's index.
    if (!e.drain(e.video, e.vs, nullptr) || (v.sound && !e.drain(e.audio, e.as, nullptr)))
        return "flushing the encoders failed";
    if (av_write_trailer(e.fmt) < 0) return "cannot finish " + path;
    return {};
}

// One baseline JPEG through libavcodec's JPEG encoder (full-range 4:2:0).
std::string writeJpeg(const fs::path& file, const Image& img) {
    const AVCodec* mjpeg = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (!mjpeg) return "no JPEG encoder in libavcodec";
    AVCodecContext* c = avcodec_alloc_context3(mjpeg);
    c->width = img.width;
    c->height = img.height;
    c->pix_fmt = AV_PIX_FMT_YUVJ420P;
    c->time_base = {1, 25};
    // QSCALE makes the encoder work at the fixed quality in global_quality, here quantiser 3 in
    // FFmpeg's lambda units. A lower number gives a finer picture and a larger file. The frame
    // carries the same value.
    c->flags |= AV_CODEC_FLAG_BITEXACT | AV_CODEC_FLAG_QSCALE;
    c->global_quality = FF_QP2LAMBDA * 3;
    // With one thread the packet is ready as soon as its picture has been sent, which the single
    // receive call below relies on.
    c->thread_count = 1;
    std::string error;
    AVFrame* f = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    SwsContext* sws = nullptr;
    if (avcodec_open2(c, mjpeg, nullptr) < 0) {
        error = "cannot open the JPEG encoder";
    } else {
        f->format = c->pix_fmt;
        f->width = img.width;
        f->height = img.height;
        f->quality = c->global_quality;
        av_frame_get_buffer(f, 0);
        sws =
            sws_getContext(img.width, img.height, AV_PIX_FMT_RGBA, img.width, img.height, AV_PIX_FMT_YUVJ420P,
                           SWS_BILINEAR | SWS_BITEXACT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
        const uint8_t* src[1] = {img.rgba.data()};
        const int stride[1] = {img.width * 4};
        sws_scale(sws, src, stride, 0, img.height, f->data, f->linesize);
        f->pts = 0;
        if (avcodec_send_frame(c, f) < 0 || avcodec_receive_packet(c, pkt) < 0) {
            error = "JPEG encoding failed";
        } else {
            fs::create_directories(file.parent_path());
            std::ofstream out(file, std::ios::binary);
            out.write(reinterpret_cast<const char*>(pkt->data), pkt->size);
            if (!out) error = "cannot write " + file.string();
        }
    }
    // Reached after success and failure alike. These calls accept null, which sws still is when
    // the encoder didn't open.
    sws_freeContext(sws);
    av_packet_free(&pkt);
    av_frame_free(&f);
    avcodec_free_context(&c);
    return error;
}

// The strings go into paths and JSON as they stand, with no escaping, so quotes and backslashes
// must stay out of them.
struct PromoApp {
    const char* key;  // file stem
    const char* art;  // SVG under art/promo
    const char* name;
};
// Order matters: the loops and the tile table refer to entries by position, and entry 3 is the one
// whose icon becomes a JPEG. The loops and the svg array also rely on there being four.
constexpr PromoApp kApps[] = {{"sun", "PromoSun.svg", "Sunny Day"},
                              {"boat", "PromoBoat.svg", "Little Boat"},
                              {"flower", "PromoFlower.svg", "Flower Garden"},
                              {"star", "PromoStar.svg", "Star Night"}};

// The card's animation states: hidden (scaled to nothing), shown and hidden again with a short zoom.
std::string cardController() {
    // Builds one clip with two keys that scale Panel evenly in x and y, with z kept at 1. Show
    // goes from 0 to 1 in 0.3 s; Hidden has length 0, so both its keys sit at time 0 with scale 0.
    auto clip = [](const char* name, double from, double to, double length) {
        std::ostringstream o;
        o << "\"" << name << "\": {\"name\": \"" << name << "\", \"length\": " << length
          << ", \"loop\": false, \"tracks\": [{\"path\": \"Panel\", \"property\": \"localScale\", "
          << "\"interpolation\": \"linear\", \"keys\": [{\"t\": 0, \"v\": [" << from << ", " << from
          << ", 1]}, {\"t\": " << length << ", \"v\": [" << to << ", " << to << ", 1]}]}]}";
        return o.str();
    };
    return "{\"name\": \"MoreAppsCard\", \"clips\": {" + clip("Hidden", 0, 0, 0) + ", " +
           clip("Show", 0, 1, 0.3) + ", " + clip("Hide", 1, 0, 0.3) +
           "}, \"defaultState\": \"Hidden\", \"states\": [{\"name\": \"Hidden\", \"clip\": \"Hidden\"}, "
           "{\"name\": \"Show\", \"clip\": \"Show\"}, {\"name\": \"Hide\", \"clip\": \"Hide\"}]}\n";
}

}  // namespace

void writePromoContent(const fs::path& out, const fs::path& artDir, std::vector<std::string>& errors) {
    const fs::path store = out / "promo-store";
    if (!writeText(out / "Animations/MoreAppsCard.controller.json", cardController()))
        errors.push_back("cannot write the video card's controller");
    // An empty reason counts as success, so an encoder's result can be passed straight in without
    // a test.
    auto fail = [&](const std::string& what, const std::string& why) {
        if (!why.empty()) errors.push_back("promo-store: " + what + ": " + why);
    };
    std::string svg[4];
    for (int i = 0; i < 4; ++i) {
        svg[i] = readText(artDir / "promo" / kApps[i].art);
        if (svg[i].empty()) fail(kApps[i].art, "missing art");
    }
    // Draws app i at w x h pixels. A failure ends this one picture with an entry in errors; the
    // JSON lists still name the file.
    auto render = [&](int i, int w, int h, const fs::path& file, bool jpeg) {
        std::string error;
        auto img = renderSvgOnWhite(svg[i], w, h, error);
        if (!img) return fail(file.filename().string(), error);
        if (jpeg) return fail(file.filename().string(), writeJpeg(file, *img));
        fs::create_directories(file.parent_path());
        if (!writePng(file, *img)) fail(file.filename().string(), "cannot write");
    };

    // Icon list: 512 x 512 icons (the app scales them to 256 x 256); the last one is a JPEG.
    std::string icons = "{\n  \"moreApps\": [\n";
    // Gives sun.png, boat.png, flower.png and star.jpg. The comma follows every entry but the
    // last, since JSON allows no trailing one, and {base} is written as plain text.
    for (int i = 0; i < 4; ++i) {
        const bool jpeg = i == 3;
        const std::string file = std::string(kApps[i].key) + (jpeg ? ".jpg" : ".png");
        render(i, 512, 512, store / "icons" / file, jpeg);
        icons += std::string("    {\"imageLink\": \"{base}/icons/") + file +
                 "\", \"storeLink\": \"https://store.example/apps/" + kApps[i].key + "\"}" +
                 (i < 3 ? ",\n" : "\n");
    }
    icons += "  ]\n}\n";
    writeText(store / "versionInfo/marvlocoloring-Android.txt", "1\n");
    writeText(store / "Json/marvlocoloring__Android.json", icons);

    // Video list: one video with sound at 320 x 180, 25 fps, and one silent at 318 x 178, 30 fps.
    const VideoSpec sunVideo{320, 180, 25, 3.0, true, {255, 170, 0}};
    // With sound off encodeVideo sets up no audio stream at all, so this file has a video track
    // alone.
    const VideoSpec boatVideo{318, 178, 30, 3.0, false, {2, 119, 189}};
    fail("PromoSun.mp4", encodeVideo(store / "videos/PromoSun.mp4", sunVideo));
    fail("PromoBoat.mp4", encodeVideo(store / "videos/PromoBoat.mp4", boatVideo));
    writeText(store / "versionInfo/ZibboTv-Farm-MoreApps-Andriod.txt", "1\n");
    // The icon links reuse sun.png and boat.png from the icon loop above, so a changed key in
    // kApps means changing this text too.
    writeText(
        store / "Json/ZibboTv-Farm-MoreApps-Andriod.json",
        "{\n  \"moreApps\": [\n"
        "    {\"appName\": \"Sunny Day\", \"videoLink\": \"{base}/videos/PromoSun.mp4\", \"iconLink\": "
        "\"{base}/icons/sun.png\", \"storeLink\": \"https://store.example/apps/sun\", \"appleAppId\": "
        "\"1001\", "
        "\"campaignParameter\": \"promo\"},\n"
        "    {\"appName\": \"Little Boat\", \"videoLink\": \"{base}/videos/PromoBoat.mp4\", \"iconLink\": "
        "\"{base}/icons/boat.png\", \"storeLink\": \"https://store.example/apps/boat\", \"appleAppId\": "
        "\"1002\", "
        "\"campaignParameter\": \"promo\"}\n  ]\n}\n");

    // Store page: one tile of each size, rendered at twice the cell size the list asks for; the
    // tags cover every badge rule ("newest" shows the new badge too).
    struct Tile {
        // app is an index into kApps; w and h count cells, not pixels.
        int app, w, h;
        const char* tags;
    };
    const Tile tiles[] = {{0, 2, 2, "new,popular"},
                          {1, 2, 1, "trending,youtube"},
                          {2, 1, 1, "favourite"},
                          {3, 1, 1, "youtube,newest"},
                          {2, 1, 2, ""},
                          {3, 1, 1, "trending"}};
    std::string data;
    for (size_t i = 0; i < std::size(tiles); ++i) {
        const Tile& t = tiles[i];
        // The index keeps names apart where app and size repeat: the star comes twice at 1x1, as
        // star_1x1_3.png and star_1x1_5.png.
        const std::string file = std::string(kApps[t.app].key) + "_" + std::to_string(t.w) + "x" +
                                 std::to_string(t.h) + "_" + std::to_string(i) + ".png";
        // 512 pixels a cell: tile 0 (2x2) is 1024 x 1024 and tile 4 (1x2) is 512 x 1024.
        render(t.app, 512 * t.w, 512 * t.h, store / "tiles" / file, false);
        data += std::string(i ? ",\n" : "") + "    {\"title\": \"" + kApps[t.app].name +
                "\", \"imageURL\": \"{base}/tiles/" + file +
                "\", \"appLink\": \"https://store.example/apps/" + kApps[t.app].key +
                "\", \"blockWidth\": " + std::to_string(t.w) + ", \"blockHeight\": " + std::to_string(t.h) +
                ", \"tags\": \"" + t.tags + "\"}";
    }
    writeText(store / "versionInfo/ZibboStore_%20Cooking_Andriod.txt", "1\n");
    // %20 stays in the file name as three characters; it isn't turned into a space.
    writeText(store / "Json/ZibboStore_%20Cooking_Andriod.json",
              "{\n  \"blockDimensions\": [\n"
              "    {\"block\": \"1x1\", \"width\": 256, \"height\": 256},\n"
              "    {\"block\": \"2x1\", \"width\": 512, \"height\": 256},\n"
              "    {\"block\": \"1x2\", \"width\": 256, \"height\": 512},\n"
              "    {\"block\": \"2x2\", \"width\": 512, \"height\": 512}\n  ],\n  \"data\": [\n" +
                  data + "\n  ]\n}\n");
}

}  // namespace content_gen
