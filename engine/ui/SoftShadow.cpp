/*
 * Builds a blurred shadow by stacking many faint copies of a graphic's own triangles, and changes
 * its offset and blur as the pointer enters, presses, releases and leaves. The mesh is rewritten
 * in place, shadow copies first and the original last. The interactive component reaches the
 * shadow through two fields, offsetDistance and shadowSize. Its start saves the authored pair,
 * which the Normal state later puts back.
 */
#include "engine/ui/SoftShadow.hpp"

#include <cmath>

#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/ui/Graphic.hpp"

namespace engine {

void SoftShadow::modifyMesh(UiMesh& mesh) {
    if (mesh.vertices.empty() || hidden()) return;
    // Dividing by the square root of two makes the diagonal offset as long as offsetDistance: 5
    // gives about (3.54, -3.54).
    const float k = offsetDistance / std::sqrt(2.f);
    const Vec2 centre(k, -k);
    // A size of 0 with a positive offset leaves one hard-edged copy at full shadow alpha. A
    // quality below 1 still gives one ring.
    const int rings = shadowSize > 0 ? std::max(1, quality) : 0;
    const Color full = effectColor;
    // The centre copy carries half the alpha, the rings share the rest, fading outward.
    const float ringWeight = rings > 0 ? 0.5f / static_cast<float>(rings * 8) : 0.f;
    // The copies read from this snapshot. At quality 3 the result holds 26 times the vertices: 1
    // centre, 24 ring copies and the graphic.
    std::vector<UiVertex> original(mesh.vertices.begin(), mesh.vertices.end());
    std::vector<uint32_t> originalIdx(mesh.indices.begin(), mesh.indices.end());
    UiMesh out;
    out.texture = mesh.texture;
    auto copy = [&](Vec2 offset, float alphaScale) {
        auto base = static_cast<uint32_t>(out.vertices.size());
        for (const UiVertex& src : original) {
            UiVertex v = src;
            v.position += Vec3(offset, 0);
            // The vertex colour is replaced, so the graphic's tint never shows in the shadow; its
            // alpha counts only with useGraphicAlpha.
            float a = (useGraphicAlpha ? v.color.a * full.a : full.a) * alphaScale;
            v.color = {full.r, full.g, full.b, a};
            out.vertices.push_back(v);
        }
        for (uint32_t i : originalIdx) out.indices.push_back(i + base);
    };
    copy(centre, rings > 0 ? 0.5f : 1.f);
    for (int r = 1; r <= rings; ++r) {
        const float radius = shadowSize * static_cast<float>(r) / static_cast<float>(rings);
        // The fades average 1, so the ring alphas still add up to one half. With 3 rings they are
        // 1.5, 1 and 0.5, at a third, two thirds and all of shadowSize.
        const float fade = 2.f * static_cast<float>(rings - r + 1) / static_cast<float>(rings + 1);
        for (int d = 0; d < 8; ++d) {
            // Eight steps of 45 degrees, in radians, close the circle.
            const float a = static_cast<float>(d) * 0.785398163f;
            copy(centre + Vec2(std::cos(a), std::sin(a)) * radius, ringWeight * fade);
        }
    }
    // The graphic itself is drawn last, over its shadow.
    auto base = static_cast<uint32_t>(out.vertices.size());
    out.vertices.insert(out.vertices.end(), original.begin(), original.end());
    for (uint32_t i : originalIdx) out.indices.push_back(i + base);
    mesh.vertices = std::move(out.vertices);
    mesh.indices = std::move(out.indices);
}

// Until this has run, Normal restores the member defaults rather than the authored values.
void SoftShadowInteractive::start() {
    if (auto* s = object().getComponent<SoftShadow>()) {
        normalDistance_ = s->offsetDistance;
        normalSize_ = s->shadowSize;
    }
}

// The state is recorded even when the object has no SoftShadow to change.
void SoftShadowInteractive::setState(State s) {
    state_ = s;
    auto* shadow = object().getComponent<SoftShadow>();
    if (!shadow) return;
    switch (s) {
        case State::Normal:
            shadow->offsetDistance = normalDistance_;
            shadow->shadowSize = normalSize_;
            break;
        case State::Hover:
            shadow->offsetDistance = hoverDistance;
            shadow->shadowSize = hoverSize;
            break;
        case State::Selected:
            shadow->offsetDistance = selectedDistance;
            shadow->shadowSize = selectedSize;
            break;
        case State::Pressed:
            shadow->offsetDistance = pressedDistance;
            shadow->shadowSize = pressedSize;
            break;
    }
}

// While a press is held, only inside_ is updated, so the pressed look survives leaving and coming
// back.
void SoftShadowInteractive::onPointerEnter(PointerEventData&) {
    inside_ = true;
    if (!captured_ && state_ == State::Normal) setState(State::Hover);
}
void SoftShadowInteractive::onPointerExit(PointerEventData&) {
    inside_ = false;
    if (!captured_) setState(State::Normal);
}
void SoftShadowInteractive::onPointerDown(PointerEventData&) {
    captured_ = true;
    setState(State::Pressed);
}
// Released outside, the shadow returns to Normal. Released inside, it becomes Selected and cannot
// show Hover until the pointer has left and entered again.
void SoftShadowInteractive::onPointerUp(PointerEventData&) {
    captured_ = false;
    setState(inside_ ? State::Selected : State::Normal);
}

ENGINE_COMPONENT(SoftShadow, "SoftShadow") {
    t.base<Shadow>();
    t.field("shadowSize", &SoftShadow::shadowSize);
    t.field("offsetDistance", &SoftShadow::offsetDistance);
    t.field("quality", &SoftShadow::quality);
}
ENGINE_COMPONENT(SoftShadowInteractive, "SoftShadowInteractive") {
    t.field("hoverDistance", &SoftShadowInteractive::hoverDistance);
    t.field("hoverSize", &SoftShadowInteractive::hoverSize);
    t.field("selectedDistance", &SoftShadowInteractive::selectedDistance);
    t.field("selectedSize", &SoftShadowInteractive::selectedSize);
    t.field("pressedDistance", &SoftShadowInteractive::pressedDistance);
    t.field("pressedSize", &SoftShadowInteractive::pressedSize);
}

}  // namespace engine
