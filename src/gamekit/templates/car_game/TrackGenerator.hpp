#pragma once
// The endless track. Each frame after movement it lays tiles from a weighted palette ahead of and behind
// the car until the laid track reaches the buffer distance beyond it on both sides, removes at most one
// tile per side that fell more than 1.5 buffers behind, and keeps coordinates small with a floating
// origin: when the car passes x = +-500 the tiles, the car and the car camera move back by 500 together.
// The track parent is expected at the world origin, unrotated and unscaled.
//
// A spawn that cannot place anything (no palette entry matching the open connection, a total weight of
// 0 with nothing forced, an empty tile group, a tile width of 0 or less) logs once per cause and stops
// spawning on that side for the frame. A trim never removes the last laid tile.
#include <set>
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/Types.hpp"
#include "gamekit/templates/car_game/TrackTile.hpp"

namespace OrvoBase::Core::GameTemplates::CarGame {

class TrackGenerator : public engine::Component {
  public:
    enum class Direction { Forward = 0, Backward = 1 };

    struct TileData {
        std::vector<engine::Ref<TrackTile>> TileGroup;  // interchangeable templates of one kind
        ConnectionData Connections;                     // given to every template of the group
        int OccurenceFactor = 1;                        // weight in the random choice
        int GuaranteedSpawn = 0;                        // candidacies after which the entry is forced
        int CurrentSpawn = 0;                           // candidacies since it was last chosen
    };

    struct SectionData {
        CarGame::Section Section = CarGame::Section::Background;
        std::string SortingLayerOverride;
        int SortOrder = 0;
        float DistanceFromCamera = 0.f;  // the layer's z is this plus the car camera's world z
    };

    static constexpr float kOriginLimit = 500.f;

    engine::Ref<engine::Transform> _trackParentTransform;
    bool _autoGenerateTrack = false;
    float _trackBufferDistance = 100.f;
    std::vector<TileData> _tilePalette;
    std::vector<SectionData> _sectionOverrides;
    engine::Vec2 _trackScope{0, 0};                        // x: the left end's x, y: the right end's
    engine::Vec2i _trackScopeConnections{0, 0};            // x: open at the left end, y: at the right end
    std::vector<engine::Ref<TrackTile>> _activeTrackList;  // left to right

    void start() override;
    void lateUpdate() override;

    // One frame's work for a car at x moving with speedFactor (what lateUpdate does with the car's
    // LastX and SpeedFactor).
    void generate(float x, float speedFactor);
    // Lays one tile at the end of the track in dir; false when nothing could be placed.
    bool SpawnTile(Direction dir);
    // Removes the end tile in dir (never the last one).
    void RemoveTile(Direction dir);
    void ApplySectionOverrides(TrackTile& tile) const;
    // Applies the overrides again to every laid tile (after the values changed).
    void ReapplySectionOverrides();

    std::vector<int> scopeConnections() const { return {_trackScopeConnections.x, _trackScopeConnections.y}; }
    void setScopeConnections(const std::vector<int>& v);

  private:
    void shift(float d);
    void logOnce(const std::string& cause, const std::string& line);
    bool _prepared = false;
    std::vector<bool> _skipped;  // palette entries with a template that is not a track tile
    std::set<std::string> _logged;
};

}  // namespace OrvoBase::Core::GameTemplates::CarGame
