#pragma once
// Puts one picture on every piece renderer of the simple jigsaw. Content binds `AddSpritesOnObjects`.
#include <vector>

#include "engine/core/AssetRef.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteRenderer.hpp"

namespace OrvoBase::JigsawPuzzleSimple::Scripts {

class ApplySprites : public engine::Component {
  public:
    engine::AssetRef<engine::Sprite> puzzleSprite;
    std::vector<engine::Ref<engine::SpriteRenderer>> puzzlePieces;

    // Entries without a renderer (never set, or destroyed) are skipped and named in one line; without a
    // picture nothing changes (blank pieces are never meant).
    void AddSpritesOnObjects();
};

}  // namespace OrvoBase::JigsawPuzzleSimple::Scripts
