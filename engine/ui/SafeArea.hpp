#pragma once
// Fits its rect to the screen's safe area (notches, rounded corners, home bars). The safe area and the
// screen size are read every frame, so a resize, a rotation or a simulated inset shows from the next frame.
#include "engine/core/Component.hpp"
#include "engine/core/Types.hpp"

namespace engine {

enum class ScreenOrientation { Portrait, Landscape };

class SafeArea : public Component {
  public:
    bool conformX = true;
    bool conformY = true;

    // Anchors from the safe area over the screen size; offsets zero.
    void apply();
    static ScreenOrientation orientation();

    void onEnable() override;
    void update() override;

  private:
    Rect lastArea_{-1, -1, -1, -1};
    Vec2 lastScreen_{-1, -1};
};

}  // namespace engine
