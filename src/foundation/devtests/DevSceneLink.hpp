#pragma once
// A developer button's way to another test scene file of the content pack ("scenes/....json").
// Only plain names under "scenes/" are opened, so scene data cannot reach other files.
#include <string>

#include "engine/core/Component.hpp"

class DevSceneLink : public engine::Component {
  public:
    std::string sceneFile;

    static bool IsAllowed(const std::string& file);
    void Open();
};
