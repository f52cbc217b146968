/*
 * Draws a line through a list of points by itself, with a tween for the motion and a routine for
 * the paint. start() turns the points into screen points and works out the time per segment, so
 * PlayAnimation must come after it. Each DrawLineRoutine call starts one tween and one stamping
 * routine, which meet in _drawPos, and the tween's end calls DrawLineRoutine for the next point.
 * Since _drawPos is shared, only one run should be going at a time.
 */
#include "foundation/effects/BGAnimation.hpp"

#include "engine/anim/Tweens.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/paint/PaintController.hpp"
#include "engine/paint/Painter.hpp"
#include "engine/render/Camera.hpp"

void BGAnimation::start() {
    engine::PaintController::instance().setInputEnabled(false);
    _worldOffset = transform().position();
    // Without a main camera the points stay as they are.
    if (engine::Camera* cam = engine::Camera::main())
        for (engine::Vec3& p : _drawPositions) p = cam->worldToScreenPoint(p + _worldOffset);
    // Divides by the number of points, not segments: 4 points and 1 s give 0.25 s each, and the 3
    // segments take 0.75 s in all. An empty list gets 0 instead of a division by zero.
    _timeTakenPerLine = _drawPositions.empty() ? 0.f : _timeTaken / static_cast<float>(_drawPositions.size());
}

void BGAnimation::PlayAnimation() {
    engine::PaintController::instance().setInputEnabled(false);
    InitBrush();
    DrawLineRoutine(1);
}

void BGAnimation::InitBrush() {
    // Painters that are gone or use another tool keep their settings. Sharing is switched off
    // before the size and mode are set on the individual layer.
    for (auto& ref : _paintManagers) {
        engine::Painter* p = ref.get();
        if (!p || p->layer().tool() != engine::PaintTool::Brush) continue;
        engine::PaintController::instance().setSharedSettings(false);
        p->layer().setBrushSize(_brushSize);
        p->layer().setMode(engine::PaintMode::Additive);
    }
}

// The index names the end point of the segment, so a run starts at 1. With no point or a single
// one the first call already reports completion and paints nothing.
void BGAnimation::DrawLineRoutine(int index) {
    if (index >= static_cast<int>(_drawPositions.size())) {
        OnAnimationComplete.invoke();
        return;
    }
    const engine::Vec3 a = _drawPositions[static_cast<size_t>(index - 1)];
    const engine::Vec3 b = _drawPositions[static_cast<size_t>(index)];
    _drawPos = {a.x, a.y};
    // The tween's callbacks may run after this component is gone, so they go through a checked
    // reference instead of a bare this.
    engine::Ref<BGAnimation> self(this);
    engine::TweenHandle segment =
        engine::tween::toVec2([self] { return self ? self->_drawPos : engine::Vec2(0, 0); },
                              [self](const engine::Vec2& v) {
                                  if (self) self->_drawPos = v;
                              },
                              {b.x, b.y}, _timeTakenPerLine)
            .setTarget(engine::AnyRef(this))
            .onComplete([self, index] {
                if (self) self->DrawLineRoutine(index + 1);
            });
    startRoutine(stampEachFrame(segment));
}

engine::Routine BGAnimation::stampEachFrame(engine::TweenHandle segment) {
    // Tested before the wait, so a segment that finishes during a frame still gets its stamp at
    // the end of that frame. If the next segment has begun by then, _drawPos holds its start,
    // which is the same point.
    while (!segment.isDone()) {
        co_await engine::waitEndOfFrame();
        for (auto& ref : _paintManagers) {
            engine::Painter* p = ref.get();
            if (!p) continue;
            // The painter's input is on only for the length of this stamp.
            p->setInputEnabled(true);
            // No layer position for this screen point means no stamp from this painter; the others
            // still get theirs. Press and release happen within one pass, so no stroke stays open
            // between frames.
            if (auto at = p->screenToLayer(_drawPos)) {
                p->layer().down(*at);
                p->layer().held(*at);
                p->layer().render();
                p->layer().up();
            }
            p->setInputEnabled(false);
        }
        stamped(_drawPos);
    }
}

ENGINE_COMPONENT(BGAnimation, "BGAnimation") {
    t.field("_drawPositions", &BGAnimation::_drawPositions);
    t.field("_timeTaken", &BGAnimation::_timeTaken);
    t.field("_paintManagers", &BGAnimation::_paintManagers);
    t.field("_brushSize", &BGAnimation::_brushSize);
    t.field("OnAnimationComplete", &BGAnimation::OnAnimationComplete);
    t.op("PlayAnimation", &BGAnimation::PlayAnimation);
    t.op("InitBrush", &BGAnimation::InitBrush);
}
