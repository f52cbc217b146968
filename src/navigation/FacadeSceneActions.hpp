#pragma once
// Scene switches of the services facade, bindable in a screen's own scene data (a scene file cannot
// refer to the persistent services object, which lives in the start-up scene).
#include "engine/core/Component.hpp"

class FacadeSceneActions : public engine::Component {
  public:
    // Switches with the overlay; the loaded scene reveals itself.
    void SwitchSceneAndWait(int buildIndex);
    void SwitchScene(int buildIndex);
};
