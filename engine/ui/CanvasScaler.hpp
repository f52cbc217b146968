#pragma once
// Sets its canvas's scale factor: a constant one, or one that follows the screen size against a
// reference resolution, blending width and height logarithmically by the match factor.
#include "engine/core/Component.hpp"
#include "engine/core/Types.hpp"

namespace engine {

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

class CanvasScaler : public Component {
  public:
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1.f;
    Vec2 referenceResolution{800, 600};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.f;  // 0 = width, 1 = height
    float referencePixelsPerUnit = 100.f;
    float physicalUnitDpi = 96.f;  // constant physical size: the dpi one canvas unit is authored for

    // 2^((1 - m) log2(W / Rw) + m log2(H / Rh)) for the match mode, min / max ratio for expand / shrink.
    static float scaleForScreen(Vec2 screen, Vec2 reference, ScreenMatchMode mode, float match);
    float computeScaleFactor(Vec2 screen) const;
    // Applies the factor to the canvas on this object.
    void refresh();

    void onEnable() override;
};

}  // namespace engine
