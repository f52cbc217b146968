/*
 * Splits a page sprite into regions that are painted separately, spreading the work over frames.
 * InitializeRoutine sends the split, the saved page, the canvas and the outlines to a worker pool
 * and builds the region objects on the main thread. In Runtime mode regions paint into windows of
 * one shared canvas, clipped by the split's label map; otherwise children of the page get packaged
 * masks and pictures of their own. regions_, painters_ and paddings_ grow in step, so an index
 * means the same region in all three. Raising setupId_ makes a running set-up stop at its next
 * check.
 */
#include "coloring/ColoringMultipleSprites.hpp"

#include <algorithm>
#include <cmath>

#include "coloring/PagePreparation.hpp"
#include "coloring/RegionMask.hpp"
#include "coloring/RegionPointerRelay.hpp"
#include "engine/assets/Catalog.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/ProjectSettings.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/WorkerPool.hpp"
#include "engine/core/World.hpp"
#include "engine/image/Png.hpp"
#include "engine/paint/PaintController.hpp"
#include "engine/paint/Painter.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/platform/FileSystem.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteRenderer.hpp"

namespace OrvoBase::Core::GameTemplates::Coloring {

using namespace engine;

namespace {
// Page-sized buffers are handed to a worker to be freed: unmapping them can take a few milliseconds.
template <class T>
void releaseOnWorker(std::shared_ptr<T>& p) {
    // Only the last owner moves the buffer to a worker; with other owners left, dropping this
    // reference frees nothing here. The pointer is null afterwards either way.
    if (!p) return;
    if (p.use_count() == 1) WorkerPool::shared().submit([q = std::move(p)]() mutable { q.reset(); });
    p.reset();
}

// The canvas texture's pixels likewise; the texture itself goes on the main thread (the renderer's
// bookkeeping is not thread-safe).
void releaseCanvas(std::shared_ptr<Texture>& t) {
    // The pixels are moved out only when no one else holds the texture; a sprite or canvas group
    // still drawing it would otherwise lose its picture.
    if (t && t.use_count() == 1) {
        auto pixels = std::make_shared<Picture>(std::move(t->pixels()));
        releaseOnWorker(pixels);
    }
    t.reset();
}
}  // namespace

// ---------------------------------------------------------------- life cycle

void ColoringMultipleSprites::awake() {}

void ColoringMultipleSprites::start() {
    // BgPart goes before Initialize runs, so a set-up started from here skips its background step.
    if (BgPart) {
        BgPart->setActive(false);
        destroy(BgPart.get());
        BgPart.reset();
    }
    canInvokeBack_ = true;
    if (InitializeOnStart) Initialize();
}

void ColoringMultipleSprites::onDisable() {
    // A set-up cut short is discarded (its routine stops at its next step) and must not block the next
    // one. A save goes on writing: saving() follows its write.
    if (loading_) ++setupId_;
    loading_ = false;
    if (sprayPainting_) StopSpray();
}

// Raising the id first marks a waiting set-up stale before the lists and buffers it works on are
// cleared.
void ColoringMultipleSprites::onDestroy() {
    ++setupId_;
    loading_ = false;
    clearRegions();
    page_.reset();
}

Painter* ColoringMultipleSprites::painter(int i) const {
    return i >= 0 && i < regionCount() ? painters_[static_cast<size_t>(i)].get() : nullptr;
}

Object* ColoringMultipleSprites::regionObject(int i) const {
    return i >= 0 && i < static_cast<int>(regions_.size()) ? regions_[static_cast<size_t>(i)].get() : nullptr;
}

std::optional<Picture> ColoringMultipleSprites::maskTexture(int i) const {
    Painter* p = painter(i);
    if (!p) return std::nullopt;
    return p->layer().maskReadBack();
}

std::optional<Picture> ColoringMultipleSprites::regionPicture(int i) const {
    Painter* p = painter(i);
    if (!p) return std::nullopt;
    return p->layer().readBack();
}

SpriteRenderer* ColoringMultipleSprites::pageRenderer() const {
    return object().getComponent<SpriteRenderer>();
}

// Takes the component back to its state before a set-up; InitializeRoutine calls it first. Runtime
// regions are objects made here and are destroyed whole, while Editor regions are children that
// stay, so only the components and resources recorded during set-up are taken away.
void ColoringMultipleSprites::clearRegions() {
    if (TextureSplitMode == SplitMode::Runtime) {
        for (auto& r : regions_)
            if (r) destroy(r.get());
    }
    for (auto& c : editorComponents_)
        if (c) destroy(c.get());
    editorComponents_.clear();
    for (auto& name : editorResources_) Catalog::get().unloadResource(name);
    editorResources_.clear();
    if (ownsBorderObject_ && BorderObject) destroy(BorderObject.get());
    if (ownsBorderObject_) BorderObject.reset();
    ownsBorderObject_ = false;
    regions_.clear();
    painters_.clear();
    paddings_.clear();
    bucketFillQueue_.clear();
    // The group shares ownership of the canvas, so it goes first; while it holds on, releaseCanvas
    // would see a second owner and not pass the pixels to a worker.
    canvasGroup_.reset();
    releaseCanvas(canvas_);
    releaseOnWorker(split_);
    // Only lines made by the filter are dropped. Keeping them would make the next set-up see a
    // BorderTexture and skip deriving lines for its page; an assigned picture stays.
    if (derivedBorder_) BorderTexture.reset();
    derivedBorder_ = false;
    filterTexture_.reset();
}

// ---------------------------------------------------------------- mapping

Vec2i ColoringMultipleSprites::WorldToTexture(Vec2 world, const SpriteRenderer& renderer) {
    if (!renderer.sprite) return {0, 0};
    const Rect rc = renderer.sprite->rect();
    const int W = static_cast<int>(rc.width), H = static_cast<int>(rc.height);
    const float bw = renderer.bounds().size.x;
    // The scale comes from the drawn width, so scaling of the object is included, and it serves
    // both axes. A page 200 pixels wide drawn 100 units wide has scale 2: a point 1.25 units right
    // of the centre gives 2.5, rounds to 2 and lands on x 102. Results outside the page are
    // returned as they are, so callers check the range.
    const float scale = bw > 0.f ? static_cast<float>(W) / bw : renderer.sprite->pixelsPerUnit();
    const Vec3 rp = renderer.transform().position();
    // nearbyint rounds halves to even in the default rounding mode.
    const int x = static_cast<int>(std::nearbyint(scale * (world.x - rp.x))) + W / 2;
    const int y = static_cast<int>(std::nearbyint(scale * (world.y - rp.y))) + H / 2;
    return {x, y};
}

// Maps a pixel to the page's local space with the centre at (0, 0), before any scaling of the
// object: on a page 200 pixels wide at 100 pixels per unit, x 150 becomes 0.5.
Vec2 ColoringMultipleSprites::TextureToLocal(Vec2i pixel, const SpriteRenderer& renderer) {
    if (!renderer.sprite) return {0, 0};
    const Rect rc = renderer.sprite->rect();
    const float ppu = renderer.sprite->pixelsPerUnit();
    return {(static_cast<float>(pixel.x) - rc.width * 0.5f) / ppu,
            (static_cast<float>(pixel.y) - rc.height * 0.5f) / ppu};
}

// ---------------------------------------------------------------- set-up

void ColoringMultipleSprites::Initialize() {
    // A call during a running set-up is dropped, not queued.
    if (loading_) return;
    startRoutine(InitializeRoutine());
}

double ColoringMultipleSprites::frameBudgetMs = ColoringMultipleSprites::kFrameBudgetMs;

// The budget can be changed at run time, so a reset is registered that puts the default back. The
// comma expression is there to run that registration while statics are initialised; the bool
// itself is not read.
[[maybe_unused]] static const bool kBudgetReset =
    (registerStaticReset(
         [] { ColoringMultipleSprites::frameBudgetMs = ColoringMultipleSprites::kFrameBudgetMs; }),
     true);

// Region painters are created with their input off; this switches all of them at once and skips
// painters that have been destroyed.
void ColoringMultipleSprites::DisableEnableColoring(bool on) {
    for (auto& p : painters_)
        if (p) p->setInputEnabled(on);
}

Routine ColoringMultipleSprites::InitializeRoutine() {
    if (loading_) co_return;
    // Old regions go before the flags and the new id are set, so a repeated set-up starts from
    // empty lists.
    clearRegions();
    loading_ = true;
    loaded_ = false;
    slice_.resetLongest();
    const uint64_t id = ++setupId_;
    slice_.begin();

    SpriteRenderer* renderer = pageRenderer();
    if (!renderer || !renderer->sprite || !renderer->sprite->texture()) {
        log::error(format("ColoringMultipleSprites: {0} has no page sprite to split", object().path()));
        loading_ = false;
        co_return;
    }
    Ref<SpriteRenderer> rendererRef(renderer);
    const std::shared_ptr<Sprite> sprite = renderer->sprite.asset;
    pageName_ = sprite->name();
    pagePpu_ = sprite->pixelsPerUnit();
    const Rect rc = sprite->rect();
    {
        const std::shared_ptr<Texture>& tex = sprite->texture();
        const Picture& whole = tex->picture();
        const RectInt r{static_cast<int>(rc.x), static_cast<int>(rc.y), static_cast<int>(rc.width),
                        static_cast<int>(rc.height)};
        // The first form shares ownership of the texture but points at its picture, so the page
        // stays alive without a copy. It applies only when the sprite covers the whole texture and
        // the format is already RGBA8; a sprite cut from a larger texture gets its own picture,
        // with pixel (0, 0) at its corner.
        if (whole.format() == PixelFormat::RGBA8 && r == whole.bounds())
            page_ = std::shared_ptr<const Picture>(tex, &whole);  // the page texture itself, no copy
        else
            page_ = std::make_shared<Picture>(whole.subPicture(r).converted(PixelFormat::RGBA8));
    }
    const int W = page_->width(), H = page_->height();
    log::info(format("ColoringMultipleSprites: setting up page {0}", pageName_));
    const bool runtime = TextureSplitMode == SplitMode::Runtime;
    // A set-up started again, or the component disabled or destroyed, leaves this one stale: it stops
    // at its next step and its task results are dropped.
    auto stale = [this, id, rendererRef] { return setupId_ != id || !rendererRef; };
    // Clears loading_ only while this set-up is still the latest. After a newer one has started
    // the flag belongs to that one, and clearing it would let a third start beside it.
    auto abandon = [this, id] {
        if (setupId_ == id) loading_ = false;
    };

    // Seeds are mapped on the main thread; the split itself runs on a worker.
    std::shared_ptr<std::vector<Vec2i>> seeds;
    if (UseFixedPoints) {
        seeds = std::make_shared<std::vector<Vec2i>>();
        for (size_t k = 0; k < Points.size(); ++k) {
            const Vec2i p = WorldToTexture(Points[k], *rendererRef);
            if (p.x < 0 || p.y < 0 || p.x >= W || p.y >= H)
                log::error(format(
                    "ColoringMultipleSprites: seed point {0} at pixel ({1}, {2}) lies outside the page {3} "
                    "({4} x {5}); region {0} stays empty",
                    k, p.x, p.y, pageName_, W, H));
            // Pushed even when outside the page, so that region k still belongs to Points[k].
            seeds->push_back(p);
        }
    }
    // The task holds its own reference, so the page's pixels outlive page_ if the component is
    // destroyed while the worker reads them.
    const std::shared_ptr<const Picture> page = page_;
    WorkerPool& pool = WorkerPool::shared();
    auto splitTask = pool.submit([page, seeds] { return splitPage(*page, seeds.get()); });

    // Saved colours: the file is found here, read and decoded on a worker.
    std::optional<std::string> savePath = SaveFilePath();
    TaskHandle<std::shared_ptr<PngDecodeResult>> savedTask;
    if (savePath) {
        log::info(format("ColoringMultipleSprites: save file {0} for page {1}", *savePath, pageName_));
        if (!FileSystem::fileExists(*savePath)) {
            log::info("Save file not found");
        } else {
            log::info("Save file found at " + *savePath);
            const std::string path = *savePath;
            savedTask = pool.submit([path] { return std::make_shared<PngDecodeResult>(readPngFile(path)); });
        }
    }
    // The line filter runs once the canvas is composed: the decoded saved page is gone by then, so the
    // page's buffers never all live at once.
    TaskHandle<std::shared_ptr<Picture>> linesTask;
    // Decided here, after clearRegions has dropped lines derived for an earlier page; an assigned
    // BorderTexture is used as it is.
    const bool deriveLines = !BorderTexture && runtime;

    // Results are taken at the start of a later frame, never inside the call that asked for them.
    do {
        // nextSlice gives false once stale() holds, and the routine then leaves through abandon.
        // The do loop waits at least once even when the workers are already done.
        if (!co_await slice_.nextSlice(stale)) co_return abandon();
    } while (!splitTask.done() || (savedTask.valid() && !savedTask.done()));
    split_ = splitTask.result();
    if (!split_) {
        log::error(format("ColoringMultipleSprites: the split of page {0} failed ({1}); no regions",
                          pageName_, splitTask.error()));
        // A failed split goes on as a page with no regions, so the line layer is still built and
        // OnLoadingComplete still fires.
        split_ = std::make_shared<SplitTexture>(std::vector<uint8_t>(), W, H);
    }
    std::shared_ptr<Picture> saved;
    // A saved page is used only if it decodes and matches the page size, since its pixels are read
    // at the page's own coordinates. Otherwise the set-up goes on without it.
    if (savedTask.valid()) {
        const std::shared_ptr<PngDecodeResult> r = savedTask.result();
        if (!r || !r->ok()) {
            log::warning(
                format("ColoringMultipleSprites: saved page {0} does not decode ({1}); the page starts white",
                       *savePath, r ? r->error : savedTask.error()));
        } else if (r->picture->width() != W || r->picture->height() != H) {
            log::warning(
                format("ColoringMultipleSprites: saved page {0} is {1} x {2}, the page is {3} x {4}; ignored",
                       *savePath, r->picture->width(), r->picture->height(), W, H));
        } else {
            saved = std::make_shared<Picture>(std::move(*r->picture));
        }
    }
    savedTask = {};
    const size_t regionTotal = split_->regions().size();
    if (regionTotal == 0)
        log::info(format("ColoringMultipleSprites: page {0} has no fillable region", pageName_));

    // The canvas and the outlines, on workers; the decoded saved page is freed once composed.
    TaskHandle<std::shared_ptr<Picture>> canvasTask;
    // Each task with the index of its first region.
    std::vector<std::pair<size_t, TaskHandle<std::shared_ptr<std::vector<RegionOutline>>>>> outlineTasks;
    const std::shared_ptr<const SplitTexture> split = split_;
    if (runtime) {
        canvasTask = pool.submit([split, saved]() mutable {
            auto c = std::make_shared<Picture>(composeCanvas(*split, saved.get()));
            saved.reset();
            return c;
        });
        // Outlines in a few tasks of consecutive regions, so the pool's threads share them.
        const float ppu = pagePpu_;
        // One task per 32 regions, at least one and at most three. 100 regions give the ranges 0
        // to 33, 33 to 66 and 66 to 100: each end is the next start, so no region is skipped or
        // traced twice. With no regions a single task gets an empty range.
        const size_t parts = std::clamp<size_t>(regionTotal / 32, 1, 3);
        for (size_t k = 0; k < parts; ++k) {
            const size_t first = regionTotal * k / parts, last = regionTotal * (k + 1) / parts;
            outlineTasks.emplace_back(first, pool.submit([split, ppu, first, last] {
                return std::make_shared<std::vector<RegionOutline>>(traceRegions(*split, ppu, first, last));
            }));
        }
    }
    // True for an empty list, so Editor mode, which starts neither canvas nor outline tasks,
    // passes straight through the wait below.
    auto outlinesDone = [&outlineTasks] {
        return std::all_of(outlineTasks.begin(), outlineTasks.end(),
                           [](const auto& t) { return t.second.done(); });
    };
    while ((canvasTask.valid() && !canvasTask.done()) || !outlinesDone()) {
        if (!co_await slice_.nextSlice(stale)) co_return abandon();
    }
    if (deriveLines) {
        linesTask = pool.submit([page] {
            FilterTexture filter(*page, Color32{0, 0, 0, 255}, 100);
            return filter.GetTexture();
        });
    }
    std::shared_ptr<std::vector<RegionOutline>> outlines;
    if (runtime) {
        std::shared_ptr<Picture> c = canvasTask.result();
        // If composing failed, a new picture of the same size takes its place. The margin on both
        // sides has to be there because region windows may reach past the page edge.
        canvas_ = Texture::create(c ? std::move(*c) : Picture(W + 2 * kCanvasMargin, H + 2 * kCanvasMargin),
                                  pageName_ + " canvas");
        // A region whose outline task failed keeps no collider (and cannot be touched) rather than
        // another region's outline.
        outlines = std::make_shared<std::vector<RegionOutline>>(regionTotal);
        // Each result goes back to the place of its first region: entry 2 of a task that began at
        // 33 belongs to region 35.
        for (auto& [first, task] : outlineTasks)
            if (const auto part = task.result())
                for (size_t k = 0; k < part->size() && first + k < regionTotal; ++k)
                    (*outlines)[first + k] = std::move((*part)[k]);
        outlineTasks.clear();
        if (canvas_) {
            // While no screen changes a region renderer, the regions are drawn as the one canvas quad.
            auto group = std::make_shared<SpriteCanvasGroup>();
            group->canvas = canvas_;
            group->members = static_cast<int>(split_->regions().size());
            group->frame = &transform();
            // The rectangle is in page units with the page centre at (0, 0). For a page 200 pixels
            // wide at 100 pixels per unit, a margin of 2 would put the left edge at -1.02 and make
            // the width 2.04.
            const float ppu = pagePpu_, cw = static_cast<float>(canvas_->width()),
                        ch = static_cast<float>(canvas_->height()), m = static_cast<float>(kCanvasMargin);
            // The whole canvas, margin included, as the region rects (which reach into it) draw it.
            group->localRect = {-(static_cast<float>(W) * 0.5f + m) / ppu,
                                -(static_cast<float>(H) * 0.5f + m) / ppu, cw / ppu, ch / ppu};
            group->uv = {0, 0, 1, 1};
            canvasGroup_ = std::move(group);
        }
        canvasTask = {};
    }

    const int characterLayer = ProjectSettings::get().layerIndex("Character");
    size_t outlinePoints = 0;
    for (size_t i = 0; i < regionTotal; ++i) {
        if (stale()) co_return abandon();
        const SplitRegion& info = split_->regions()[i];
        const RegionBox box = regionBox(info, W, H);
        Picture mask;
        if (!runtime) {
            const std::string name = format("{0}/{1}_{2}", pageName_, pageName_, i);
            log::info(name + " PATH --------------");
            AssetHandle<Texture> handle = Catalog::get().loadResourceAsync<Texture>(name);
            // The wait for the load is kept out of the slice, so that it does not count as time
            // spent on this frame.
            slice_.end();
            co_await handle;
            if (stale()) co_return abandon();
            slice_.begin();
            if (auto t = handle.shared()) {
                mask = t->picture().converted(PixelFormat::RGBA8);
                // Recorded only after a successful load, for clearRegions to unload.
                editorResources_.push_back(name);
            } else {
                log::error(
                    format("ColoringMultipleSprites: packaged mask {0} is missing; region {1} stays empty",
                           name, i));
                // The placeholder keeps the later regions at their own indices.
                mask = Picture(2 * kMaskMargin, 2 * kMaskMargin);
            }
        }

        Object* region = nullptr;
        Vec2i padding = box.padding;
        if (runtime) {
            region = Object::create("Part_" + std::to_string(i), &transform());
            region->transform().setLocalPosition(Vec3(TextureToLocal(box.centre, *rendererRef), 0.f));
        } else if (static_cast<int>(i) < transform().childCount()) {
            // Packaged pages rely on child order: child i is region i of the split.
            region = &transform().child(static_cast<int>(i))->object();
        } else {
            log::error(format("ColoringMultipleSprites: {0} has no child {1} for its packaged region",
                              object().path(), i));
            region = Object::create("Part_" + std::to_string(i), &transform());
        }
        region->setLayer(characterLayer);

        if (!runtime) {
            const Vec3 wp = region->transform().position();
            const Vec2i p = WorldToTexture({wp.x, wp.y}, *rendererRef);
            const int mw = mask.width(), mh = mask.height();
            // The lower left corner of the mask in page pixels, worked out from the child's
            // position: a child at pixel (300, 200) with a mask of 64 x 48 gives (268, 176).
            padding = {p.x - mw / 2, p.y - mh / 2};
            if (saved) {
                for (int my = 0; my < mh; ++my) {
                    uint8_t* m = mask.row(my);
                    for (int mx = 0; mx < mw; ++mx, m += 4) {
                        // Pixels of the mask below alpha 254 keep their packaged colour, so soft
                        // edges are not recoloured. Only the three colour bytes are written
                        // further down; alpha stays.
                        if (m[3] < 254) continue;
                        const int sx = padding.x + mx, sy = padding.y + my;
                        if (sx < 0 || sy < 0 || sx >= W || sy >= H) continue;
                        const Color32 s = saved->pixel(sx, sy);
                        // The region's shape comes from the mask; only fully opaque saved colours apply.
                        if (s.a == 255) m[0] = s.r, m[1] = s.g, m[2] = s.b;
                    }
                }
            }
        }
        // Has to come before addRegionComponents, which reads paddings_ at this index.
        paddings_.push_back(padding);
        regions_.emplace_back(region);
        if (runtime) {
            const RegionOutline* outline = outlines && i < outlines->size() ? &(*outlines)[i] : nullptr;
            addSharedRegionComponents(*region, info, box, outline, static_cast<int>(i), *rendererRef);
            if (outline)
                for (const auto& path : *outline) outlinePoints += path.size();
        } else {
            addRegionComponents(*region, std::move(mask), static_cast<int>(i), *rendererRef);
        }
        // The physics step shapes this frame's new colliders on the main thread: their outline points
        // count against the frame too.
        if (slice_.outOfTime() || (Time::wallClockBudgets() && outlinePoints > kOutlinePointsPerFrame)) {
            outlinePoints = 0;
            if (!co_await slice_.nextSlice(stale)) co_return abandon();
        }
    }
    releaseOnWorker(saved);
    outlines.reset();
    if (stale()) {
        // Of the reasons to be stale only a lost renderer is reported; a newer set-up or a
        // disabled component ends this one silently.
        if (setupId_ == id && !rendererRef)
            log::error(format("ColoringMultipleSprites: the page renderer of {0} went away during set-up",
                              object().path()));
        co_return abandon();
    }

    // The background gets a painter and a relay of its own but is not added to painters_, so
    // region indices do not shift.
    if (BgPart) {
        Object& bg = *BgPart;
        auto* p = bg.getOrAddComponent<Painter>();
        p->initialiseFromSprite();
        p->setInputEnabled(false);
        if (!bg.getComponent<BoxCollider2D>()) {
            auto* box = bg.addComponent<BoxCollider2D>();
            if (auto* sr = bg.getComponent<SpriteRenderer>(); sr && sr->sprite)
                box->setSize(sr->sprite->size());
        }
        auto* relay = bg.getOrAddComponent<RegionPointerRelay>();
        relay->owner = this;
        relay->renderer = bg.getComponent<SpriteRenderer>();
        relay->painter = p;
    }

    if (linesTask.valid()) {
        while (!linesTask.done())
            if (!co_await slice_.nextSlice(stale)) co_return abandon();
        std::shared_ptr<Picture> lines = linesTask.result();
        if (lines) {
            BorderTexture = AssetRef<Texture>(Texture::create(std::move(*lines), pageName_ + " lines"));
            // Marks the texture as made here, which lets clearRegions drop it.
            derivedBorder_ = true;
        } else {
            log::error(format("ColoringMultipleSprites: the line filter of page {0} failed ({1})", pageName_,
                              linesTask.error()));
        }
        linesTask = {};
    }
    if (slice_.outOfTime()) {
        if (!co_await slice_.nextSlice(stale)) co_return abandon();
    }
    buildLineLayer(*rendererRef);

    // Both flags are set before the event, so a listener that asks sees the page as loaded. The
    // slice is closed first, so the listeners' work is not counted in it.
    slice_.end();
    loading_ = false;
    loaded_ = true;
    log::info(format("ColoringMultipleSprites: page {0} ready with {1} regions", pageName_, regionCount()));
    OnLoadingComplete.invoke();
}

// Makes the region a window onto the shared canvas. Its painter is given raw pointers into canvas_
// and split_, so both must stay in place while it can paint; clearRegions therefore destroys the
// regions before releasing the two. Which pixels may be painted is read from the label map, so no
// mask picture is made per region.
void ColoringMultipleSprites::addSharedRegionComponents(Object& region, const SplitRegion& info,
                                                        const RegionBox& box, const RegionOutline* outline,
                                                        int index, SpriteRenderer& page) {
    auto* sr = region.addComponent<SpriteRenderer>();
    auto* painter = region.addComponent<Painter>();
    const int W = split_->width(), H = split_->height();
    const float mw = static_cast<float>(box.size.x), mh = static_cast<float>(box.size.y);
    // Canvas coordinates are page coordinates plus the margin; labelOffset below goes without it
    // because the label map has the size of the page. A padding may thus be negative by up to the
    // margin and still fall on the canvas.
    const Vec2i offset{box.padding.x + kCanvasMargin, box.padding.y + kCanvasMargin};
    PaintSurface surface;
    surface.canvas = &canvas_->pixels();
    surface.offset = offset;
    surface.width = box.size.x;
    surface.height = box.size.y;
    surface.labels = split_->labels().data();
    surface.labelWidth = W;
    surface.labelHeight = H;
    surface.labelOffset = box.padding;
    surface.label = info.empty() ? 0u : info.label;
    if (info.empty()) surface.labels = nullptr;
    surface.extraIndex = info.extraPixel;
    if (!surface.labels) {
        // An empty placeholder region: a clip that lets nothing through.
        static const uint32_t kNoLabel = SplitTexture::kNone;
        // kNoLabel is static because the surface stores only its address, which has to stay valid
        // after this call.
        surface.labels = &kNoLabel;
        surface.labelWidth = surface.labelHeight = 1;
        surface.labelOffset = {1, 1};
    }
    painter->initialiseShared(canvas_, surface, info.empty() ? RectInt{} : box.pixels, box.padding);
    // The pivot sits on the mask's centre pixel (whole pixels), so on pages of odd size too every layer
    // pixel lies exactly on its page pixel.
    const Vec2 pivotPixels{std::floor(mw / 2.f), std::floor(mh / 2.f)};
    // A mask 65 pixels wide has its pivot at pixel 32, given as 32 / 65; a pivot of 0.5 would
    // shift it by half a pixel.
    sr->sprite =
        Sprite::create(canvas_, Rect{static_cast<float>(offset.x), static_cast<float>(offset.y), mw, mh},
                       {pivotPixels.x / mw, pivotPixels.y / mh}, pagePpu_, region.name());
    sr->sortingLayerName = page.sortingLayerName;
    // Regions stack in index order above the page: with page order 5 and ten regions they take 6
    // to 15, and the line layer takes 16.
    sr->sortingOrder = page.sortingOrder + index + 1;
    sr->canvasGroup = {canvasGroup_, region.transform().localPosition(), index == 0};
    painter->setInputEnabled(false);
    // Pointer events find the region by its outline, traced on a worker from the label map.
    auto* collider = region.getComponent<PolygonCollider2D>();
    if (!collider) collider = region.addComponent<PolygonCollider2D>();
    if (outline) collider->setPaths(*outline);
    auto* relay = region.addComponent<RegionPointerRelay>();
    relay->owner = this;
    relay->renderer = sr;
    relay->painter = painter;
    painters_.emplace_back(painter);
}

// Editor mode: a region painted on a picture of its own, shaped by its packaged mask.
void ColoringMultipleSprites::addRegionComponents(Object& region, Picture&& mask, int index,
                                                  SpriteRenderer& page) {
    // Components added here are recorded so that clearRegions can remove them from children that
    // stay; a renderer or collider found on the child is not recorded and survives.
    const bool editor = TextureSplitMode == SplitMode::Editor;
    SpriteRenderer* sr = region.getComponent<SpriteRenderer>();
    if (!sr) {
        sr = region.addComponent<SpriteRenderer>();
        if (editor) editorComponents_.emplace_back(sr);
    }
    auto* painter = region.addComponent<Painter>();
    if (editor) editorComponents_.emplace_back(painter);
    const float mw = static_cast<float>(mask.width()), mh = static_cast<float>(mask.height());
    // The mask picture becomes the texture the region shows; the painter's layer starts as a copy of it and
    // is clipped by its alpha.
    painter->initialise(Texture::create(std::move(mask), region.name()),
                        paddings_[static_cast<size_t>(index)]);
    // The pivot sits on the mask's centre pixel (whole pixels), so on pages of odd size too every layer
    // pixel lies exactly on its page pixel.
    const Vec2 pivotPixels{std::floor(mw / 2.f), std::floor(mh / 2.f)};
    sr->sprite = Sprite::create(painter->displayTexture(), Rect{0, 0, mw, mh},
                                {pivotPixels.x / mw, pivotPixels.y / mh}, pagePpu_, region.name());
    sr->sortingLayerName = page.sortingLayerName;
    sr->sortingOrder = page.sortingOrder + index + 1;
    painter->setInputEnabled(false);
    // Pointer events find the region by its outline.
    auto* collider = region.getComponent<PolygonCollider2D>();
    if (!collider) {
        collider = region.addComponent<PolygonCollider2D>();
        if (editor) editorComponents_.emplace_back(collider);
    }
    // Traced from the painter's own mask bytes: the same outline as the sprite's alpha, without per-pixel
    // reads.
    const Picture clip = painter->layer().maskReadBack();
    // The same pivot and pixels per unit as the sprite's, so the outline lies over the drawn
    // region.
    collider->setPathsFromAlpha(clip.data(), clip.width(), clip.height(), clip.width(), pagePpu_,
                                pivotPixels);
    auto* relay = region.addComponent<RegionPointerRelay>();
    if (editor) editorComponents_.emplace_back(relay);
    relay->owner = this;
    relay->renderer = sr;
    relay->painter = painter;
    painters_.emplace_back(painter);
}

// Puts the line picture above the regions. It has to run after the region loop because its sorting
// order is taken from regionCount().
void ColoringMultipleSprites::buildLineLayer(SpriteRenderer& page) {
    Object* border = nullptr;
    if (TextureSplitMode == SplitMode::Runtime) {
        border = Object::create("Border", &transform());
        // Marks the object as made here; in Editor mode the last child is used instead and
        // clearRegions leaves it in place.
        ownsBorderObject_ = true;
    } else if (transform().childCount() > 0) {
        border = &transform().child(transform().childCount() - 1)->object();
    }
    log::info("Border Created??????????");
    if (!border) return;
    BorderObject = border;
    auto* sr = border->getOrAddComponent<SpriteRenderer>();
    if (BorderTexture) {
        sr->sprite = Sprite::create(BorderTexture.asset,
                                    Rect{0, 0, static_cast<float>(BorderTexture->width()),
                                         static_cast<float>(BorderTexture->height())},
                                    {0.5f, 0.5f}, 100.f, "Border");
    } else {
        log::warning(format("ColoringMultipleSprites: {0} has no line picture", object().path()));
    }
    // Above every region whatever the page's own order.
    sr->sortingOrder = page.sortingOrder + regionCount() + 1;
    sr->sortingLayerName = page.sortingLayerName;
    log::info("LAYER NAME " + sr->sortingLayerName);
}

// ---------------------------------------------------------------- registration

[[maybe_unused]] static const bool kSplitModeRegistered =
    registerEnum<SplitMode>({{"Runtime", 0}, {"Editor", 1}});

// Members are registered by string, so renaming one in the code does not rename its entry. The op
// entries make methods callable by name.
ENGINE_COMPONENT(ColoringMultipleSprites, "OrvoBase.Core.GameTemplates.Coloring.ColoringMultipleSprites") {
    t.field("screenshotExclusionObjects", &ColoringMultipleSprites::screenshotExclusionObjects);
    t.field("TextureSplitMode", &ColoringMultipleSprites::TextureSplitMode);
    t.field("UniqueId", &ColoringMultipleSprites::UniqueId);
    t.field("InitializeOnStart", &ColoringMultipleSprites::InitializeOnStart);
    t.field("UseFixedPoints", &ColoringMultipleSprites::UseFixedPoints);
    t.field("Points", &ColoringMultipleSprites::Points);
    t.field("BorderTexture", &ColoringMultipleSprites::BorderTexture);
    t.field("BorderObject", &ColoringMultipleSprites::BorderObject);
    t.field("categoryFolderName", &ColoringMultipleSprites::categoryFolderName);
    t.field("fileName", &ColoringMultipleSprites::fileName);
    t.field("_isBucketColoring", &ColoringMultipleSprites::_isBucketColoring);
    t.field("UseSpeed", &ColoringMultipleSprites::UseSpeed);
    t.field("FillSpeed", &ColoringMultipleSprites::FillSpeed);
    t.field("FillDuration", &ColoringMultipleSprites::FillDuration);
    t.field("CurrentBrushData", &ColoringMultipleSprites::CurrentBrushData);
    t.field("OnPointerDown", &ColoringMultipleSprites::OnPointerDown);
    t.field("OnPointerUp", &ColoringMultipleSprites::OnPointerUp);
    t.field("OnLoadingComplete", &ColoringMultipleSprites::OnLoadingComplete);
    t.field("BgPart", &ColoringMultipleSprites::BgPart);
    t.field("_isSprayMode", &ColoringMultipleSprites::_isSprayMode);
    t.field("sprayInterval", &ColoringMultipleSprites::sprayInterval);
    t.field("pressureBuildUpSpeed", &ColoringMultipleSprites::pressureBuildUpSpeed);
    t.field("initialPressure", &ColoringMultipleSprites::initialPressure);
    t.field("minPressureSizeMult", &ColoringMultipleSprites::minPressureSizeMult);
    t.field("maxPressureSizeMult", &ColoringMultipleSprites::maxPressureSizeMult);
    t.field("velocitySensitivity", &ColoringMultipleSprites::velocitySensitivity);
    t.field("minOpacity", &ColoringMultipleSprites::minOpacity);
    t.field("maxOpacity", &ColoringMultipleSprites::maxOpacity);
    t.op("Initialize", &ColoringMultipleSprites::Initialize);
    t.op("DisableEnableColoring", &ColoringMultipleSprites::DisableEnableColoring);
    t.op("SetIsBucketColoring", &ColoringMultipleSprites::SetIsBucketColoring);
    t.op("SetSprayMode", &ColoringMultipleSprites::SetSprayMode);
    t.op("SaveTexture", &ColoringMultipleSprites::SaveTexture);
    t.op("StopSpray", &ColoringMultipleSprites::StopSpray);
}

}  // namespace OrvoBase::Core::GameTemplates::Coloring
