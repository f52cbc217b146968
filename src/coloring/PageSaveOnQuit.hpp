#pragma once
// Saves the page of the colouring engine on its object when the app quits, and keeps the process
// alive until the file is on disk (or the save is refused or fails), within the quit's time limit.
#include "engine/core/Component.hpp"
#include "engine/core/Routine.hpp"

namespace OrvoBase::Core::GameTemplates::Coloring {

class PageSaveOnQuit : public engine::Component {
  public:
    void onApplicationQuit() override;

  private:
    engine::Routine waitForSave(int hold);
};

}  // namespace OrvoBase::Core::GameTemplates::Coloring
