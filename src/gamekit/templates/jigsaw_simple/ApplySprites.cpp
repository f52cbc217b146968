/*
 * Gives every listed piece renderer of the simple jigsaw the same sprite when content calls its
 * one operation. It stops before touching any piece if no sprite is set, and gathers the unusable
 * entries so that they are reported together.
 */
#include "gamekit/templates/jigsaw_simple/ApplySprites.hpp"

#include <string>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"

using namespace engine;

namespace OrvoBase::JigsawPuzzleSimple::Scripts {

void ApplySprites::AddSpritesOnObjects() {
    if (!puzzleSprite) {
        log::error("ApplySprites on " + object().path() +
                   ": puzzleSprite is empty; the pieces keep their pictures");
        return;
    }
    std::string missing;
    // Collects the indices of the entries without a renderer, so gaps at 1 and 4 are logged as "1,
    // 4" in a single warning.
    for (size_t i = 0; i < puzzlePieces.size(); ++i) {
        if (SpriteRenderer* r = puzzlePieces[i].get())
            r->sprite = puzzleSprite;
        else
            missing += (missing.empty() ? "" : ", ") + std::to_string(i);
    }
    if (!missing.empty())
        log::warning("ApplySprites on " + object().path() + ": puzzlePieces " + missing +
                     " have no sprite renderer; skipped");
}

}  // namespace OrvoBase::JigsawPuzzleSimple::Scripts

using ApplySprites = OrvoBase::JigsawPuzzleSimple::Scripts::ApplySprites;
ENGINE_COMPONENT(ApplySprites, "OrvoBase.JigsawPuzzleSimple.Scripts.ApplySprites") {
    t.field("puzzleSprite", &ApplySprites::puzzleSprite);
    t.field("puzzlePieces", &ApplySprites::puzzlePieces);
    t.op("AddSpritesOnObjects", &ApplySprites::AddSpritesOnObjects);
}
