/*
 * Draws the path between dots with two line renderers. AddCompletedPosition extends the finished
 * line and, from the second dot on, decorates the new segment; update stretches the other line
 * from the last dot to the pen in each frame. completedPositions links the two, as its last
 * element is where the moving line starts. The shine positions are computed by static helpers that
 * touch no pen state.
 */
#include "gamekit/kit/CTDPen.hpp"

#include <cmath>

#include "engine/anim/Tweens.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/TextFormat.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/scene/Instantiate.hpp"
#include "gamekit/kit/HoverActions.hpp"

using namespace engine;

void CTDPen::OnCreated() {
    Draggable::OnCreated();
    // Two points are enough: the last dot reached and the pen.
    if (LineRenderer* l = currentLineRenderer.get()) l->setPositionCount(2);
    hoverAction = object().getComponent<TimerHoverAction>();
}

void CTDPen::update() {
    // There is nothing to stretch from before the first dot.
    if (completedPositions.empty()) return;
    if (LineRenderer* l = currentLineRenderer.get()) {
        if (l->positionCount() < 2) l->setPositionCount(2);
        l->setPosition(0, completedPositions.back());
        l->setPosition(1, transform().position());
    }
}

void CTDPen::RendererInit(float initialDelay) {
    for (LineRenderer* l : {completedLineRenderer.get(), currentLineRenderer.get()}) {
        if (!l) continue;
        // The configured colours must be read before the next line makes the renderer transparent,
        // as they are the end values of the fades.
        const Color start = l->startColor, end = l->endColor;
        l->startColor = l->endColor = Color{0, 0, 0, 0};
        // The tween callbacks outlive this method, so they hold a reference they can test and do
        // nothing once the line is destroyed.
        Ref<LineRenderer> line(l);
        auto& a = tween::toColor([line] { return line ? line->startColor : Color{}; },
                                 [line](const Color& c) {
                                     if (line) line->startColor = c;
                                 },
                                 start, 0.6f);
        a.setDelay(initialDelay).setTarget(AnyRef(l));
        auto& b = tween::toColor([line] { return line ? line->endColor : Color{}; },
                                 [line](const Color& c) {
                                     if (line) line->endColor = c;
                                 },
                                 end, 0.6f);
        b.setDelay(initialDelay).setTarget(AnyRef(l));
    }
}

void CTDPen::AddCompletedPosition(Vec3 position) {
    completedPositions.push_back(position);
    if (LineRenderer* l = completedLineRenderer.get()) {
        l->setPositionCount(static_cast<int>(completedPositions.size()));
        // The count was just raised to include the new dot, so the last index is its slot.
        l->setPosition(l->positionCount() - 1, position);
    }
    if (completedPositions.size() >= 2)
        AddShineBetweenPositions(position, completedPositions[completedPositions.size() - 2]);
}

void CTDPen::DecreaseDistanceBetweenVectorsByPercentage(Vec3& pos1, Vec3& pos2, float percentage) {
    const Vec3 delta = pos1 - pos2;
    const float d = length(delta);
    // Points that nearly coincide have no usable direction; a zero vector leaves them in place and
    // avoids dividing by zero.
    const Vec3 u = d <= 0.00001f ? Vec3{0, 0, 0} : delta / d;
    // The percentage is a fraction. With pos1 at 10, pos2 at 0 and 0.7, the step is 7 and the
    // points end at 3 and 7, having passed each other.
    const Vec3 step = u * (d * percentage);
    pos1 -= step;
    pos2 += step;
}

std::vector<Vec3> CTDPen::ShinePoints(Vec3 pos1, Vec3 pos2) {
    // Moving both ends by 0.7 leaves the middle 40 percent of the segment, so the limits below
    // apply to that part: no shine for segments under 1.25, a single one up to 10.
    DecreaseDistanceBetweenVectorsByPercentage(pos1, pos2, 0.7f);
    const Vec3 b = pos2;
    const Vec3 d = pos1 - b;
    const float l = length(d);
    std::vector<Vec3> out;
    if (l < 0.5f) return out;
    if (l <= 4.f) {
        out.push_back(b + d * Random::value());
        return out;
    }
    // A segment from 0 to 20 leaves a stretch of 8 between 14 and 6, so n is 3 and the shines sit
    // at 14, about 11.3 and about 8.7. As l is above 4 here, n is at least 1 and the division is
    // valid.
    const int n = static_cast<int>(std::floor(l / 2.5f));
    for (int i = 0; i < n; ++i) out.push_back(b + d * (static_cast<float>(i) / static_cast<float>(n)));
    return out;
}

void CTDPen::AddShineBetweenPositions(Vec3 pos1, Vec3 pos2) {
    std::vector<Vec3> points = ShinePoints(pos1, pos2);
    // An empty list has nothing to pick from: no shine.
    if (points.empty() || _shineForLinerendererLst.empty()) return;
    Transform* parent = transform().parent();
    for (Vec3 p : points) {
        // Picked anew for each point, so one segment can mix templates.
        const int pick = Random::range(0, static_cast<int>(_shineForLinerendererLst.size()));
        const auto& t = _shineForLinerendererLst[static_cast<size_t>(pick)];
        if (t.reference.empty()) continue;
        Ref<Object> shine = instantiate(t.reference, p, Quat(1.f, 0.f, 0.f, 0.f));
        if (!shine) {
            log::error(format("CTDPen on \"{0}\": _shineForLinerendererLst[{1}] \"{2}\" could not be built",
                              object().path(), pick, t.reference));
            continue;
        }
        // The shine becomes a sibling of the pen, not a child, so it does not travel with the pen.
        shine->transform().setParent(parent, true);
    }
}

ENGINE_COMPONENT(CTDPen, "CTDPen") {
    t.base<Draggable>();
    t.field("completedLineRenderer", &CTDPen::completedLineRenderer);
    t.field("currentLineRenderer", &CTDPen::currentLineRenderer);
    t.field("completedPositions", &CTDPen::completedPositions);
    t.field("_shineForLinerendererLst", &CTDPen::_shineForLinerendererLst);
    t.field("hoverAction", &CTDPen::hoverAction);
    t.op("RendererInit", &CTDPen::RendererInit);
    // Scene data passes the dot reached; its world position is added.
    t.opFn("AddCompletedPosition", ArgKind::Object, [](CTDPen& p, const OpArg& a) {
        // A call without an object adds no dot.
        if (a.object) p.AddCompletedPosition(a.object->transform().position());
    });
}
