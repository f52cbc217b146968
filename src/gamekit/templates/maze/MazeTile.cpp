/*
 * Passes pointer down, up and enter on a cell to the maze's generator and makes no path decision
 * itself. The rest is state for others to set: links, picture and colour. Picture and colour
 * writes go through one cached renderer lookup, which also records the renderer's first colour as
 * the default.
 */
#include "gamekit/templates/maze/MazeTile.hpp"

#include <algorithm>

#include "engine/core/Object.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "gamekit/templates/maze/MazeGenerator.hpp"

using namespace engine;

namespace OrvoBase::Core::GameTemplates::Maze {

// Looks the renderer up once. _found is set even when there is none, so the search is not repeated
// and the callers just skip the picture. The default colour is taken here, before SetColor or
// EnableTile can overwrite it.
SpriteRenderer* MazeTile::renderer() {
    if (!_found) {
        _found = true;
        _spriteRenderer = Ref<SpriteRenderer>(object().getComponent<SpriteRenderer>());
        if (_spriteRenderer) _defaultColor = _spriteRenderer->color;
    }
    return _spriteRenderer.get();
}

// A generator given through setGenerator beforehand is kept; the walk up two parents runs only
// when none is set. If that finds none, pointer events do nothing.
void MazeTile::start() {
    renderer();
    // The generator sits on the maze root: tile -> grid parent -> maze root.
    if (!_mazeGenerator)
        if (Transform* p = transform().parent())
            if (Transform* root = p->parent())
                _mazeGenerator = Ref<MazeGenerator>(root->object().getComponent<MazeGenerator>());
}

void MazeTile::setGenerator(MazeGenerator* g) { _mazeGenerator = Ref<MazeGenerator>(g); }

void MazeTile::OnPointerDown() {
    if (MazeGenerator* g = _mazeGenerator.get()) g->Tile_OnPointerDown(this);
}
void MazeTile::OnPointerUp() {
    if (MazeGenerator* g = _mazeGenerator.get()) g->Tile_OnPointerUp(this);
}
void MazeTile::OnPointerEnter() {
    if (MazeGenerator* g = _mazeGenerator.get()) g->Tile_OnPointerEnter(this);
}

Color MazeTile::CurrentColor() const { return _spriteRenderer ? _spriteRenderer->color : _defaultColor; }

void MazeTile::SetColor(Color c) {
    if (SpriteRenderer* r = renderer()) r->color = c;
}

void MazeTile::EnableTile(const AssetRef<Sprite>& sprite, Color color) {
    _enabled = true;
    if (SpriteRenderer* r = renderer()) {
        r->setEnabled(true);
        r->color = color;
        // An empty sprite keeps the picture already there; the colour is replaced either way.
        if (sprite) r->sprite = sprite;
    }
}

void MazeTile::DisableTile() {
    _enabled = false;
    if (SpriteRenderer* r = renderer()) r->setEnabled(false);
}

// Empties only this tile's own lists; a neighbour that names this tile keeps its entry.
void MazeTile::ClearInletsAndOutlets() {
    _inlets.clear();
    _outlets.clear();
    SetColor(_defaultColor);
}

void MazeTile::AddOutlets(MazeTile* tile) {
    for (auto& t : _outlets)
        if (t.get() == tile) return;
    _outlets.push_back(Ref<MazeTile>(tile));
}

void MazeTile::AddInlets(MazeTile* tile) {
    for (auto& t : _inlets)
        if (t.get() == tile) return;
    _inlets.push_back(Ref<MazeTile>(tile));
}

std::vector<MazeTile*> MazeTile::GetInlets() const {
    std::vector<MazeTile*> out;
    // A link whose tile is gone is skipped, so the result can be shorter than _inlets.
    for (auto& t : _inlets)
        if (t) out.push_back(t.get());
    return out;
}

std::vector<MazeTile*> MazeTile::GetOutlets() const {
    std::vector<MazeTile*> out;
    for (auto& t : _outlets)
        if (t) out.push_back(t.get());
    return out;
}

const Sprite* MazeTile::ShownSprite() const {
    if (!_enabled || !_spriteRenderer) return nullptr;
    return _spriteRenderer->sprite.asset.get();
}

}  // namespace OrvoBase::Core::GameTemplates::Maze

using MazeTile = OrvoBase::Core::GameTemplates::Maze::MazeTile;
ENGINE_COMPONENT(MazeTile, "MazeTile") {
    t.field("_inlets", &MazeTile::_inlets);
    t.field("_outlets", &MazeTile::_outlets);
    t.field("_isStartTile", &MazeTile::_isStartTile);
    t.field("_isEndTile", &MazeTile::_isEndTile);
    t.field("_isCorrectTile", &MazeTile::_isCorrectTile);
}
