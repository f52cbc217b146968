/*
 * Keeps a strip of tiles laid around the car. The strip is described by _trackScope (x the
 * backward end, y the forward end), by the open connection at both ends, and by _activeTrackList,
 * ordered from backward to forward; laying, removing and shifting must change these together. Each
 * late step generate first pulls the scene back toward the origin if needed, then lays tiles until
 * both ends are a buffer away, then drops a tile far behind the car. SpawnTile picks a palette
 * entry whose connection fits the open end, by guarantee first and by weight otherwise.
 */
#include "gamekit/templates/car_game/TrackGenerator.hpp"

#include <cmath>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/render/VirtualCamera.hpp"
#include "engine/scene/Instantiate.hpp"
#include "gamekit/templates/car_game/CarController.hpp"
#include "gamekit/templates/car_game/CarGameCameraController.hpp"

using namespace engine;

namespace OrvoBase::Core::GameTemplates::CarGame {

namespace {
const char* dirName(TrackGenerator::Direction d) {
    return d == TrackGenerator::Direction::Forward ? "Forward" : "Backward";
}
}  // namespace

// The first value is the connection open at the backward end, the second the one at the forward
// end. A list of another length leaves both as they were.
void TrackGenerator::setScopeConnections(const std::vector<int>& v) {
    if (v.size() == 2)
        _trackScopeConnections = {v[0], v[1]};
    else
        log::error(
            "TrackGenerator on " + object().path() + ": _trackScopeConnections needs two values; kept at (" +
            std::to_string(_trackScopeConnections.x) + ", " + std::to_string(_trackScopeConnections.y) + ")");
}

// The cause is the key and the line is the text: insert reports true just the first time a cause
// is seen. Without this, a lasting fault would log again at every late step.
void TrackGenerator::logOnce(const std::string& cause, const std::string& line) {
    if (_logged.insert(cause).second) log::error("TrackGenerator on " + object().path() + ": " + line);
}

void TrackGenerator::start() {
    // Every template of an entry takes the entry's connections; an entry holding something that is not a
    // track tile is left out of the choice.
    _skipped.assign(_tilePalette.size(), false);
    for (size_t i = 0; i < _tilePalette.size(); ++i) {
        TileData& e = _tilePalette[i];
        for (size_t k = 0; k < e.TileGroup.size(); ++k) {
            if (TrackTile* t = e.TileGroup[k].get()) {
                // SpawnTile matches on the entry's connections but reads the new open end from the
                // laid tile, so the two have to agree before the first tile is laid.
                t->Connections = e.Connections;
            } else {
                log::error("TrackGenerator on " + object().path() + ": _tilePalette[" + std::to_string(i) +
                           "].TileGroup[" + std::to_string(k) +
                           "] is not a track tile; the entry is skipped");
                _skipped[i] = true;
            }
        }
    }
    _prepared = true;
}

void TrackGenerator::lateUpdate() {
    if (!_autoGenerateTrack) return;
    CarController* car = CarController::Instance();
    if (!car) {
        logOnce("no car", "there is no car; no track is laid");
        return;
    }
    generate(car->LastX, car->SpeedFactor);
}

void TrackGenerator::generate(float x, float speedFactor) {
    // Covers a call that comes before start; a later start repeats the same preparation.
    if (!_prepared) start();
    if (!_trackParentTransform) {
        logOnce("no parent", "_trackParentTransform is not set; no track is laid");
        return;
    }
    if (std::fabs(x) > kOriginLimit) {
        // One limit is taken off, toward the origin: with the limit L, a car at L + 3 goes on at
        // 3, and one at -L - 3 at -3.
        const float d = x >= 0 ? -kOriginLimit : kOriginLimit;
        shift(d);
        // The car's LastX follows at its next late step; this frame works with where the car now is.
        x += d;
    }
    const float b = _trackBufferDistance;
    // With b = 50, x = 100, the forward end at 120 and tiles 20 wide, two tiles are laid: the end
    // moves to 140, then to 160, which is 60 ahead. The break matters because a failed spawn
    // leaves the end where it was and the loop would not finish.
    while (_trackScope.y - x < b)
        if (!SpawnTile(Direction::Forward)) break;
    while (x - _trackScope.x < b)
        if (!SpawnTile(Direction::Backward)) break;
    // At most one tile goes per call, and just behind a moving car. Removing starts at 1.5 buffers
    // while laying stops at one, so a tile up to half a buffer wide is not laid again at once:
    // with b = 50, an end 76 behind is still 56 behind after losing 20.
    if (speedFactor > 0.01f && x - _trackScope.x > 1.5f * b) RemoveTile(Direction::Backward);
    if (speedFactor < -0.01f && _trackScope.y - x > 1.5f * b) RemoveTile(Direction::Forward);
}

// Tiles, camera, car and scope all take the same offset in one call, so the distances between them
// stay as they were. Leaving one out would make the view jump or open a gap between car and track.
void TrackGenerator::shift(float d) {
    for (auto& r : _activeTrackList)
        if (TrackTile* t = r.get()) {
            Transform& tr = t->transform();
            tr.setLocalPosition(tr.localPosition() + Vec3{d, 0, 0});
        }
    if (VirtualCamera* cam = CarGameCameraController::CarCamera.get()) cam->warp({d, 0, 0});
    if (CarController* car = CarController::Instance()) {
        Transform& tr = car->transform();
        tr.setLocalPosition(tr.localPosition() + Vec3{d, 0, 0});
        car->OnOriginShifted(d);
    }
    _trackScope += Vec2{d, d};
}

bool TrackGenerator::SpawnTile(Direction dir) {
    if (!_prepared) start();
    const bool fwd = dir == Direction::Forward;
    const float edge = fwd ? _trackScope.y : _trackScope.x;
    const int wanted = fwd ? _trackScopeConnections.y : _trackScopeConnections.x;
    // Entries added to the palette after start count as not skipped; marks already set are kept.
    _skipped.resize(_tilePalette.size(), false);
    std::vector<size_t> candidates;
    int total = 0;
    for (size_t i = 0; i < _tilePalette.size(); ++i) {
        if (_skipped[i]) continue;
        const ConnectionData& c = _tilePalette[i].Connections;
        if ((fwd ? c.Start : c.End) != wanted) continue;
        candidates.push_back(i);
        total += std::max(0, _tilePalette[i].OccurenceFactor);
    }
    const std::string side = std::string(dirName(dir)) + " " + std::to_string(wanted);
    if (candidates.empty()) {
        logOnce("none " + side, std::string("no palette entry ") + (fwd ? "starts" : "ends") +
                                    " with connection " + std::to_string(wanted) + "; nothing is laid " +
                                    dirName(dir));
        return false;
    }
    // The upper bound is exclusive, so r lies in [0, total) and the walk over the weights below
    // ends on an entry. The draw goes unused when a guaranteed entry is due.
    int r = Random::range(0, total);
    TileData* chosen = nullptr;
    for (size_t i : candidates) {
        TileData& e = _tilePalette[i];
        // The count goes up for all fitting entries, which is why the loop does not stop at the
        // first one due. Counting from 0, an entry with GuaranteedSpawn 3 is due at its third
        // match if it was not drawn before; when several are due, the first in the palette wins
        // and the others stay due.
        ++e.CurrentSpawn;
        if (!chosen && e.CurrentSpawn >= e.GuaranteedSpawn) chosen = &e;
    }
    if (!chosen) {
        if (total <= 0) {
            logOnce("weight " + side, "the entries matching connection " + std::to_string(wanted) +
                                          " weigh 0 in total; nothing is laid " + dirName(dir));
            return false;
        }
        for (size_t i : candidates) {
            TileData& e = _tilePalette[i];
            // Negative weights count as 0 here just as in the total, so both sums agree. Weights
            // 5, 3 and 2 with r = 6: 6 is not below 5, r becomes 1, and 1 is below 3, so the
            // second entry is taken.
            const int w = std::max(0, e.OccurenceFactor);
            if (r < w) {
                chosen = &e;
                break;
            }
            r -= w;
        }
    }
    chosen->CurrentSpawn = 0;
    const size_t index = static_cast<size_t>(chosen - _tilePalette.data());
    if (chosen->TileGroup.empty()) {
        logOnce("group " + std::to_string(index), "_tilePalette[" + std::to_string(index) +
                                                      "].TileGroup is empty; nothing is laid " +
                                                      dirName(dir));
        return false;
    }
    TrackTile* tpl =
        chosen->TileGroup[static_cast<size_t>(Random::range(0, static_cast<int>(chosen->TileGroup.size())))]
            .get();
    if (!tpl) return false;  // destroyed since the first frame
    const float w = tpl->TileWidth;
    // A width above 0 is what moves the end outward and lets the laying loops in generate finish.
    // Written as a negation, the test turns away NaN as well.
    if (!(w > 0)) {
        logOnce("width " + std::to_string(index),
                "the tile " + tpl->object().name() + " of _tilePalette[" + std::to_string(index) +
                    "] has a TileWidth of 0 or less; nothing is laid " + dirName(dir));
        return false;
    }
    Ref<Object> copy = instantiate(tpl->object(), _trackParentTransform.get(), false);
    Object* o = copy.get();
    TrackTile* tile = o ? o->getComponent<TrackTile>() : nullptr;
    if (!tile) return false;
    o->setName(tpl->object().name());
    // Tiles are placed by their middle: a forward end at 120 and a width of 20 put the tile at 130
    // and move the end to 140.
    o->transform().setLocalPosition({fwd ? edge + w / 2 : edge - w / 2, 0, 0});
    ApplySectionOverrides(*tile);
    if (fwd) {
        _trackScope.y += w;
        _trackScopeConnections.y = tile->Connections.End;
        _activeTrackList.emplace_back(tile);
    } else {
        _trackScope.x -= w;
        _trackScopeConnections.x = tile->Connections.Start;
        // Backward tiles go in at the front, since RemoveTile takes the outermost tile from the
        // matching end of the list.
        _activeTrackList.insert(_activeTrackList.begin(), Ref<TrackTile>(tile));
    }
    // Activated last, when position and layer overrides are already in place.
    o->setActive(true);
    return true;
}

void TrackGenerator::RemoveTile(Direction dir) {
    // The last tile stays: without it there is no neighbour to read the open connection from.
    if (_activeTrackList.size() <= 1) return;
    const bool fwd = dir == Direction::Forward;
    Ref<TrackTile> gone = fwd ? _activeTrackList.back() : _activeTrackList.front();
    if (fwd)
        _activeTrackList.pop_back();
    else
        _activeTrackList.erase(_activeTrackList.begin());
    const float w = gone ? gone->TileWidth : 0.f;
    if (fwd) {
        // Undoes what SpawnTile did to this end: 140 less a width of 20 is 120 again, and the open
        // connection is now that of the new outermost tile.
        _trackScope.y -= w;
        if (TrackTile* last = _activeTrackList.back().get()) _trackScopeConnections.y = last->Connections.End;
    } else {
        _trackScope.x += w;
        if (TrackTile* first = _activeTrackList.front().get())
            _trackScopeConnections.x = first->Connections.Start;
    }
    if (gone) destroy(&gone->object());
}

// For each override the first layer of that section is changed and further layers of the same
// section are left alone. Without a car camera, its z counts as 0.
void TrackGenerator::ApplySectionOverrides(TrackTile& tile) const {
    VirtualCamera* cam = CarGameCameraController::CarCamera.get();
    const float camZ = cam ? cam->transform().position().z : 0.f;
    for (const SectionData& s : _sectionOverrides) {
        for (Layer& l : tile.Layers) {
            if (l.Section != s.Section) continue;
            if (SortingGroup* g = l.LayerSortingGroup.get()) {
                g->sortingLayerName = s.SortingLayerOverride;
                g->sortingOrder = s.SortOrder;
                // The distance is measured from the camera's z: a camera at -60 and a distance of
                // 70 give a local z of 10. The group's local x and y are set to 0.
                g->transform().setLocalPosition({0, 0, s.DistanceFromCamera + camZ});
            }
            break;
        }
    }
}

// Tiles get their overrides when they are laid, so a later change to _sectionOverrides or to the
// camera's z reaches the tiles already standing through this call.
void TrackGenerator::ReapplySectionOverrides() {
    for (auto& r : _activeTrackList)
        if (TrackTile* t = r.get()) ApplySectionOverrides(*t);
}

}  // namespace OrvoBase::Core::GameTemplates::CarGame

namespace CarGame = OrvoBase::Core::GameTemplates::CarGame;

using TrackTileData = CarGame::TrackGenerator::TileData;
ENGINE_RECORD(TrackTileData, "TrackGenerator.TileData") {
    t.field("TileGroup", &TrackTileData::TileGroup);
    t.field("Connections", &TrackTileData::Connections);
    t.field("OccurenceFactor", &TrackTileData::OccurenceFactor);
    t.field("GuaranteedSpawn", &TrackTileData::GuaranteedSpawn);
    // The running count is a registered field too, so an entry can begin with a count above 0 and
    // be due sooner.
    t.field("CurrentSpawn", &TrackTileData::CurrentSpawn);
}

using TrackSectionData = CarGame::TrackGenerator::SectionData;
ENGINE_RECORD(TrackSectionData, "TrackGenerator.SectionData") {
    t.field("Section", &TrackSectionData::Section);
    t.field("SortingLayerOverride", &TrackSectionData::SortingLayerOverride);
    t.field("SortOrder", &TrackSectionData::SortOrder);
    t.field("DistanceFromCamera", &TrackSectionData::DistanceFromCamera);
}

using TrackGenerator = CarGame::TrackGenerator;
ENGINE_COMPONENT(TrackGenerator, "OrvoBase.Core.GameTemplates.CarGame.TrackGenerator") {
    t.field("_trackParentTransform", &TrackGenerator::_trackParentTransform);
    t.field("_autoGenerateTrack", &TrackGenerator::_autoGenerateTrack);
    t.field("_trackBufferDistance", &TrackGenerator::_trackBufferDistance);
    t.field("_tilePalette", &TrackGenerator::_tilePalette);
    t.field("_sectionOverrides", &TrackGenerator::_sectionOverrides);
    t.field("_trackScope", &TrackGenerator::_trackScope);
    // Goes through accessors because the data is a list while the member is a pair; the setter
    // checks the length.
    t.property<std::vector<int>>("_trackScopeConnections", &TrackGenerator::scopeConnections,
                                 &TrackGenerator::setScopeConnections);
    t.field("_activeTrackList", &TrackGenerator::_activeTrackList);
    t.op("ReapplySectionOverrides", &TrackGenerator::ReapplySectionOverrides);
}
