/*
 * Loads one character template by address and spawns it into the scene, in a single routine that
 * polls its two waits once a frame. On a failure it logs an error and character() stays empty.
 */
#include "characters/ColoringPagesGameScreenHandler.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/scene/TemplateLibrary.hpp"
#include "foundation/AssetCatalogHelper.hpp"
#include "foundation/TemplateSpawner.hpp"

using namespace engine;

void ColoringPagesGameScreenHandler::start() { startRoutine(LoadCharacter()); }

Routine ColoringPagesGameScreenHandler::LoadCharacter() {
    if (characterAddress.empty()) {
        log::error(format("{0}: no character address set", object().path()));
        co_return;
    }
    AssetCatalogHelper::Instance();
    // No wait object means there is nothing to wait for, here and for the load below.
    if (auto init = AssetCatalogHelper::WaitForInit())
        while (init->keepWaiting()) co_await nextFrame();
    // The slot is shared with the callback, so it stays valid for whichever of the two, routine or
    // callback, lasts longer.
    auto kept = std::make_shared<const TemplateData*>(nullptr);
    auto wait = AssetCatalogHelper::LoadAsset<TemplateData>(
        characterAddress, [kept](TemplateData* t) { *kept = t; }, false);
    if (wait)
        while (wait->keepWaiting()) co_await nextFrame();
    // Still null if the callback delivered no template or was not run.
    if (!*kept) {
        log::error(format("{0}: no character template \"{1}\"", object().path(), characterAddress));
        co_return;
    }
    placed_ = TemplateSpawner::Spawn(**kept, characterAddress, nullptr, true);
    if (!placed_)
        log::error(
            format("{0}: the character \"{1}\" could not be built", object().path(), characterAddress));
}

ENGINE_COMPONENT(ColoringPagesGameScreenHandler, "ColoringPagesGameScreenHandler") {
    t.field("characterAddress", &ColoringPagesGameScreenHandler::characterAddress);
}
