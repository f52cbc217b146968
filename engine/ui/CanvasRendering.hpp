#pragma once
// How canvases reach the screen: their graphics in draw order (hierarchy order, nested canvases with
// override sorting at their own order) with clip rects, meshes with effects applied, and the draw list
// items (overlay canvases after every camera; camera and world canvases among the sprites).
#include <vector>

#include "engine/core/Types.hpp"
#include "engine/ui/Graphic.hpp"

namespace engine {

class Camera;
class Canvas;
class DrawList;

namespace ui {

struct GraphicEntry {
    Graphic* graphic = nullptr;
    Canvas* sortingCanvas = nullptr;
    bool clipped = false;
    Rect clip;  // screen pixels of the canvas's camera (origin bottom-left)
};

// The active, enabled graphics below a root canvas, in draw order.
std::vector<GraphicEntry> collectGraphics(Canvas& root);
// The graphic's meshes with the enabled mesh effects of its object applied.
void buildMeshes(Graphic& g, std::vector<UiMesh>& out);
// The camera a canvas is seen through for pointer and pixel conversions (null: screen overlay).
Camera* eventCameraOf(const Component& c);

// Draw-list filling, as the render module's sources call them.
void addOverlayItems(DrawList& list, Vec2 screenSize);
void addCameraItems(const Camera& camera, DrawList& list);

}  // namespace ui
}  // namespace engine
