#pragma once
// Sprites that are windows of one shared canvas texture (the regions of a colouring page, each a rect
// of the page canvas) can be drawn as the one canvas quad instead of one quad per member: when every
// member is drawn unchanged (white, unflipped, simple, at the place its group gave it, nothing else
// sorted between them), the frame draws the group's quad once. Otherwise each member draws its own rect.
// Drawing once also blends a partly transparent canvas pixel once, where member rects overlap.
#include <memory>

#include "engine/core/Handle.hpp"
#include "engine/core/Types.hpp"

namespace engine {

class Texture;
class Transform;

struct SpriteCanvasGroup {
    std::shared_ptr<Texture> canvas;
    int members = 0;       // the member count; a run of fewer is drawn member by member
    Ref<Transform> frame;  // the quad lies in this transform's local space (the page object)
    Rect localRect{};      // the quad in frame units
    Vec4 uv{0, 0, 1, 1};   // u0, v0, u1, v1 of the quad in the canvas
};

// What a member renderer holds: its group and the local position it was given there.
struct SpriteCanvasGroupMember {
    std::shared_ptr<const SpriteCanvasGroup> group;
    Vec3 localPosition{0, 0, 0};
    bool anchor = false;  // the member that adds the group quad to the frame
};

}  // namespace engine
