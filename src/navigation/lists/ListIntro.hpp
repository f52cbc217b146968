#pragma once
// The lists' intro animation (each button grows and shrinks back in turn, after a delay). The shared
// intro asset of the selection screen plugs in through play(); until it does, a small stand-in runs.
#include <functional>
#include <vector>

#include "engine/core/Handle.hpp"

namespace engine {
class Button;
class Object;
class ScrollRect;
}  // namespace engine

namespace ListIntro {
using Player = std::function<void(engine::ScrollRect* row,
                                  const std::vector<engine::Ref<engine::Button>>& buttons, float delay)>;
void play(engine::ScrollRect* row, const std::vector<engine::Ref<engine::Button>>& buttons, float delay);
// Empty restores the stand-in.
void setPlayer(Player player);
// Press feedback: a scale punch of (-0.2, -0.2, -0.2) over 0.2 s, vibrato 1, elasticity 1.
void punchScale(engine::Object* target);
}  // namespace ListIntro
