/*
 * Registers the track tile types and their fields by name with the engine's type registry; it
 * holds no behaviour of its own.
 */
#include "gamekit/templates/car_game/TrackTile.hpp"

#include "engine/core/TypeRegistry.hpp"

namespace CarGame = OrvoBase::Core::GameTemplates::CarGame;

namespace {
// The numbers repeat the values of the Section enum in the header, so a change there has to be
// made here as well.
[[maybe_unused]] const bool g_sections = engine::registerEnum<CarGame::Section>(
    {{"Background", 0}, {"Midground", 1}, {"Ground", 2}, {"Foreground", 3}});
}  // namespace

using ConnectionData = CarGame::ConnectionData;
ENGINE_RECORD(ConnectionData, "CarGame.ConnectionData") {
    t.field("Start", &ConnectionData::Start);
    t.field("End", &ConnectionData::End);
}

using TrackLayer = CarGame::Layer;
ENGINE_RECORD(TrackLayer, "CarGame.Layer") {
    t.field("Section", &TrackLayer::Section);
    t.field("LayerSortingGroup", &TrackLayer::LayerSortingGroup);
}

using TrackTile = CarGame::TrackTile;
ENGINE_COMPONENT(TrackTile, "OrvoBase.Core.GameTemplates.CarGame.TrackTile") {
    t.field("TileWidth", &TrackTile::TileWidth);
    t.field("Connections", &TrackTile::Connections);
    t.field("Layers", &TrackTile::Layers);
}

using FillerTile = CarGame::FillerTile;
// Takes over the fields of TrackTile, since FillerTile adds none.
ENGINE_COMPONENT(FillerTile, "OrvoBase.Core.GameTemplates.CarGame.FillerTile") { t.base<TrackTile>(); }
