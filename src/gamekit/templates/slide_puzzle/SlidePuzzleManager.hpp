#pragma once
// The slide puzzle: a picture cut into three strips in a row. Dropping a strip on another place slides
// the strips in between one place toward the place it left; the puzzle is solved when the strips stand
// in order 0 1 2. The manager moves the strips itself: the slots only report the drop.
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/Types.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteRenderer.hpp"

namespace OrvoBase::Core::GameTemplates::SlidePuzzle {

class SlidePuzzleManager : public engine::Component {
  public:
    static constexpr float kMoveDuration = 0.3333f;

    engine::AssetRef<engine::Sprite> _sprite;
    std::vector<engine::Ref<engine::Transform>> _draggables;  // in solved order, left to right
    std::vector<engine::Ref<engine::Transform>> _containers;  // the slots, one per place
    engine::Ref<engine::SpriteRenderer> _shadow;
    engine::Ref<engine::Object> _finalImage;
    engine::Ref<engine::Object> _sparkleEffect;
    std::vector<engine::Vec3> _positions{{-3.39f, 0, 0}, {0, 0, 0}, {3.39f, 0, 0}};
    int _draggableIndex = 0;
    int _startContainerIndex = 0;
    int _endContainerIndex = 0;
    bool _isMoving = false;

    void start() override;

    void SetupSprites();
    void Draggable_OnPointerDown(int draggableIndex);
    void Container_OnHandle(int containerIndex);
    // The strip nearest to place containerIndex; `except` (a strip index) is left out, -1 for none.
    int GetNearestDraggable(int containerIndex, int except = -1) const;
    bool IsGameOver() const;
    // The place index each strip stands nearest to, by strip.
    std::vector<int> PlaceOrder() const;

  private:
    bool valid() const;
    int nearestPlace(engine::Vec3 p) const;
    void setDraggable(bool on);
    void arrived();
    bool _broken = false;
};

}  // namespace OrvoBase::Core::GameTemplates::SlidePuzzle
