/*
 * Counts the saves still running and mirrors "more than zero" into the plugin manager's waiting
 * flag. A page save takes a hold, moves it into a routine that starts the engine's save and polls
 * it each frame, and drops it when that save stops running or the routine is destroyed.
 */
#include "coloring/screens/SaveHold.hpp"

#include <filesystem>
#include <memory>

#include "coloring/ColoringMultipleSprites.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Routine.hpp"
#include "foundation/PluginManager.hpp"

namespace OrvoBase::Core::GameTemplates::Coloring {

using namespace engine;

SaveHold::SaveHold() {
    ++count_;
    apply();
}

// The count can already be 0 if reset() ran while this hold was alive; going to -1 would cancel
// out the next hold.
SaveHold::~SaveHold() {
    if (count_ > 0) --count_;
    apply();
}

void SaveHold::reset() {
    count_ = 0;
    apply();
}

void SaveHold::apply() {
    if (PluginManager* pm = PluginManager::Instance()) pm->waitForBackPermission = count_ > 0;
}

namespace {
Routine watchSave(Ref<ColoringMultipleSprites> ref, std::unique_ptr<SaveHold> hold) {
    if (!ref) co_return;
    ColoringMultipleSprites& engine = *ref;
    const std::optional<std::string> path = engine.SaveFilePath();
    std::error_code ec;
    // Must be read before the save starts, or there is nothing to compare with. A missing file
    // counts as the earliest possible time.
    const auto before = path && std::filesystem::exists(*path, ec)
                            ? std::filesystem::last_write_time(*path, ec)
                            : std::filesystem::file_time_type::min();
    // The save runs as the engine's own routine (it stops with the engine); this one only watches it.
    RoutineHandle save = engine.startRoutine(engine.SaveTextureAndWaitUntilCompleted());
    while (ref && save.isRunning()) co_await nextFrame();
    // The engine reports no outcome: the file's time tells whether this save wrote it.
    if (ref && path) {
        const bool written =
            std::filesystem::exists(*path, ec) && std::filesystem::last_write_time(*path, ec) != before;
        log::info(format("Page save on the way out {0}: {1}", written ? "written" : "not written", *path));
    }
    hold.reset();
}
}  // namespace

void SavePageHoldingSwitch(Component& owner, ColoringMultipleSprites& engine) {
    auto hold = std::make_unique<SaveHold>();
    owner.startRoutine(watchSave(Ref<ColoringMultipleSprites>(&engine), std::move(hold)));
}

}  // namespace OrvoBase::Core::GameTemplates::Coloring
