#pragma once
// The character colouring scene's screen: at its first frame it loads the character template named by
// characterAddress (a catalogue address) and adds it to the scene. The painting-page tool bar binds to
// the character's pieces 0.5 s after its own first frame.
#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Routine.hpp"

class ColoringPagesGameScreenHandler : public engine::Component {
  public:
    std::string characterAddress;
    engine::Ref<engine::Object> character() const { return placed_; }

    void start() override;
    engine::Routine LoadCharacter();

  private:
    engine::Ref<engine::Object> placed_;
};
