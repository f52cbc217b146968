#include "coloring/ColoringMultipleSprites.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "coloring/RegionMask.hpp"
#include "coloring/RegionPointerRelay.hpp"
#include "engine/assets/Catalog.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/ProjectSettings.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/paint/PaintController.hpp"
#include "engine/paint/Painter.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteRenderer.hpp"

namespace OrvoBase::Core::GameTemplates::Coloring {

using namespace engine;

namespace {
double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// ---------------------------------------------------------------- life cycle

void ColoringMultipleSprites::awake() {}

void ColoringMultipleSprites::start() {
    if (BgPart) {
        BgPart->setActive(false);
        destroy(BgPart.get());
        BgPart.reset();
    }
    _canInvokeBack = true;
    if (InitializeOnStart) Initialize();
}

void ColoringMultipleSprites::onDisable() {
    // Deactivation stops the routines: a set-up or save cut short must not block the next one.
    loading_ = false;
    saving_ = false;
    if (sprayPainting_) StopSpray();
}

void ColoringMultipleSprites::onDestroy() {
    clearRegions();
    page_.reset();
}

Painter* ColoringMultipleSprites::painter(int i) const {
    return i >= 0 && i < regionCount() ? painters_[static_cast<size_t>(i)].get() : nullptr;
}

Object* ColoringMultipleSprites::regionObject(int i) const {
    return i >= 0 && i < static_cast<int>(regions_.size()) ? regions_[static_cast<size_t>(i)].get() : nullptr;
}

const Picture* ColoringMultipleSprites::maskTexture(int i) const {
    Painter* p = painter(i);
    return p ? &p->layer().mask() : nullptr;
}

SpriteRenderer* ColoringMultipleSprites::pageRenderer() const {
    return object().getComponent<SpriteRenderer>();
}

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
    _paddings.clear();
    bucketFillQueue_.clear();
    if (derivedBorder_) BorderTexture.reset();
    derivedBorder_ = false;
    _filterTexture.reset();
}

// ---------------------------------------------------------------- mapping

Vec2i ColoringMultipleSprites::WorldToTexture(Vec2 world, const SpriteRenderer& renderer) {
    if (!renderer.sprite) return {0, 0};
    const Rect rc = renderer.sprite->rect();
    const int W = static_cast<int>(rc.width), H = static_cast<int>(rc.height);
    const float bw = renderer.bounds().size.x;
    const float scale = bw > 0.f ? static_cast<float>(W) / bw : renderer.sprite->pixelsPerUnit();
    const Vec3 rp = renderer.transform().position();
    // nearbyint rounds halves to even in the default rounding mode.
    const int x = static_cast<int>(std::nearbyint(scale * (world.x - rp.x))) + W / 2;
    const int y = static_cast<int>(std::nearbyint(scale * (world.y - rp.y))) + H / 2;
    return {x, y};
}

Vec2 ColoringMultipleSprites::TextureToLocal(Vec2i pixel, const SpriteRenderer& renderer) {
    if (!renderer.sprite) return {0, 0};
    const Rect rc = renderer.sprite->rect();
    const float ppu = renderer.sprite->pixelsPerUnit();
    return {(static_cast<float>(pixel.x) - rc.width * 0.5f) / ppu,
            (static_cast<float>(pixel.y) - rc.height * 0.5f) / ppu};
}

// ---------------------------------------------------------------- set-up

void ColoringMultipleSprites::Initialize() {
    if (loading_) return;
    startRoutine(InitializeRoutine());
}

double ColoringMultipleSprites::frameBudgetMs = ColoringMultipleSprites::kFrameBudgetMs;

[[maybe_unused]] static const bool kBudgetReset =
    (registerStaticReset(
         [] { ColoringMultipleSprites::frameBudgetMs = ColoringMultipleSprites::kFrameBudgetMs; }),
     true);

bool ColoringMultipleSprites::outOfTime() const {
    if (frameBudgetMs <= 0) return true;
    return Time::wallClockBudgets() && nowMs() - sliceStart_ > frameBudgetMs;
}

void ColoringMultipleSprites::beginSlice() { sliceStart_ = nowMs(); }

void ColoringMultipleSprites::endSlice() {
    longestSliceMs_ = std::max(longestSliceMs_, nowMs() - sliceStart_);
}

void ColoringMultipleSprites::DisableEnableColoring(bool on) {
    for (auto& p : painters_)
        if (p) p->setInputEnabled(on);
}

Routine ColoringMultipleSprites::InitializeRoutine() {
    if (loading_) co_return;
    clearRegions();
    loading_ = true;
    loaded_ = false;
    longestSliceMs_ = 0;
    beginSlice();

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
        if (whole.format() == PixelFormat::RGBA8 && r == whole.bounds())
            page_ = std::shared_ptr<const Picture>(tex, &whole);  // the page texture itself, no copy
        else
            page_ = std::make_shared<Picture>(whole.subPicture(r).converted(PixelFormat::RGBA8));
    }
    const int W = page_->width(), H = page_->height();
    log::info(format("ColoringMultipleSprites: setting up page {0}", pageName_));

    auto yieldIfDue = [this] { return outOfTime(); };

    // Regions.
    // The fillable map in row bands, so building it never takes a whole frame.
    std::vector<uint8_t> fillable(page_->pixelCount());
    for (int y = 0; y < H;) {
        const int y1 = std::min(H, y + 128);
        SplitTexture::fillableRows(*page_, y, y1, fillable.data());
        y = y1;
        if (y < H && outOfTime()) {
            endSlice();
            co_await nextFrame();
            beginSlice();
        }
    }
    SplitTexture split(std::move(fillable), W, H);
    std::vector<SplitRegion> regions;
    if (!UseFixedPoints) {
        while (!split.autoSplit(yieldIfDue)) {
            endSlice();
            co_await nextFrame();
            beginSlice();
        }
        regions = split.regions();
    } else {
        for (size_t k = 0; k < Points.size(); ++k) {
            if (!rendererRef) break;
            const Vec2i p = WorldToTexture(Points[k], *rendererRef);
            SplitRegion r;
            if (!split.split(p.x, p.y, r))
                log::error(format(
                    "ColoringMultipleSprites: seed point {0} at pixel ({1}, {2}) lies outside the page {3} "
                    "({4} x {5}); region {0} stays empty",
                    k, p.x, p.y, pageName_, W, H));
            regions.push_back(r);
            if (outOfTime()) {
                endSlice();
                co_await nextFrame();
                beginSlice();
            }
        }
    }

    // Saved colours.
    // The saved page's decode is one long call: it gets a frame of its own.
    if (frameBudgetMs > 0 && Time::wallClockBudgets() && nowMs() - sliceStart_ > 0.5) {
        endSlice();
        co_await nextFrame();
        beginSlice();
    }
    std::optional<Picture> saved = LoadTexture(W, H);
    if (outOfTime()) {
        endSlice();
        co_await nextFrame();
        beginSlice();
    }

    const int characterLayer = ProjectSettings::get().layerIndex("Character");
    for (size_t i = 0; i < regions.size(); ++i) {
        if (!rendererRef) break;
        Picture mask;
        Vec2i padding{0, 0}, centre{0, 0};
        if (TextureSplitMode == SplitMode::Runtime) {
            RegionMask m = createRegionMask(split, regions[i], saved ? &*saved : nullptr);
            mask = std::move(m.picture);
            padding = m.padding;
            centre = m.centre;
        } else {
            const std::string name = format("{0}/{1}_{2}", pageName_, pageName_, i);
            log::info(name + " PATH --------------");
            AssetHandle<Texture> handle = Catalog::get().loadResourceAsync<Texture>(name);
            endSlice();
            co_await handle;
            beginSlice();
            if (!rendererRef) break;
            if (auto t = handle.shared()) {
                mask = t->picture().converted(PixelFormat::RGBA8);
                editorResources_.push_back(name);
            } else {
                log::error(
                    format("ColoringMultipleSprites: packaged mask {0} is missing; region {1} stays empty",
                           name, i));
                mask = Picture(2 * kMaskMargin, 2 * kMaskMargin);
            }
        }

        Object* region = nullptr;
        if (TextureSplitMode == SplitMode::Runtime) {
            region = Object::create("Part_" + std::to_string(i), &transform());
            region->transform().setLocalPosition(Vec3(TextureToLocal(centre, *rendererRef), 0.f));
        } else if (static_cast<int>(i) < transform().childCount()) {
            region = &transform().child(static_cast<int>(i))->object();
        } else {
            log::error(format("ColoringMultipleSprites: {0} has no child {1} for its packaged region",
                              object().path(), i));
            region = Object::create("Part_" + std::to_string(i), &transform());
        }
        region->setLayer(characterLayer);

        if (TextureSplitMode == SplitMode::Editor) {
            const Vec3 wp = region->transform().position();
            const Vec2i p = WorldToTexture({wp.x, wp.y}, *rendererRef);
            const int mw = mask.width(), mh = mask.height();
            padding = {p.x - mw / 2, p.y - mh / 2};
            if (saved) {
                for (int my = 0; my < mh; ++my) {
                    uint8_t* m = mask.row(my);
                    for (int mx = 0; mx < mw; ++mx, m += 4) {
                        if (m[3] < 254) continue;
                        const Color32 s = saved->pixel(padding.x + mx, padding.y + my);
                        // The region's shape comes from the mask; only fully opaque saved colours apply.
                        if (s.a == 255) m[0] = s.r, m[1] = s.g, m[2] = s.b;
                    }
                }
            }
        }
        _paddings.push_back(padding);
        regions_.emplace_back(region);
        addRegionComponents(*region, std::move(mask), static_cast<int>(i), *rendererRef);
        if (outOfTime()) {
            endSlice();
            co_await nextFrame();
            beginSlice();
        }
    }
    if (!rendererRef) {
        log::error(format("ColoringMultipleSprites: the page renderer of {0} went away during set-up",
                          object().path()));
        loading_ = false;
        co_return;
    }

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

    if (!BorderTexture && TextureSplitMode == SplitMode::Runtime) {
        // The line filter in row bands, like the fillable map.
        _filterTexture = std::make_unique<FilterTexture>(*page_);
        for (int y = 0; y < H;) {
            if (outOfTime()) {
                endSlice();
                co_await nextFrame();
                beginSlice();
                if (!rendererRef) {
                    loading_ = false;
                    co_return;
                }
            }
            const int y1 = std::min(H, y + 128);
            _filterTexture->filterRows(Color32{0, 0, 0, 255}, 100, y, y1);
            y = y1;
        }
        BorderTexture = AssetRef<Texture>(
            Texture::create(std::move(*_filterTexture->GetTexture()), pageName_ + " lines"));
        _filterTexture->Dispose();
        derivedBorder_ = true;
    }
    if (outOfTime()) {
        endSlice();
        co_await nextFrame();
        beginSlice();
        if (!rendererRef) {
            loading_ = false;
            co_return;
        }
    }
    buildLineLayer(*rendererRef);

    endSlice();
    loading_ = false;
    loaded_ = true;
    log::info(format("ColoringMultipleSprites: page {0} ready with {1} regions", pageName_, regionCount()));
    OnLoadingComplete.invoke();
}

void ColoringMultipleSprites::addRegionComponents(Object& region, Picture&& mask, int index,
                                                  SpriteRenderer& page) {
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
                        _paddings[static_cast<size_t>(index)]);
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
    const Picture& clip = painter->layer().mask();
    collider->setPathsFromAlpha(clip.data(), clip.width(), clip.height(), clip.width(), pagePpu_,
                                pivotPixels);
    auto* relay = region.addComponent<RegionPointerRelay>();
    if (editor) editorComponents_.emplace_back(relay);
    relay->owner = this;
    relay->renderer = sr;
    relay->painter = painter;
    painters_.emplace_back(painter);
}

void ColoringMultipleSprites::buildLineLayer(SpriteRenderer& page) {
    Object* border = nullptr;
    if (TextureSplitMode == SplitMode::Runtime) {
        border = Object::create("Border", &transform());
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
