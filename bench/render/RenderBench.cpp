// Frame and upload costs of the GL renderer (offscreen through EGL surfaceless), and a frame of a
// colouring page set up by the region colouring engine.
#include <benchmark/benchmark.h>

#include "coloring/ColoringMultipleSprites.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/WorkerPool.hpp"
#include "engine/core/World.hpp"
#include "engine/image/Png.hpp"
#include "engine/paint/PaintLayer.hpp"
#include "engine/paint/Painter.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/render/RenderTexture.hpp"
#include "engine/render/SpriteRenderer.hpp"

using namespace engine;
using OrvoBase::Core::GameTemplates::Coloring::ColoringMultipleSprites;

namespace {

// The world is reset before the backend is chosen. On false the benchmark is already marked as
// skipped, and the caller must return without entering its loop.
bool startGl(benchmark::State& state) {
    resetAll();
    if (!render::useOffscreenGL()) {
        state.SkipWithError("offscreen OpenGL ES 3.0 is not available");
        return false;
    }
    return true;
}

Camera* makeCamera(float orthoSize) {
    Object* o = Object::create("Main Camera");
    o->transform().setPosition({0, 0, -10});
    auto* c = o->addComponent<Camera>();
    c->orthographicSize = orthoSize;
    return c;
}

// Among sprites of one sorting layer, the benchmarks here use the order to put the line art over
// what lies below it.
SpriteRenderer* makeSprite(std::shared_ptr<Sprite> s, Vec3 pos, const char* layer, int order) {
    Object* o = Object::create("s");
    o->transform().setPosition(pos);
    auto* r = o->addComponent<SpriteRenderer>();
    r->sprite = std::move(s);
    r->sortingLayerName = layer;
    r->sortingOrder = order;
    return r;
}

// Waits for the GPU by reading one pixel back.
void sync() { benchmark::DoNotOptimize(render::readPixels(nullptr, {0, 0, 1, 1})); }

// A 2048 x 2048 page as 400 region sprites (each its own 102 x 102 painted texture), the page's line
// layer on top, and a tool bar of 30 screen-overlay images.
void BM_FrameRegionTextures400(benchmark::State& state) {
    if (!startGl(state)) return;
    Screen::setSize(1920, 1080);
    makeCamera(10.8f);
    for (int i = 0; i < 400; ++i) {
        // Every region gets its own picture and texture, so no two sprites share one. The red
        // value wraps at 256: region 256 has red 0 again.
        Picture region(102, 102, PixelFormat::RGBA8, {static_cast<uint8_t>(i), 200, 100, 255});
        auto tex = Texture::create(std::move(region), "region");
        auto s = Sprite::create(tex, {0, 0, 102, 102}, {0.5f, 0.5f}, 100.f, "region");
        // At 100 pixels per unit the page is 20.48 units wide, and a twentieth of that is the
        // 1.024 step. Region 0 is centred at -9.73, half a region (0.51) in from the page's edge
        // at -10.24.
        float x = -10.24f + 0.51f + static_cast<float>(i % 20) * 1.024f;
        float y = -10.24f + 0.51f + static_cast<float>(i / 20) * 1.024f;
        // Orders 1 to 400 stay below the line layer's 1000.
        makeSprite(s, {x, y, 0}, "Default", 1 + i);
    }
    Picture lines(2048, 2048, PixelFormat::RGBA8, {0, 0, 0, 0});
    // Rows 0, 102, ... 2040 become 21 black lines. The rest of the picture keeps alpha 0, so the
    // regions show through.
    for (int y = 0; y < 2048; y += 102)
        for (int x = 0; x < 2048; ++x) lines.setPixel(x, y, {0, 0, 0, 255});
    auto lineTex = Texture::create(std::move(lines), "lines");
    makeSprite(Sprite::create(lineTex, {0, 0, 2048, 2048}, {0.5f, 0.5f}, 100.f, "lines"), {0, 0, 0},
               "Default", 1000);
    auto icon = Texture::create(Picture(96, 96, PixelFormat::RGBA8, {255, 255, 255, 255}), "icon");
    // The capture by value keeps the icon alive for as long as the callback is registered, which
    // the raw pointer put into each draw item relies on. The last icon ends at 20 + 29 * 60 + 56 =
    // 1816, inside the 1920 pixel width.
    int overlay = render::addOverlaySource([icon](DrawList& list, Vec2 screen) {
        for (int i = 0; i < 30; ++i) {
            DrawItem& it =
                list.addQuad({20.f + static_cast<float>(i) * 60.f, screen.y - 80.f, 56, 56}, {0, 0, 1, 1});
            it.mainTexture = icon.get();
            it.own().order = i;
        }
    });
    // One untimed frame takes the first uploads of the 400 region textures and the page-sized line
    // texture out of the measurement.
    World::get().step(1.0 / 60.0);
    sync();
    for (auto _ : state) {
        World::get().step(1.0 / 60.0);
        // GL may only queue the commands of a frame. Without the read, the timing could leave out
        // the drawing itself.
        sync();
    }
    // Ends the registration by its id, so that the tool bar is not added to the frames of later
    // benchmarks.
    render::removeOverlaySource(overlay);
    resetAll();
}
BENCHMARK(BM_FrameRegionTextures400)->Unit(benchmark::kMillisecond);

// A 2048 x 2048 line-art page of 17 x 18 cells (306 regions) set up by the colouring engine, its line
// layer on top; each frame one 50-pixel stamp into one region. Against BM_FramePageAsOneQuad.
Picture gridPage() {
    // 16 vertical and 17 horizontal lines make the 17 x 18 cells. The outer cells are closed by
    // the picture's edge, not by a line. Each line is 4 pixels thick: the first vertical one is at
    // 2048 / 17 = 120 and covers columns 118 to 121.
    Picture p(2048, 2048, PixelFormat::RGBA8, {255, 255, 255, 255});
    for (int i = 1; i < 17; ++i)
        for (int y = 0; y < 2048; ++y)
            for (int d = -2; d <= 1; ++d) p.setPixel(2048 * i / 17 + d, y, {0, 0, 0, 255});
    for (int j = 1; j < 18; ++j)
        for (int x = 0; x < 2048; ++x)
            for (int d = -2; d <= 1; ++d) p.setPixel(x, 2048 * j / 18 + d, {0, 0, 0, 255});
    return p;
}

void BM_FrameColoringPage(benchmark::State& state) {
    if (!startGl(state)) return;
    Screen::setSize(1920, 1080);
    makeCamera(10.8f);
    // Holds only while the page is being set up. It is switched off again before the timed frames.
    WorkerPool::shared().setDeterministic(true);
    auto page = Texture::create(gridPage(), "grid");
    SpriteRenderer* sr = makeSprite(Sprite::create(page, {0, 0, 2048, 2048}, {0.5f, 0.5f}, 100.f, "grid"),
                                    {0, 0, 0}, "Default", 0);
    auto* e = sr->object().addComponent<ColoringMultipleSprites>();
    e->UniqueId = "bench";
    // Loading goes on over several frames, so the world is stepped until the component reports it
    // is done, for at most 20 frames.
    for (int i = 0; i < 20 && !e->Loaded(); ++i) World::get().step(1.0 / 60.0);
    WorkerPool::shared().setDeterministic(false);
    // The limit sits a little under the 306 cells drawn. It also makes sure that region 150, used
    // below, exists. The early return leaves the scene standing, and the next startGl() resets it.
    if (!e->Loaded() || e->regionCount() < 300) {
        state.SkipWithError("the page did not set up");
        return;
    }
    PaintLayer& layer = e->painter(150)->layer();
    // 0.5 units at 100 pixels per unit are the 50 pixels of the stamp.
    layer.setBrushSize(0.5f);
    sync();
    int n = 0;
    for (auto _ : state) {
        // Alternates between black and red, so each stamp changes pixels that the last one
        // painted.
        layer.setBrushColor({static_cast<float>(n++ % 2), 0.f, 0.f, 1.f});
        // A cell is about 116 x 109 pixels inside its lines. A 50-pixel stamp around (40, 40)
        // reaches from 15 to 65 and so stays within one region.
        layer.stampAt(layer.maskBounds().x + 40, layer.maskBounds().y + 40);
        World::get().step(1.0 / 60.0);
        sync();
    }
    state.counters["regions"] = e->regionCount();
    resetAll();
}
BENCHMARK(BM_FrameColoringPage)->Unit(benchmark::kMillisecond);

// The reference: the same page picture, a canvas texture drawn as one quad and the line layer on top,
// one 50-pixel dirty rect uploaded per frame.
void BM_FramePageAsOneQuad(benchmark::State& state) {
    if (!startGl(state)) return;
    Screen::setSize(1920, 1080);
    makeCamera(10.8f);
    // One picture serves all three layers, which are told apart by their orders 0, 1 and 2. Only
    // the canvas is painted in the loop.
    const Picture art = gridPage();
    auto page = Texture::create(art, "grid");
    makeSprite(Sprite::create(page, {0, 0, 2048, 2048}, {0.5f, 0.5f}, 100.f, "grid"), {0, 0, 0}, "Default",
               0);
    auto canvas = Texture::create(art, "canvas");
    makeSprite(Sprite::create(canvas, {0, 0, 2048, 2048}, {0.5f, 0.5f}, 100.f, "canvas"), {0, 0, 0},
               "Default", 1);
    auto lines = Texture::create(art, "lines");
    makeSprite(Sprite::create(lines, {0, 0, 2048, 2048}, {0.5f, 0.5f}, 100.f, "lines"), {0, 0, 0}, "Default",
               2);
    World::get().step(1.0 / 60.0);
    sync();
    int n = 0;
    for (auto _ : state) {
        Picture& pic = canvas->pixels();
        ++n;
        for (int yy = 0; yy < 50; ++yy)
            for (int xx = 0; xx < 50; ++xx)
                pic.setPixel(1000 + xx, 1000 + yy, {static_cast<uint8_t>(n), 0, 0, 255});
        // Must follow the pixel writes, come before the step that draws them, and name exactly the
        // block written above: 50 x 50 from (1000, 1000).
        canvas->markDirty({1000, 1000, 50, 50});
        World::get().step(1.0 / 60.0);
        sync();
    }
    resetAll();
}
BENCHMARK(BM_FramePageAsOneQuad)->Unit(benchmark::kMillisecond);

// One 50-pixel stamp painted into a 2048 x 2048 layer: the dirty rectangle is uploaded and drawn.
void BM_UploadDirtyStamp(benchmark::State& state) {
    if (!startGl(state)) return;
    Screen::setSize(256, 256);
    makeCamera(10.24f);
    auto layer = Texture::create(Picture(2048, 2048, PixelFormat::RGBA8, {255, 255, 255, 255}), "layer");
    makeSprite(Sprite::create(layer, {0, 0, 2048, 2048}, {0.5f, 0.5f}, 100.f, "layer"), {0, 0, 0}, "Default",
               0);
    World::get().step(1.0 / 60.0);
    sync();
    int n = 0;
    for (auto _ : state) {
        // Moves the stamp about the layer: for n = 38 it lands at (2014 % 1990, 3686 % 1990) =
        // (24, 1696). The largest start is 1989, so the block ends at 2038 at most, inside the
        // 2048 pixels.
        int x = (n * 53) % 1990, y = (n * 97) % 1990;
        ++n;
        Picture& pic = layer->pixels();
        for (int yy = 0; yy < 50; ++yy)
            for (int xx = 0; xx < 50; ++xx)
                pic.setPixel(x + xx, y + yy, {static_cast<uint8_t>(n), 0, 0, 255});
        layer->markDirty({x, y, 50, 50});
        World::get().step(1.0 / 60.0);
        sync();
    }
    resetAll();
}
BENCHMARK(BM_UploadDirtyStamp)->Unit(benchmark::kMicrosecond);

// A 1024 x 1024 capture of a camera into a render target, read back and PNG-encoded.
void BM_Capture1024Png(benchmark::State& state) {
    if (!startGl(state)) return;
    Screen::setSize(1920, 1080);
    Camera* cam = makeCamera(5.12f);
    RenderTexture rt(1024, 1024, 24);
    // The camera holds a plain pointer to a local. resetAll() at the end runs while rt is still in
    // scope, so keep it before the function's end.
    cam->targetTexture = &rt;
    // No world step runs here. The camera draws only through the explicit render() call in the
    // loop.
    cam->setEnabled(false);
    auto tex = Texture::create(Picture(512, 512, PixelFormat::RGBA8, {30, 160, 90, 255}), "art");
    makeSprite(Sprite::create(tex, {0, 0, 512, 512}, {0.5f, 0.5f}, 100.f, "art"), {0, 0, 0}, "Character", 0);
    for (auto _ : state) {
        cam->render();
        // Reading the whole target also waits for the drawing, so this loop needs no sync().
        render::Capture c = render::readPixels(&rt);
        benchmark::DoNotOptimize(encodePng(c.picture));
    }
    resetAll();
}
BENCHMARK(BM_Capture1024Png)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
