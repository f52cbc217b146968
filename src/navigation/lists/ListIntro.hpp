#pragma once
// The lists' intro animation: the shared intro asset of the selection screen (each button grows and
// shrinks back in turn, after a delay). Tests may put a recorder in its place.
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
// Empty restores the shared asset.
void setPlayer(Player player);
// Press feedback: a scale punch of (-0.2, -0.2, -0.2) over 0.2 s, vibrato 1, elasticity 1.
void punchScale(engine::Object* target);
}  // namespace ListIntro
