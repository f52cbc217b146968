/*
 * Works out a scale factor from the mode and the screen, then hands it to the root canvas on the
 * same object along with the pixels per unit. This happens on enable and again each frame, just
 * before the root rect is placed.
 */
#include "engine/ui/CanvasScaler.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.hpp"
#include "engine/core/Screen.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/UiFields.hpp"

namespace engine {

float CanvasScaler::scaleForScreen(Vec2 screen, Vec2 ref, ScreenMatchMode mode, float match) {
    // Keeps zero sizes away from the divisions and logarithms below.
    if (ref.x <= 0 || ref.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.f;
    float rw = screen.x / ref.x, rh = screen.y / ref.y;
    switch (mode) {
        case ScreenMatchMode::MatchWidthOrHeight: {
            float m = std::clamp(match, 0.f, 1.f);
            // At 1600x600 against 800x600 the ratios are 2 and 1, so match 0.5 gives 2^0.5, about
            // 1.41. Averaging logarithms lets a doubled width and a halved height cancel out to 1.
            return std::exp2((1.f - m) * std::log2(rw) + m * std::log2(rh));
        }
        case ScreenMatchMode::Expand:
            // The smaller ratio keeps the whole reference area on screen; for the ratios 2 and 1,
            // Expand gives 1 and Shrink gives 2.
            return std::min(rw, rh);
        case ScreenMatchMode::Shrink:
            return std::max(rw, rh);
    }
    return 1.f;
}

float CanvasScaler::computeScaleFactor(Vec2 screen) const {
    switch (uiScaleMode) {
        case ScaleMode::ConstantPixelSize:
            return scaleFactor;
        case ScaleMode::ScaleWithScreenSize:
            return scaleForScreen(screen, referenceResolution, screenMatchMode, matchWidthOrHeight);
        case ScaleMode::ConstantPhysicalSize: {
            float dpi = Screen::dpi();
            // 192 dpi against a unit of 96 gives 2; an unknown dpi of zero gives 1.
            return dpi > 0 && physicalUnitDpi > 0 ? dpi / physicalUnitDpi : 1.f;
        }
    }
    return 1.f;
}

void CanvasScaler::refresh() {
    auto* canvas = object().getComponent<Canvas>();
    // A nested canvas is skipped, since its scale comes from the root above it.
    if (!canvas || !canvas->isRootCanvas()) return;
    Vec2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    float f = computeScaleFactor(screen);
    // setScaleFactor places the root rect again, so it is called only on a change.
    if (f != canvas->scaleFactor()) canvas->setScaleFactor(f);
    canvas->referencePixelsPerUnit = referencePixelsPerUnit;
}

void CanvasScaler::onEnable() { refresh(); }

[[maybe_unused]] static const bool kScaleEnums =
    registerEnum<ScaleMode>(
        {{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}, {"ConstantPhysicalSize", 2}}) &&
    registerEnum<ScreenMatchMode>({{"MatchWidthOrHeight", 0}, {"Expand", 1}, {"Shrink", 2}});

ENGINE_COMPONENT(CanvasScaler, "CanvasScaler") {
    t.field("uiScaleMode", &CanvasScaler::uiScaleMode);
    t.field("scaleFactor", &CanvasScaler::scaleFactor);
    t.field("referenceResolution", &CanvasScaler::referenceResolution);
    t.field("screenMatchMode", &CanvasScaler::screenMatchMode);
    t.field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
    t.field("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit);
    t.field("physicalUnitDpi", &CanvasScaler::physicalUnitDpi);
}

}  // namespace engine
