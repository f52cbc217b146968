#pragma once
// The root of a UI tree: how it is placed (screen overlay, in front of a camera, or in the world), how
// it sorts against other canvases and sprites, and conversions between world, screen and rect points.
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Types.hpp"

namespace engine {

class Camera;
class RectTransform;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Component {
  public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    // The render camera in camera mode, the event camera in world mode.
    Ref<Camera> worldCamera;
    float planeDistance = 100.f;
    // Higher draws on top (overlays); with a sorting layer, places camera and world canvases among sprites.
    int sortingOrder = 0;
    std::string sortingLayerName = "Default";
    // A nested canvas with this set sorts by its own order instead of drawing inside its parent.
    bool overrideSorting = false;
    float referencePixelsPerUnit = 100.f;

    void setRenderMode(RenderMode m);
    void setWorldCamera(Camera* cam);
    Camera* eventCamera() const;

    // Written by the canvas scaler; the root rect's local scale follows it in screen modes.
    float scaleFactor() const { return scaleFactor_; }
    void setScaleFactor(float f);

    RectTransform* rectTransform() const;
    bool isRootCanvas() const;
    Canvas* rootCanvas();
    // The canvas whose order this one draws in: itself when root or overriding, else its parent's.
    Canvas* sortingCanvas();
    int sortingLayerValue() const;

    // Places the root rect for the current mode and screen (done every frame before layouts).
    void updateRootRect();

    // Conversions. A null camera means the screen overlay (world units are pixels).
    static Vec2 worldToScreenPoint(const Camera* cam, Vec3 world);
    static bool screenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screen, const Camera* cam,
                                                   Vec2& local);
    static bool screenPointToWorldPointInRectangle(const RectTransform& rect, Vec2 screen, const Camera* cam,
                                                   Vec3& world);
    static bool rectangleContainsScreenPoint(const RectTransform& rect, Vec2 screen, const Camera* cam);

    // Enabled canvases of active objects, in enable order.
    static const std::vector<Canvas*>& all();
    // Root canvases in draw order: camera and world canvases by sorting layer then order, then overlays
    // by order (higher later).
    static std::vector<Canvas*> overlayDrawOrder();

    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;

  private:
    float scaleFactor_ = 1.f;
};

namespace ui {
// Installs the UI frame system (scalers, root rects, layouts at the start of rendering). Idempotent.
void ensureSystems();
// What the render phase runs first: every canvas scaled, placed and laid out.
void updateCanvases();
}  // namespace ui

}  // namespace engine
