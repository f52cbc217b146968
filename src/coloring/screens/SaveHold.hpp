#pragma once
// Holds the scene switch (the facade's waitForBackPermission) while saves started on the way out are
// still writing, so the next screen never reads a stale or half-written page. A count sits behind the
// flag: the flag clears when the last hold ends, whatever way it ends (written, refused, failed or the
// routine stopped with its owner).
namespace engine {
class Component;
}

namespace OrvoBase::Core::GameTemplates::Coloring {

class ColoringMultipleSprites;

class SaveHold {
  public:
    SaveHold();
    ~SaveHold();
    SaveHold(const SaveHold&) = delete;
    SaveHold& operator=(const SaveHold&) = delete;

    static int count() { return count_; }
    // Back to no hold (tests).
    static void reset();

  private:
    static void apply();
    static inline int count_ = 0;
};

// Saves the page and holds the switch until the engine's save routine has ended (the file is on disk, or
// the save was refused). The hold is taken inside this call, so a switch asked for right after it waits;
// the watching routine runs on owner and the hold ends with it.
void SavePageHoldingSwitch(engine::Component& owner, ColoringMultipleSprites& engine);

}  // namespace OrvoBase::Core::GameTemplates::Coloring
