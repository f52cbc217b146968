/*
 * Forwards an item name from a button binding to the sub-selection screen, found in the world at
 * the moment of the call; with no such screen the tap only logs a warning.
 */
#include "navigation/lists/SubSelectionLaunch.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "navigation/SubSelectionSceneHandler.hpp"

using OrvoBase::MainApp::SubSelectionSceneHandler;

void SubSelectionLaunch::Launch(const std::string& itemName) {
    auto* screen = engine::World::get().findFirst<SubSelectionSceneHandler>();
    if (!screen) {
        engine::log::warning("SubSelectionLaunch: no sub-selection screen for " + itemName);
        return;
    }
    screen->HandleSubCategoryButtonClicked(itemName);
}

// Makes Launch callable by name with one string argument.
ENGINE_COMPONENT(SubSelectionLaunch, "SubSelectionLaunch") {
    t.opFn("Launch", engine::ArgKind::String,
           [](SubSelectionLaunch& s, const engine::OpArg& a) { s.Launch(a.s); });
}
