#pragma once
// The pieces of the endless track: a tile is a side-view scenery strip TileWidth units wide whose
// parallax layers are sorted and placed in depth by the track generator; two tiles fit side by side
// when the right one's Start equals the left one's End.
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/render/SortingGroup.hpp"

namespace OrvoBase::Core::GameTemplates::CarGame {

struct ConnectionData {
    int Start = 0;  // at the tile's left edge
    int End = 0;    // at its right edge
};

enum class Section { Background = 0, Midground = 1, Ground = 2, Foreground = 3 };

struct Layer {
    CarGame::Section Section = CarGame::Section::Background;
    // Sets sorting layer and order for every picture below the layer's object.
    engine::Ref<engine::SortingGroup> LayerSortingGroup;
};

class TrackTile : public engine::Component {
  public:
    float TileWidth = 20.f;  // world units along x
    ConnectionData Connections;
    std::vector<Layer> Layers;
};

// A plain scenery tile.
class FillerTile : public TrackTile {};

}  // namespace OrvoBase::Core::GameTemplates::CarGame
