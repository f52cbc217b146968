// Painting and PNG speed. Pairs run in the same process so their ratio is comparable.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/image/Png.hpp"
#include "engine/paint/PaintLayer.hpp"

using namespace engine;

namespace {

std::unique_ptr<PaintLayer> whiteLayer(int w, int h) {
    auto l = std::make_unique<PaintLayer>();
    l->initialise(Picture(w, h, PixelFormat::RGBA8, {255, 255, 255, 255}));
    return l;
}

// A coloured page: flat regions in a few colours, white paper, dark anti-aliased outlines.
const Picture& page2048() {
    // Built once, on first use, and then shared by the PNG benchmarks. They fetch it before their
    // timed loops, so the painting is not measured.
    static const Picture page = [] {
        const int n = 2048;
        Picture p(n, n, PixelFormat::RGBA8, {255, 255, 255, 255});
        const Color32 colours[] = {{231, 76, 60, 255},  {46, 204, 113, 255}, {52, 152, 219, 255},
                                   {241, 196, 15, 255}, {155, 89, 182, 255}, {255, 255, 255, 255}};
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Picks a flat colour per 300 by 220 block. Pixel (650, 500) gives 2 * 7 + 2 * 3 =
                // 20, and 20 % 6 = 2 selects the third colour.
                int cell = (x / 300) * 7 + (y / 220) * 3;
                Color32 c = colours[cell % 6];
                // Circles of outline around a few centres.
                float best = 1e9f;
                // Nine circles of radius 250, centred at 300, 1000 and 1700 on both axes. The
                // result is the distance to the nearest outline, whether the pixel is inside or
                // outside the circle.
                for (int k = 0; k < 9; ++k) {
                    float cx = 300.f + 700.f * (k % 3), cy = 300.f + 700.f * (k / 3);
                    float d = std::abs(std::hypot(x - cx, y - cy) - 250.f);
                    best = std::min(best, d);
                }
                if (best < 3.f) {
                    c = {20, 20, 20, 255};
                } else if (best < 4.f) {
                    // Between 3 and 4 pixels from the outline the dark line fades into the
                    // region's colour. At 3.5, t is 127, so a red of 231 becomes (20 * 128 + 231 *
                    // 127) / 255 = 125.
                    uint8_t t = uint8_t((best - 3.f) * 255.f);
                    c = {uint8_t((20 * (255 - t) + c.r * t) / 255), uint8_t((20 * (255 - t) + c.g * t) / 255),
                         uint8_t((20 * (255 - t) + c.b * t) / 255), 255};
                }
                p.setPixel(x, y, c);
            }
        return p;
    }();
    return page;
}

// Encodes through libpng into memory: the callback gets the vector back through the io pointer and
// appends each chunk.
std::vector<uint8_t> libpngEncode(const Picture& p, int level) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp s, png_bytep d, png_size_t n) {
            auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(s));
            v->insert(v->end(), d, d + n);
        },
        nullptr);
    // A negative level leaves libpng's own default in place.
    if (level >= 0) png_set_compression_level(png, level);
    png_set_IHDR(png, info, p.width(), p.height(), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_bytep> rows(size_t(p.height()));
    // PNG stores the top row first while the picture's rows count from the bottom, so the row
    // pointers are set in reverse and no pixels are copied. The const_cast is only there because
    // libpng takes non-const row pointers; writing just reads them.
    for (int y = 0; y < p.height(); ++y) rows[size_t(y)] = const_cast<png_bytep>(p.row(p.height() - 1 - y));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Decodes from memory, with a small cursor struct as the io pointer. It lives on this stack frame,
// which is enough because all reading ends before the function returns.
std::vector<uint8_t> libpngDecode(const std::vector<uint8_t>& file) {
    struct Reader {
        const std::vector<uint8_t>* f;
        size_t pos;
    } r{&file, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_read_fn(png, &r, [](png_structp s, png_bytep d, png_size_t n) {
        auto* rd = static_cast<Reader*>(png_get_io_ptr(s));
        std::memcpy(d, rd->f->data() + rd->pos, n);
        rd->pos += n;
    });
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    // Expands palette files to RGB, and the filler adds an opaque alpha byte to rows without one,
    // so that such pixels take four bytes, as the buffer below is sized. png_read_update_info has
    // to follow for these settings to apply to the rows.
    png_set_expand(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    std::vector<uint8_t> pixels(size_t(w) * h * 4);
    std::vector<png_bytep> rows(h);
    // Reverses the rows again, the mirror of libpngEncode, so the bottom row comes first in the
    // buffer.
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels.data() + size_t(h - 1 - y) * w * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return pixels;
}

void BM_BucketStamp2048(benchmark::State& state) {
    auto l = whiteLayer(2048, 2048);
    // Recording is off, so this measures the stamp alone; the Recorded variant below includes the
    // undo work.
    l->recorder().setEnabled(false);
    // At 0.5 for 50 pixels, as in the stroke benchmark, size 100 is 10,000 pixels. That reaches
    // past the whole layer even from its corner, so one stamp acts as a bucket fill.
    l->setBrushSize(100);
    int i = 0;
    for (auto _ : state) {
        // Red alternates between 0 and 1, so each stamp really changes the pixels instead of
        // repeating the colour already there.
        l->setBrushColor({float(i++ % 2), 0.5f, 0.2f, 1});
        l->down({2047, 2047});
        l->held({2047, 2047});
        l->up();
        benchmark::DoNotOptimize(l->picture().data());
    }
    // Counts the whole layer, 16 MiB per iteration, the same amount as the memcpy benchmark, so
    // the two rates can be set side by side.
    state.SetBytesProcessed(int64_t(state.iterations()) * 2048 * 2048 * 4);
}
BENCHMARK(BM_BucketStamp2048)->Unit(benchmark::kMillisecond);

// The baseline for the bucket: a plain copy of as many bytes as the 2048 layer holds.
// ClobberMemory makes the compiler treat the copy as observed, so it cannot be dropped.
void BM_MemcpyRegion2048(benchmark::State& state) {
    std::vector<uint8_t> a(size_t(2048) * 2048 * 4, 1), b(a.size(), 2);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(a.size()));
}
BENCHMARK(BM_MemcpyRegion2048)->Unit(benchmark::kMillisecond);

// The bucket as the colouring screens run it: recorded, the step closed at the end.
void BM_BucketStamp2048Recorded(benchmark::State& state) {
    auto l = whiteLayer(2048, 2048);
    l->setBrushSize(100);
    int i = 0;
    for (auto _ : state) {
        l->setBrushColor({float(i++ % 2), 0.5f, 0.2f, 1});
        l->down({0, 0});
        l->held({0, 0});
        l->up();
        // Closes the recorded step, so each iteration leaves a step of its own and not one that
        // keeps growing.
        l->finishPainting();
    }
    // Averages the recorder's memory over the undo steps it holds at the end.
    state.counters["step_bytes"] = double(l->recorder().memoryBytes()) / double(l->recorder().undoSteps());
}
BENCHMARK(BM_BucketStamp2048Recorded)->Unit(benchmark::kMillisecond);

void BM_Stroke200At50px(benchmark::State& state) {
    auto l = whiteLayer(1100, 200);
    l->setBrushSize(0.5f);  // 50 pixels, spacing 5
    l->setHardness(0.7f);
    l->setBrushColor({0.2f, 0.4f, 0.9f, 1});
    uint64_t before = 0;
    for (auto _ : state) {
        // Read anew for each stroke, so the counter below gives the stamps of the last stroke and
        // not the total.
        before = l->stampCount();
        l->down({30, 100});
        l->held({30, 100});
        // The finger moves 995 pixels at a spacing of 5, which gives the 199; with the stamp at
        // the start the stroke has 200.
        l->held({1025, 100});  // 199 more stamps
        l->up();
        l->finishPainting();
    }
    state.counters["stamps"] = double(l->stampCount() - before);
}
BENCHMARK(BM_Stroke200At50px)->Unit(benchmark::kMicrosecond);

void BM_SoftStamp30px(benchmark::State& state) {
    auto l = whiteLayer(256, 256);
    l->recorder().setEnabled(false);
    l->setBrushSize(0.3f);
    l->setHardness(0.3f);
    l->setBrushColor({0.9f, 0.1f, 0.1f, 0.5f});
    // The stroke opens and closes outside the loop, so each iteration times one held call at an
    // unmoved position.
    l->down({128, 128});
    for (auto _ : state) l->held({128, 128});
    l->up();
}
BENCHMARK(BM_SoftStamp30px)->Unit(benchmark::kMicrosecond);

// The spray as the colouring screens drive it: held still, the size follows the pressure ramp for
// the first stamps of each burst and then stays, the opacity follows the finger speed.
void BM_SprayStamp(benchmark::State& state) {
    auto l = whiteLayer(512, 512);
    l->down({256, 256});
    int i = 0;
    for (auto _ : state) {
        int k = i++ % 100;  // a burst of 100 stamps
        // Pressure climbs from 0.8 to 1 over the first ten stamps and is then capped. The size
        // thus goes from 0.52 to 0.6 and stays there for the other 90 stamps of the burst, while
        // the opacity changes from stamp to stamp.
        float pressure = std::min(1.f, 0.8f + 0.02f * float(k));
        l->setBrushSize(0.4f * (0.5f + pressure));
        l->setBrushColor({0.1f, 0.8f, 0.3f, 0.2f + 0.6f * float(k % 7) / 7.f});
        l->held({256, 256});
    }
    l->up();
    l->finishPainting();
}
BENCHMARK(BM_SprayStamp)->Unit(benchmark::kMicrosecond);

// Worst case: a new size at every stamp, so the brush is rasterised every time.
void BM_SprayStampResizedEachTime(benchmark::State& state) {
    auto l = whiteLayer(512, 512);
    l->setBrushColor({0.1f, 0.8f, 0.3f, 0.4f});
    l->down({256, 256});
    int i = 0;
    for (auto _ : state) {
        // Runs through 200 sizes from 0.3 to 0.499 and starts over, so no two stamps in a row
        // share a size.
        l->setBrushSize(0.3f + 0.001f * float(i++ % 200));
        l->held({256, 256});
    }
    l->up();
    l->finishPainting();
}
BENCHMARK(BM_SprayStampResizedEachTime)->Unit(benchmark::kMicrosecond);

// A size-100 drag over a full 2048 x 2048 region, recorded, 40 pixels of finger travel per frame.
void BM_Drag100On2048PerFrame(benchmark::State& state) {
    auto l = whiteLayer(2048, 2048);
    l->setBrushSize(100);
    l->setBrushColor({0.3f, 0.2f, 0.9f, 1});
    l->down({0, 1024});
    float x = 0;
    int frames = 0;
    for (auto _ : state) {
        x += 40.f;
        // After 2040 the finger jumps back to 0 without being lifted, so all frames belong to one
        // stroke, closed only after the loop.
        if (x > 2047.f) x = 0.f;
        l->held({x, 1024});
        ++frames;
    }
    l->up();
    l->finishPainting();
    state.counters["stamps_per_frame"] = double(l->stampCount()) / frames;
}
BENCHMARK(BM_Drag100On2048PerFrame)->Unit(benchmark::kMicrosecond);

void BM_UndoFullRegionFill(benchmark::State& state) {
    auto l = whiteLayer(2048, 2048);
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The fill and its recording are paused out of the time, so only undo is measured. Each
        // undo takes the layer back to where it was, so each fill starts from the same white.
        l->fill({float(i++ % 2), 0.3f, 0.7f, 1});
        l->finishPainting();
        state.ResumeTiming();
        l->undo();
    }
    // The loop ends with its last fill undone, so one more is recorded to give the counter a step
    // to measure.
    l->fill({1, 0, 0, 1});
    l->finishPainting();
    state.counters["step_bytes"] = double(l->recorder().memoryBytes());
}
BENCHMARK(BM_UndoFullRegionFill)->Unit(benchmark::kMillisecond);

void BM_PngEncodePage(benchmark::State& state) {
    const Picture& p = page2048();
    size_t bytes = 0;
    for (auto _ : state) bytes = encodePng(p).size();
    // Each iteration encodes the same page, so the size from the last one stands for all of them.
    state.counters["file_bytes"] = double(bytes);
}
BENCHMARK(BM_PngEncodePage)->Unit(benchmark::kMillisecond);

void BM_PngEncodeLibpngDefault(benchmark::State& state) {
    const Picture& p = page2048();
    size_t bytes = 0;
    // Passes -1 to keep libpng's default level, with the same page as the other encoders, so times
    // and file sizes compare directly.
    for (auto _ : state) bytes = libpngEncode(p, -1).size();
    state.counters["file_bytes"] = double(bytes);
}
BENCHMARK(BM_PngEncodeLibpngDefault)->Unit(benchmark::kMillisecond);

// libpng's fastest level: the file size our writer must not exceed.
void BM_PngEncodeLibpngFastest(benchmark::State& state) {
    const Picture& p = page2048();
    size_t bytes = 0;
    for (auto _ : state) bytes = libpngEncode(p, 1).size();
    state.counters["file_bytes"] = double(bytes);
}
BENCHMARK(BM_PngEncodeLibpngFastest)->Unit(benchmark::kMillisecond);

void BM_PngDecodePage(benchmark::State& state) {
    // Encoded once before the loop. The libpng decode benchmark reads a file made the same way, so
    // the pair compares the decoders on equal input.
    const std::vector<uint8_t> file = encodePng(page2048());
    for (auto _ : state) benchmark::DoNotOptimize(decodePng(file).picture->data());
}
BENCHMARK(BM_PngDecodePage)->Unit(benchmark::kMillisecond);

void BM_PngDecodeLibpng(benchmark::State& state) {
    const std::vector<uint8_t> file = encodePng(page2048());
    for (auto _ : state) benchmark::DoNotOptimize(libpngDecode(file).data());
}
BENCHMARK(BM_PngDecodeLibpng)->Unit(benchmark::kMillisecond);

// A page written by libpng at its defaults (other filters, zlib's stream) through our reader.
void BM_PngDecodeLibpngWrittenPage(benchmark::State& state) {
    const std::vector<uint8_t> file = libpngEncode(page2048(), -1);
    for (auto _ : state) benchmark::DoNotOptimize(decodePng(file).picture->data());
}
BENCHMARK(BM_PngDecodeLibpngWrittenPage)->Unit(benchmark::kMillisecond);

void BM_PngDecode1024(benchmark::State& state) {
    // Crops to a quarter of the page's area before encoding, which shows how decoding time follows
    // the picture's size.
    const std::vector<uint8_t> file = encodePng(page2048().subPicture({0, 0, 1024, 1024}));
    for (auto _ : state) benchmark::DoNotOptimize(decodePng(file).picture->data());
}
BENCHMARK(BM_PngDecode1024)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
