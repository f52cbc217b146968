#pragma once
// Lays its children out in columns from the top-left: each child goes below the previous one until
// the next would pass below the group's height, then a new column starts to the right; the group's
// width follows the columns. Runs at the first frame and every frame; O(children), no allocation.
#include "engine/core/Component.hpp"
#include "engine/core/Types.hpp"

class HorizontalSpanLayoutGroup : public engine::Component {
  public:
    float spacing = 0.f;
    // x = left, y = top, z = right padding.
    engine::Vec3 padding{0, 0, 0};

    void Arrange();
    void start() override { Arrange(); }
    void update() override { Arrange(); }
};
