#pragma once
// A maze's grid and path logic. In play the finger draws a path from the start tile along the authored
// links: forward only into a tile whose inlets hold the previous tile, back only along the last link,
// one tile per enter; corners and straights are chosen from the direction the path entered the previous
// tile and the new step. Reaching the end (or releasing on it with an enabled inlet) completes the maze
// and every later input is ignored. Draw and Erase are the authoring modes that record the links.
#include <string>
#include <vector>

#include "engine/core/CallbackList.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/Types.hpp"
#include "engine/render/Sprite.hpp"

namespace OrvoBase::Core::GameTemplates::Maze {

class MazeTile;

class MazeGenerator : public engine::Component {
  public:
    enum class Mode { Draw = 0, Erase = 1, Play = 2 };
    enum class Orientation { Top = 0, Bottom = 1, Left = 2, Right = 3 };
    struct MazeSprites {
        engine::AssetRef<engine::Sprite> TopLeft, TopRight, BottomLeft, BottomRight, Horizontal, Vertical;
    };

    engine::CallbackList<MazeTile*> OnPointerDown;
    engine::CallbackList<MazeTile*> OnPointerUp;
    engine::CallbackList<MazeTile*> OnMazeStart;
    engine::CallbackList<MazeTile*> OnMazeComplete;
    engine::CallbackList<MazeTile*> OnCorrectTileEnter;
    engine::CallbackList<MazeTile*> OnIncorrectTileEnter;
    engine::CallbackList<MazeTile*, MazeTile*> OnTileChanged;
    MazeSprites _mazeTileTextures;
    engine::AssetRef<engine::Sprite> _startTileTexture;
    engine::AssetRef<engine::Sprite> _endTileTexture;
    engine::Color _mazeTileColor{1, 1, 1, 1};
    std::string _uniqueName;
    int _width = 3, _height = 3;
    float _size = 1.f, _spacing = 0.f;
    engine::Ref<engine::Transform> _mazeParent;
    engine::Ref<engine::Object> _mazeTileTemplate;
    Mode _currentMode = Mode::Play;
    std::vector<engine::Ref<MazeTile>> _mazeTiles;
    engine::Color _defaultColor{1, 1, 1, 1};
    std::vector<engine::Color> _highlightColors;
    int _colorIndex = 0;

    void awake() override;
    void start() override;

    void GenerateMaze();
    void ChangeTool(int tool);
    void ResetMaze();
    std::vector<MazeTile*> GetCorrectTiles() const;
    static Orientation GetOrientation(engine::Vec3 posA, engine::Vec3 posB);
    void CorrectAndIncorrectHandle(MazeTile* previous, MazeTile* current);
    void Tile_OnPointerDown(MazeTile* tile);
    void Tile_OnPointerUp(MazeTile* tile);
    void Tile_OnPointerEnter(MazeTile* tile);

    // The piece for a new step o after the path entered the previous tile going `entered`.
    const engine::AssetRef<engine::Sprite>& PieceFor(Orientation o, Orientation entered) const;
    // Checks the authored links; each broken rule is one error line naming the tile. True when sound.
    bool Validate() const;
    bool IsComplete() const { return _mazeCompleteInvoked; }
    MazeTile* PreviousTile() const { return _previousTile.get(); }

  private:
    void complete(MazeTile* tile);
    std::string nameOf(const MazeTile* t) const;
    bool _startConnecting = false;
    engine::Ref<MazeTile> _previousTile;
    engine::Color _selectedColor{1, 1, 1, 1};
    bool _mazeStartInvoked = false;
    bool _mazeCompleteInvoked = false;
    Orientation _previousOrientation = Orientation::Right;
    engine::ListenerHandle _handleListener;
};

}  // namespace OrvoBase::Core::GameTemplates::Maze
