#pragma once
// One cell of a maze grid: its links (inlets: tiles it may be entered from; outlets: tiles the path may
// go on to), its start, end and correct flags, and its path picture, hidden until the path reaches it.
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/Types.hpp"
#include "engine/input/EventHandlers.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteRenderer.hpp"

namespace OrvoBase::Core::GameTemplates::Maze {

class MazeGenerator;

class MazeTile : public engine::Component,
                 public engine::IPointerDownHandler,
                 public engine::IPointerUpHandler,
                 public engine::IPointerEnterHandler {
  public:
    std::vector<engine::Ref<MazeTile>> _inlets;
    std::vector<engine::Ref<MazeTile>> _outlets;
    bool _isStartTile = false;
    bool _isEndTile = false;
    bool _isCorrectTile = false;

    void start() override;

    void onPointerDown(engine::PointerEventData&) override { OnPointerDown(); }
    void onPointerUp(engine::PointerEventData&) override { OnPointerUp(); }
    void onPointerEnter(engine::PointerEventData&) override { OnPointerEnter(); }
    virtual void OnPointerDown();
    virtual void OnPointerUp();
    virtual void OnPointerEnter();

    bool IsTileEnabled() const { return _enabled; }
    bool IsStartTile() const { return _isStartTile; }
    bool IsEndTile() const { return _isEndTile; }
    bool IsCorrectTile() const { return _isCorrectTile; }
    engine::Color CurrentColor() const;
    void SetColor(engine::Color c);
    void EnableTile(const engine::AssetRef<engine::Sprite>& sprite, engine::Color color);
    void DisableTile();
    void ClearInletsAndOutlets();
    void AddOutlets(MazeTile* tile);
    void AddInlets(MazeTile* tile);
    std::vector<MazeTile*> GetInlets() const;
    std::vector<MazeTile*> GetOutlets() const;
    // The sprite the tile shows now (empty while hidden); for tests and the indicator.
    const engine::Sprite* ShownSprite() const;

    void setGenerator(MazeGenerator* g);

  private:
    engine::SpriteRenderer* renderer();
    engine::Ref<MazeGenerator> _mazeGenerator;
    engine::Ref<engine::SpriteRenderer> _spriteRenderer;
    engine::Color _defaultColor{1, 1, 1, 1};
    bool _enabled = false;
    bool _found = false;
};

}  // namespace OrvoBase::Core::GameTemplates::Maze
