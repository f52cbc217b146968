/*
 * Starts a page save when the application quits and holds the quit until that save is over. The
 * hold is taken before saving starts, and a routine releases it once the page no longer reports a
 * save or is gone.
 */
#include "coloring/PageSaveOnQuit.hpp"

#include "coloring/ColoringMultipleSprites.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"

namespace OrvoBase::Core::GameTemplates::Coloring {

using namespace engine;

void PageSaveOnQuit::onApplicationQuit() {
    auto* page = object().getComponent<ColoringMultipleSprites>();
    // Without a loaded page there is nothing to save, and no hold is taken.
    if (!page || !page->Loaded() || !isActiveAndEnabled()) return;
    const std::string what = "saving the page " + page->SaveFilePath().value_or(object().path());
    const int hold = World::get().holdQuit(what);
    page->SaveTexture();
    startRoutine(waitForSave(hold));
}

Routine PageSaveOnQuit::waitForSave(int hold) {
    co_await nextFrame();
    auto* page = object().getComponent<ColoringMultipleSprites>();
    while (page && page->saving()) co_await nextFrame();
    World::get().releaseQuit(hold);
}

ENGINE_COMPONENT(PageSaveOnQuit, "OrvoBase.Core.GameTemplates.Coloring.PageSaveOnQuit") {}

}  // namespace OrvoBase::Core::GameTemplates::Coloring
