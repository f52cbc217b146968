#pragma once
// The parts jigsaw: the split area's children alternate piece, slot, piece, slot...; child 2k is a piece
// (Draggable) and child 2k + 1 its slot (Container), matched by the tag "Part_" + 2k. The pieces pop in at
// their preset places on init; the game is over once every matched piece is placed and the final image
// has been punched.
#include <string>
#include <vector>

#include "engine/audio/AudioClip.hpp"
#include "engine/core/CallbackList.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/Types.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteRenderer.hpp"

namespace OrvoBase::Core::GameTemplates::JigsawPuzzleParts {

struct LocalPositionRotationAndScale {
    engine::Vec3 LocalPosition{0, 0, 0};
    engine::Vec3 LocalRotation{0, 0, 0};  // Euler angles, degrees
    engine::Vec3 LocalScale{1, 1, 1};
};

class JigsawPuzzlePartsManager : public engine::Component {
  public:
    engine::Ref<engine::SpriteRenderer> _splitArea;
    engine::Ref<engine::SpriteRenderer> _spriteToSplit;  // authoring only
    std::string _savePath;                               // authoring only
    engine::AssetRef<engine::Sprite> _sprite;            // authoring only
    std::vector<LocalPositionRotationAndScale> _partsData;
    engine::Ref<engine::Transform> _dottedLine;
    engine::Ref<engine::Transform> _finalImage;
    engine::AssetRef<engine::AudioClip> _partsEnterClip;
    engine::CallbackList<> OnPointerDown;
    engine::CallbackList<> OnPointerUp;
    engine::CallbackList<> OnCorrectPlacement;
    engine::CallbackList<> OnIncorrectPlacement;
    engine::CallbackList<> OnGameOver;
    int _counter = 0;
    std::vector<engine::Ref<engine::Transform>> _parts;

    void start() override;
    void OnGameInit();
    void OnGameComplete();
    void ShowFinalImage();

    // The pieces that have a matching slot: what the count must reach.
    int MatchedPieces() const { return _matched; }

  private:
    void setUp();
    void placed();
    bool _setUp = false;
    bool _initPending = false;
    bool _completed = false;
    int _matched = 0;
};

}  // namespace OrvoBase::Core::GameTemplates::JigsawPuzzleParts
