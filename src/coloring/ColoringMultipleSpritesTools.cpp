// The colouring tools of ColoringMultipleSprites: brush, pattern and glitter strokes, the bucket with its
// gradient pass, the spray, and the pointer handlers of the regions.
#include <algorithm>
#include <cmath>

#include "coloring/ColoringMultipleSprites.hpp"
#include "coloring/RegionPointerRelay.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Time.hpp"
#include "engine/paint/PaintController.hpp"
#include "engine/paint/Painter.hpp"
#include "engine/render/SpriteRenderer.hpp"

namespace OrvoBase::Core::GameTemplates::Coloring {

using namespace engine;

namespace {
float clamp01(float v) { return std::clamp(v, 0.f, 1.f); }
constexpr float kBucketSize = 100.f;
}  // namespace

// Turning bucket mode off hands input back to the paint controller.
void ColoringMultipleSprites::SetIsBucketColoring(bool on) {
    _isBucketColoring = on;
    // A bucket tap must not also paint a stroke.
    PaintController::instance().setInputEnabled(!on);
}

// Turning spray on clears bucket mode; turning it off ends a stroke in progress. Repeating the
// current value returns early and leaves a running stroke alone.
void ColoringMultipleSprites::SetSprayMode(bool on) {
    if (on == _isSprayMode) return;
    _isSprayMode = on;
    if (on)
        SetIsBucketColoring(false);
    else
        StopSpray();
}

void ColoringMultipleSprites::InitBrush(const BrushData& b, Painter* p) {
    applyBrush(b, p, _isBucketColoring);
}

// Routes a press to one tool. Spray is tested before the bucket, so it wins when both flags are
// set.
void ColoringMultipleSprites::OnRegionPointerDown(RegionPointerRelay& region, const ColoringPointer& e) {
    Painter* p = region.painter.get();
    if (!p) return;
    OnPointerDown.invoke(p);
    if (_isSprayMode) {
        PaintController& pc = PaintController::instance();
        if (!_isBucketColoring) pc.setSharedSettings(true);
        pc.setSharedColor(CurrentBrushData.BrushColor);
        pc.setSharedSize(CurrentBrushData.BrushSize);
        p->layer().setMode(PaintMode::Default);
        p->layer().setUsePattern(false);
        StartSpray(e, p);
    } else if (!_isBucketColoring) {
        p->setInputEnabled(true);
        const BrushData copy = CurrentBrushData;
        InitBrush(copy, p);
    } else {
        Object* o = &region.object();
        const bool queued = std::any_of(bucketFillQueue_.begin(), bucketFillQueue_.end(),
                                        [o](const Ref<Object>& r) { return r.get() == o; });
        if (queued) return;  // a second tap while its fill runs
        // Entered before the fill starts. BucketFill removes it by the painter's object, so region
        // and painter must sit on the same object.
        bucketFillQueue_.emplace_back(o);
        BucketFill(e.position, region.renderer.get(), p);
    }
}

// The bucket has nothing to close here, since its stroke is completed within the press.
void ColoringMultipleSprites::OnRegionPointerUp(RegionPointerRelay& region, const ColoringPointer&) {
    Painter* p = region.painter.get();
    if (!p) return;
    OnPointerUp.invoke(p);
    if (_isSprayMode) {
        StopSpray();
    } else if (!_isBucketColoring) {
        p->setInputEnabled(false);
        p->layer().finishPainting();
    }
}

// Plays a whole stroke at one point in a single call, with the painter's input enabled only for
// that time.
void ColoringMultipleSprites::stampBucket(Painter& p, Vec2 screen) {
    PaintLayer& layer = p.layer();
    p.setInputEnabled(true);
    layer.pointerDown(screen, 1);
    layer.pointerHeld(screen, 1, 1.f);
    layer.render();
    layer.pointerUp(screen, 1);
    p.setInputEnabled(false);
}

void ColoringMultipleSprites::BucketFill(Vec2 screen, SpriteRenderer* /*renderer*/, Painter* p) {
    if (!p) return;
    const BrushData b = CurrentBrushData;
    InitBrush(b, p);
    PaintLayer& layer = p->layer();
    UndoRecorder& rec = layer.recorder();
    rec.setEnabled(false);
    rec.setEnabled(true);
    layer.setBrushSize(kBucketSize);
    stampBucket(*p, screen);
    if (b.UseGradient && !b.UsePattern) {
        // Folded into the fill's undo step.
        rec.setEnabled(false);
        // A GradientSize of 140 is cut to 100, while 60 stays 60.
        layer.setBrushSize(std::min(kBucketSize, b.GradientSize));
        // Holding the shared pointer keeps the fill's stamp alive while the gradient texture
        // replaces it, so it can be put back.
        const std::shared_ptr<const Picture> stamp = layer.brush().texture;
        layer.setStampTexture(pictureOf(b.GradientBrushTexture.asset));
        layer.setBrushColor(b.GradientColor);
        stampBucket(*p, screen);
        layer.setStampTexture(stamp);
        layer.setBrushColor(b.BrushColor);
        layer.setBrushSize(kBucketSize);
        rec.setEnabled(true);
    }
    layer.finishPainting();
    Object* o = &p->object();
    // Entries whose object no longer exists are dropped as well.
    std::erase_if(bucketFillQueue_, [o](const Ref<Object>& r) { return !r || r.get() == o; });
}

// ---------------------------------------------------------------- spray

void ColoringMultipleSprites::StartSpray(const ColoringPointer& e, Painter* p) {
    if (!p) return;
    sprayPainter_ = p;
    sprayTimer_ = 0;
    sprayPainting_ = true;
    sprayPressure_ = initialPressure;
    sprayLastPos_ = e.position;
    p->layer().setMode(PaintMode::Default);
    p->setInputEnabled(true);
    p->layer().pointerDown(e.position, 0);
}

// Closes the stroke at the last recorded position. A repeated call does nothing, as the first one
// clears the state; if the painter is gone, only the state is cleared.
void ColoringMultipleSprites::StopSpray() {
    if (sprayPainting_ && sprayPainter_) {
        Painter* p = sprayPainter_.get();
        p->layer().pointerUp(sprayLastPos_, 0);
        p->setInputEnabled(false);
        p->layer().finishPainting();
    }
    sprayPainting_ = false;
    sprayPainter_.reset();
}

void ColoringMultipleSprites::UpdateSprayVelocity(Vec2 screen) {
    const float dt = Time::deltaTime();
    const float distance = glm::length(screen - sprayLastPos_);
    // Moves the smoothed speed towards the measured one. With dt 0.02 and 10 pixels travelled, the
    // measured speed is 500 and the factor 0.2, so 0 becomes 100. The floor on dt avoids a
    // division by zero.
    sprayVelocity_ += (distance / std::max(dt, 0.0001f) - sprayVelocity_) * clamp01(dt * 10.f);
}

void ColoringMultipleSprites::ApplySpray(Vec2 screen) {
    Painter* p = sprayPainter_.get();
    if (!p) return;
    const float dt = Time::deltaTime();
    const float step = dt * pressureBuildUpSpeed;
    // Approaches 1 from either side without passing it: with a step of 0.05, 0.98 becomes 1 and
    // 1.02 becomes 1.
    sprayPressure_ =
        sprayPressure_ < 1.f ? std::min(1.f, sprayPressure_ + step) : std::max(1.f, sprayPressure_ - step);
    // With multipliers 0.5 and 1.5, a pressure of 0.25 gives 0.75, so a brush of 40 sprays at 30.
    const float size =
        CurrentBrushData.BrushSize *
        (minPressureSizeMult + clamp01(sprayPressure_) * (maxPressureSizeMult - minPressureSizeMult));
    // Faster movement sprays fainter. At pressure 1 and velocity times sensitivity 3, t is 0.25,
    // which gives opacity 0.4 between limits 0.2 and 1.
    const float t = sprayPressure_ / (sprayVelocity_ * velocitySensitivity + 1.f);
    const float opacity = minOpacity + (maxOpacity - minOpacity) * clamp01(t);
    Color c = CurrentBrushData.BrushColor;
    c.a = opacity;
    PaintController& pc = PaintController::instance();
    if (pc.sharedSettings()) {
        pc.setSharedSize(size);
        pc.setSharedColor(c);
    }
    p->layer().setBrushSize(size);
    p->layer().setBrushColor(c);
    p->layer().pointerHeld(screen, 0, 1.f);
    p->layer().render();
    // Recorded after the stamp: UpdateSprayVelocity measures the next distance from here, and
    // StopSpray lifts the pointer here.
    sprayLastPos_ = screen;
}

void ColoringMultipleSprites::update() {
    if (!sprayPainting_) return;
    if (!sprayPainter_) {
        sprayPainting_ = false;
        return;
    }
    // Polling ends the stroke even when the release does not reach a region's pointer-up handler.
    if (!ColoringPointerState::held()) {
        StopSpray();
        return;
    }
    // At most one stamp per frame, and none before the interval has passed.
    sprayTimer_ += Time::deltaTime();
    // With an interval of 0.03 and frames of 0.02, a stamp falls on every second frame, because
    // the excess is discarded.
    if (sprayTimer_ < sprayInterval) return;
    sprayTimer_ = 0;
    const Vec2 pos = ColoringPointerState::position();
    UpdateSprayVelocity(pos);
    ApplySpray(pos);
}

}  // namespace OrvoBase::Core::GameTemplates::Coloring
