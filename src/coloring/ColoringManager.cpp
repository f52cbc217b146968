/*
 * Finds the page's fillable regions once and turns pointer events into strokes or bucket fills
 * that end up in one current picture. awake makes the current, original and mask textures; start
 * needs them, finds the regions in the original and puts a painter on the first child. A pointer
 * event becomes a page pixel, CreateNewMask selects the region there, and the board painter or a
 * BucketColor routine paints inside it. Both paths finish in SaveColorToTexture, which copies the
 * masked pixels into the current picture and restarts the board painter from it.
 */
#include "coloring/ColoringManager.hpp"

#include <algorithm>
#include <cmath>

#include "coloring/ColoringMultipleSprites.hpp"
#include "coloring/ImageProcessor.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/paint/PaintController.hpp"
#include "engine/paint/Painter.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteRenderer.hpp"

namespace OrvoBase::Core::GameTemplates::Coloring {

using namespace engine;

namespace {
constexpr float kStartSize = 0.0141844f;

std::shared_ptr<Sprite> fullSprite(const std::shared_ptr<Texture>& t, float ppu, const std::string& name) {
    return Sprite::create(t, Rect{0, 0, static_cast<float>(t->width()), static_cast<float>(t->height())},
                          {0.5f, 0.5f}, ppu, name);
}
}  // namespace

void ColoringManager::SetIsBucketColoring(bool on) {
    _isBucketColoring = on;
    PaintController::instance().setInputEnabled(!on);
}

// Crops the sprite's rectangle out of its texture, so pixel (0, 0) is the corner of the page even
// when the texture holds more than the page. Without a sprite it returns with _currentTexture
// still null, which start checks before doing anything.
void ColoringManager::awake() {
    auto* sr = object().getComponent<SpriteRenderer>();
    _spriteRenderer = sr;
    if (!sr || !sr->sprite || !sr->sprite->texture()) {
        log::error(format("ColoringManager: {0} has no page sprite", object().path()));
        return;
    }
    const Rect rc = sr->sprite->rect();
    ppu_ = sr->sprite->pixelsPerUnit();
    Picture page = sr->sprite->texture()
                       ->picture()
                       .subPicture({static_cast<int>(rc.x), static_cast<int>(rc.y),
                                    static_cast<int>(rc.width), static_cast<int>(rc.height)})
                       .converted(PixelFormat::RGBA8);
    _width = page.width();
    _height = page.height();
    // The current texture takes a copy and the original then takes the page itself, so the move
    // has to come last.
    _currentTexture = Texture::create(page, "ColoringManager current");
    _originalTexture = Texture::create(std::move(page), "ColoringManager original");
    _maskTexture = Texture::create(_width, _height, PixelFormat::RGBA8, "ColoringManager mask");
}

void ColoringManager::start() {
    if (!_currentTexture) return;
    if (transform().childCount() == 0) {
        log::error(format("ColoringManager: {0} has no paint board child", object().path()));
        return;
    }
    Object& board = transform().child(0)->object();
    _paintBoardSpriteRenderer = board.getOrAddComponent<SpriteRenderer>();
    _painter = board.getOrAddComponent<Painter>();
    if (!_isBucketColoring) PaintController::instance().setInputEnabled(true);
    showCurrentOnPage();
    _originalTexture->setFilterMode(FilterMode::Point);

    std::vector<std::vector<int>> regions;
    if (UseFixedPoints) {
        ImageProcessor ip(_originalTexture->picture());
        for (Vec2 p : Points) {
            Vec2i px = WorldPositionToTexturePosition(p);
            regions.push_back(ip.FindContinuousPixels(px.x, px.y));
        }
    } else {
        ImageProcessor ip(_originalTexture->picture(), regions);
    }
    for (size_t i = 0; i < regions.size(); ++i) {
        MaskData m;
        m.MaskIndex = static_cast<int>(i);
        // The box starts inside out so that the first pixel sets both corners. Pixel numbers run
        // row by row: with a width of 100, number 250 is x 50, y 2.
        m.BottomLeft = {INT32_MAX, INT32_MAX};
        m.TopRight = {INT32_MIN, INT32_MIN};
        for (int n : regions[i]) {
            const int x = n % _width, y = n / _width;
            m.BottomLeft = {std::min(m.BottomLeft.x, x), std::min(m.BottomLeft.y, y)};
            m.TopRight = {std::max(m.TopRight.x, x), std::max(m.TopRight.y, y)};
        }
        // An empty region keeps its place, so MaskIndex still equals the position in the list; its
        // empty pixel set means no touch can select it.
        if (regions[i].empty()) m.BottomLeft = m.TopRight = {0, 0};
        m.WhitePixelsList = regions[i];
        m.WhitePixelsHashSet.insert(regions[i].begin(), regions[i].end());
        _maskDataList.push_back(std::move(m));
    }
    reinitialiseBoard();
}

void ColoringManager::showCurrentOnPage() {
    auto sprite = fullSprite(_currentTexture, ppu_, "current");
    if (_spriteRenderer) _spriteRenderer->sprite = sprite;
    if (_paintBoardSpriteRenderer) _paintBoardSpriteRenderer->sprite = sprite;
}

void ColoringManager::reinitialiseBoard() {
    if (!_painter) return;
    _painter->initialise(_currentTexture->picture(), &_maskTexture->picture());
}

Vec2i ColoringManager::WorldPositionToTexturePosition(Vec2 world) const {
    if (!_spriteRenderer) return {0, 0};
    return ColoringMultipleSprites::WorldToTexture(world, *_spriteRenderer);
}

// Finds the region under a pixel and writes it as opaque white into the shared mask. selected is
// true only when the mask was rewritten. Both flags are false when the pixel lies in the region
// already selected. outOfBounds also covers pixels on the page that belong to no region; the mask
// and _currentMaskData then stay as they were.
ColoringManager::MaskResult ColoringManager::CreateNewMask(int x, int y) {
    const bool inside = x >= 0 && y >= 0 && x < _width && y < _height;
    // Only meaningful when inside is true: with a width of 100, (-1, 1) gives 99, which is really
    // pixel (99, 0).
    const int n = x + y * _width;
    if (inside && !_currentMaskData.empty() && _currentMaskData.WhitePixelsHashSet.count(n))
        return {false, false};
    const MaskData* found = nullptr;
    if (inside)
        for (const MaskData& m : _maskDataList)
            if (x >= m.BottomLeft.x && x <= m.TopRight.x && y >= m.BottomLeft.y && y <= m.TopRight.y &&
                m.WhitePixelsHashSet.count(n)) {
                found = &m;
                break;
            }
    if (!found) {
        log::info("No white pixels found");
        return {false, true};
    }
    _currentMaskData = *found;
    Picture& mask = _maskTexture->pixels();
    mask.fill({0, 0, 0, 0});
    for (int p : found->WhitePixelsList) mask.setPixel(p % _width, p / _width, {255, 255, 255, 255});
    _maskTexture->markAllDirty();
    return {true, false};
}

void ColoringManager::OnPointerDown(const ColoringPointer& e) {
    ColoringPointerState::pressed(e.position);
    Vec3 world{e.position.x, e.position.y, 0};
    // The depth passed is the camera's distance to the plane z = 0, for example 10 for a camera at
    // z = -10. Without a main camera the screen position serves as the world position.
    if (Camera* cam = Camera::main())
        world = cam->screenToWorldPoint({e.position.x, e.position.y, -cam->transform().position().z});
    const Vec2i p = WorldPositionToTexturePosition({world.x, world.y});
    if (_isBucketColoring) {
        startRoutine(BucketColor(p));
    } else if (_painter) {
        if (CreateNewMask(p.x, p.y).selected) {
            _painter->layer().setMask(_maskTexture->picture());
            reinitialiseBoard();
        }
        const BrushData copy = CurrentBrushData;
        InitBrush(copy, _painter.get());
        _painter->touchDown(e.position, e.pointerId);
    }
    OnPointerDownEvent.invoke();
}

void ColoringManager::OnDrag(const ColoringPointer& e) {
    ColoringPointerState::moved(e.position);
    if (_painter && !_isBucketColoring) _painter->touchMove(e.position, e.pointerId);
}

// Listeners run before the stroke is stored, so currentTexture() does not yet hold it for them.
// finishPainting comes before the save because the save reads the layer's picture.
void ColoringManager::OnPointerUp(const ColoringPointer& e) {
    ColoringPointerState::released(e.position);
    OnPointerUpEvent.invoke();
    if (_isBucketColoring || !_painter) return;
    _painter->touchUp(e.pointerId);
    _painter->layer().finishPainting();
    SaveColorToTexture(*_painter, _maskTexture->picture());
}

// Copies the painter's pixels into the current picture wherever the first mask channel exceeds 50.
// The mask is a parameter because several bucket fills can run at once: each brings the mask of
// its own region and leaves the others' pixels alone. A result of another size is dropped whole.
void ColoringManager::SaveColorToTexture(Painter& painter, const Picture& mask) {
    Picture& current = _currentTexture->pixels();
    const Picture& result = painter.layer().picture();
    if (result.width() != _width || result.height() != _height) return;
    const size_t n = current.pixelCount();
    const uint8_t* m = mask.data();
    const uint8_t* r = result.data();
    uint8_t* c = current.data();
    const int step = mask.channels();
    for (size_t i = 0; i < n; ++i)
        if (m[i * static_cast<size_t>(step)] > 50) std::copy(r + i * 4, r + i * 4 + 4, c + i * 4);
    _currentTexture->markAllDirty();
    showCurrentOnPage();
    reinitialiseBoard();
}

// Takes the larger of width and height, each enlarged by the tap's distance from the box centre. A
// box from (10, 20) to (110, 80) tapped at (40, 50) gives 100 + 20 against 60 + 0; at 100 pixels
// per unit that is 1.2 * 1.414, about 1.697, and a limit of about 2.197.
void ColoringManager::FillTarget(const MaskData& region, Vec2i p, float ppu, float& target, float& limit) {
    const int left = region.BottomLeft.x, right = region.TopRight.x;
    const int bottom = region.BottomLeft.y, top = region.TopRight.y;
    const int bw = std::abs(right - left), bh = std::abs(top - bottom);
    const int dx = std::abs(p.x - (left + bw / 2)), dy = std::abs(p.y - (bottom + bh / 2));
    target = static_cast<float>(std::max(bw + dx, bh + dy)) / ppu * 1.414f;
    limit = target + 0.5f;
}

Routine ColoringManager::BucketColor(Vec2i p) {
    const MaskResult r = CreateNewMask(p.x, p.y);
    // A tap in the region already selected returns neither flag and still fills; only a tap
    // outside the regions ends here.
    if (r.outOfBounds) co_return;
    const int m = _currentMaskData.MaskIndex;
    // One fill per region at a time: a second tap on a region still filling is ignored, as is one
    // over the limit.
    if (std::find(_activeBucketFillIndices.begin(), _activeBucketFillIndices.end(), m) !=
        _activeBucketFillIndices.end())
        co_return;
    if (static_cast<int>(_activeBucketFillIndices.size()) >= MaxConcurrentFillLimit) co_return;
    _activeBucketFillIndices.push_back(m);
    // Both copies are needed because the routine spans frames: another tap rewrites
    // _currentMaskData and the shared mask while this fill is still growing.
    const MaskData region = _currentMaskData;
    const Picture maskCopy = _maskTexture->picture();

    Object* copy = Object::create("PaintBoard Copy", &transform());
    Ref<Object> copyRef(copy);
    auto* sr = copy->addComponent<SpriteRenderer>();
    if (_paintBoardSpriteRenderer) {
        sr->sprite = _paintBoardSpriteRenderer->sprite;
        sr->sortingLayerName = _paintBoardSpriteRenderer->sortingLayerName;
        sr->sortingOrder = _paintBoardSpriteRenderer->sortingOrder + 1;
    }
    auto* painter = copy->addComponent<Painter>();
    painter->initialise(_currentTexture->picture(), &maskCopy);
    Ref<Painter> painterRef(painter);
    const BrushData brush = CurrentBrushData;
    InitBrush(brush, painter);

    float target = 0, limit = 0;
    FillTarget(region, p, ppu_, target, limit);
    float duration = FillDuration;
    // By speed, a limit of 2.2 at FillSpeed 1.1 gives 2 seconds. The size grows by target per
    // duration but runs on to limit, so a timed fill lasts somewhat longer than duration.
    if (UseSpeed) duration = FillSpeed != 0.f ? limit / FillSpeed : 0.f;
    if (UseSpeed) FillDuration = duration;
    // A duration of zero or less (or no speed) fills to the limit at once.
    const bool instant = !(duration > 0.f) || !std::isfinite(duration);
    float s = instant ? limit : kStartSize;
    bool first = true;
    while (painterRef && (first || s < limit)) {
        if (!instant) s = std::min(limit, s + target * Time::deltaTime() / duration);
        first = false;
        PaintLayer& layer = painterRef->layer();
        layer.setBrushSize(s);
        layer.stampAt(p.x, p.y, 1.f);
        layer.finishPainting();
        // The gradient stamp goes on top of the plain one and is capped at GradientSize. Texture,
        // colour and size are then put back, or the next round's plain stamp would use the
        // gradient's.
        if (brush.UseGradient && !brush.UsePattern) {
            const auto stamp = layer.brush().texture;
            layer.setBrushSize(std::min(s, brush.GradientSize));
            layer.setStampTexture(pictureOf(brush.GradientBrushTexture.asset));
            layer.setBrushColor(brush.GradientColor);
            layer.stampAt(p.x, p.y, 1.f);
            layer.finishPainting();
            layer.setStampTexture(stamp);
            layer.setBrushColor(brush.BrushColor);
            layer.setBrushSize(s);
        }
        if (s >= limit) break;
        co_await nextFrame();
    }
    // If the copy is gone nothing is stored, yet the event fires and the region's index is
    // released, so it can be filled again.
    if (painterRef) SaveColorToTexture(*painterRef, maskCopy);
    OnBucketFillComplete.invoke();
    if (copyRef) destroy(copyRef.get());
    std::erase(_activeBucketFillIndices, m);
}

ENGINE_COMPONENT(ColoringManager, "OrvoBase.Core.GameTemplates.Coloring.ColoringManager") {
    t.field("UseFixedPoints", &ColoringManager::UseFixedPoints);
    t.field("Points", &ColoringManager::Points);
    t.field("_isBucketColoring", &ColoringManager::_isBucketColoring);
    t.field("UseSpeed", &ColoringManager::UseSpeed);
    t.field("FillSpeed", &ColoringManager::FillSpeed);
    t.field("FillDuration", &ColoringManager::FillDuration);
    t.field("MaxConcurrentFillLimit", &ColoringManager::MaxConcurrentFillLimit);
    t.field("CurrentBrushData", &ColoringManager::CurrentBrushData);
    t.field("OnPointerDownEvent", &ColoringManager::OnPointerDownEvent);
    t.field("OnPointerUpEvent", &ColoringManager::OnPointerUpEvent);
    t.field("OnBucketFillComplete", &ColoringManager::OnBucketFillComplete);
    t.op("SetIsBucketColoring", &ColoringManager::SetIsBucketColoring);
}

}  // namespace OrvoBase::Core::GameTemplates::Coloring
