#pragma once
// Revealing a scene that a waited switch left covered.
#include "engine/core/Component.hpp"

namespace navigation {
// Reveals when the loading overlay covers the screen and no reveal is under way; otherwise (nothing
// covered, or a switch revealing by itself) it changes nothing.
void RevealIfCovered();
}  // namespace navigation

// On a list panel whose own list does not reveal the scene: reveals it when the panel starts.
class RevealSceneOnStart : public engine::Component {
  public:
    void start() override { navigation::RevealIfCovered(); }
};
