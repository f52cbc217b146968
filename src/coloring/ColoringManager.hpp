#pragma once
// Single-board colouring: one paint board over the whole page. A touch selects the region under the
// finger by writing it into one shared mask picture that clips the board's painter; finished strokes and
// bucket fills are copied into the page's own picture. The bucket grows a stamp from the tap point until
// the region is covered, on a temporary copy of the board, with at most MaxConcurrentFillLimit at once.
#include <memory>
#include <unordered_set>
#include <vector>

#include "coloring/BrushData.hpp"
#include "coloring/ColoringPointer.hpp"
#include "engine/core/CallbackList.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Types.hpp"
#include "engine/image/Picture.hpp"
#include "engine/input/EventHandlers.hpp"
#include "engine/render/Texture.hpp"

namespace engine {
class SpriteRenderer;
}

namespace engine {
class Painter;
}

namespace OrvoBase::Core::GameTemplates::Coloring {

using engine::Painter;

struct MaskData {
    int MaskIndex = 0;
    engine::Vec2i BottomLeft{0, 0};
    engine::Vec2i TopRight{0, 0};
    std::vector<int> WhitePixelsList;
    std::unordered_set<int> WhitePixelsHashSet;
    bool empty() const { return WhitePixelsList.empty(); }
};

class ColoringManager : public engine::Component,
                        public engine::IPointerDownHandler,
                        public engine::IPointerUpHandler,
                        public engine::IDragHandler {
  public:
    bool UseFixedPoints = false;
    std::vector<engine::Vec2> Points;
    bool _isBucketColoring = false;
    bool UseSpeed = false;
    float FillSpeed = 1.f;
    float FillDuration = 0.f;
    int MaxConcurrentFillLimit = 4;
    BrushData CurrentBrushData;
    engine::CallbackList<> OnPointerDownEvent, OnPointerUpEvent, OnBucketFillComplete;

    bool IsBucketColoring() const { return _isBucketColoring; }
    // Also switches the painting library's input controller off while bucket mode is on.
    void SetIsBucketColoring(bool on);
    void InitBrush(const BrushData& brush, Painter* painter) {
        applyBrush(brush, painter, _isBucketColoring);
    }

    // Pointer events of the page object (and its drags, which reach the board painter).
    void OnPointerDown(const ColoringPointer& e);
    void OnDrag(const ColoringPointer& e);
    void OnPointerUp(const ColoringPointer& e);
    void onPointerDown(engine::PointerEventData& e) override { OnPointerDown({e.position, e.pointerId}); }
    void onDrag(engine::PointerEventData& e) override { OnDrag({e.position, e.pointerId}); }
    void onPointerUp(engine::PointerEventData& e) override { OnPointerUp({e.position, e.pointerId}); }

    engine::Routine BucketColor(engine::Vec2i pixel);
    struct MaskResult {
        bool selected = false;
        bool outOfBounds = false;
    };
    MaskResult CreateNewMask(int x, int y);
    void SaveColorToTexture(Painter& painter, const engine::Picture& mask);
    int GetMaskIndex() const { return _currentMaskData.empty() ? -1 : _currentMaskData.MaskIndex; }
    engine::Vec2i WorldPositionToTexturePosition(engine::Vec2 world) const;
    // The fill's target size in brush units from the tapped pixel, and the size it stops at.
    static void FillTarget(const MaskData& region, engine::Vec2i pixel, float pixelsPerUnit, float& target,
                           float& limit);

    const std::vector<MaskData>& maskDataList() const { return _maskDataList; }
    const engine::Picture* currentTexture() const {
        return _currentTexture ? &_currentTexture->picture() : nullptr;
    }
    const engine::Picture* maskTexture() const { return _maskTexture ? &_maskTexture->picture() : nullptr; }
    Painter* boardPainter() const { return _painter.get(); }
    int activeFillCount() const { return static_cast<int>(_activeBucketFillIndices.size()); }

    void awake() override;
    void start() override;

  private:
    void reinitialiseBoard();
    void showCurrentOnPage();

    engine::Ref<engine::SpriteRenderer> _spriteRenderer;
    engine::Ref<engine::SpriteRenderer> _paintBoardSpriteRenderer;
    std::shared_ptr<engine::Texture> _currentTexture, _originalTexture, _maskTexture;
    engine::Ref<Painter> _painter;
    int _width = 0, _height = 0;
    float ppu_ = 100.f;
    MaskData _currentMaskData;
    std::vector<MaskData> _maskDataList;
    std::vector<int> _activeBucketFillIndices;
};

}  // namespace OrvoBase::Core::GameTemplates::Coloring
