/*
 * Holds one grid maze and turns pointer events on its tiles into a drawn path, or into edits of
 * the maze itself. In Play mode a press on the start tile or the path's head opens a stroke, and
 * entering tiles extends the path along their links or takes back its last step. In Draw mode the
 * same stroke links tiles, and in Erase mode it clears links. _startConnecting marks an open
 * stroke and _previousTile its latest tile, so press, enter and release have to arrive in that
 * order. Completion is reported once and then stops further play.
 */
#include "gamekit/templates/maze/MazeGenerator.hpp"

#include <cmath>
#include <glm/geometric.hpp>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/scene/Instantiate.hpp"
#include "gamekit/templates/maze/MazeTile.hpp"

using namespace engine;

namespace OrvoBase::Core::GameTemplates::Maze {

namespace {
bool contains(const std::vector<MazeTile*>& v, const MazeTile* t) {
    for (MazeTile* x : v)
        if (x == t) return true;
    return false;
}
bool anyEnabled(const std::vector<MazeTile*>& v) {
    for (MazeTile* x : v)
        if (x->IsTileEnabled()) return true;
    return false;
}
}  // namespace

void MazeGenerator::awake() {
    // Tiles placed in content get their generator here; those made by GenerateMaze get it when
    // they are created.
    for (auto& t : _mazeTiles)
        if (t) t->setGenerator(this);
}

void MazeGenerator::start() {
    if (_currentMode == Mode::Play) {
        // Dropping the old handler first keeps a repeated start from reporting each tile twice.
        OnTileChanged.removeListener(_handleListener);
        _handleListener = OnTileChanged.addListener(this, &MazeGenerator::CorrectAndIncorrectHandle);
    } else {
        // Starting in an editing mode rebuilds the grid and replaces the children of _mazeParent.
        GenerateMaze();
    }
}

std::string MazeGenerator::nameOf(const MazeTile* t) const {
    for (size_t i = 0; i < _mazeTiles.size(); ++i)
        if (_mazeTiles[i].get() == t) return t->object().name() + " (tile " + std::to_string(i) + ")";
    return t ? t->object().name() : std::string("none");
}

bool MazeGenerator::Validate() const {
    bool ok = true;
    // Records the failure and carries on, so a single run lists all the problems found.
    auto fail = [&](const std::string& m) {
        ok = false;
        log::error("MazeGenerator on " + object().name() + ": " + m);
    };
    int starts = 0, ends = 0;
    const float pitch = _size + _spacing;
    for (const auto& ref : _mazeTiles) {
        const MazeTile* t = ref.get();
        if (!t) {
            fail("an entry of _mazeTiles is empty");
            continue;
        }
        starts += t->IsStartTile() ? 1 : 0;
        ends += t->IsEndTile() ? 1 : 0;
        auto neighbour = [&](const MazeTile* o) {
            // Neighbours lie one pitch apart along one axis. With size 1, spacing 0.1 and a parent
            // scale of 2 the step must be 2.2, give or take 0.11. The sum alone would also accept
            // an offset of (1.1, 1.1), hence the second condition.
            const Vec3 d = o->transform().position() - t->transform().position();
            const float step = std::fabs(d.x) + std::fabs(d.y);
            const float scale =
                t->transform().parent() ? std::fabs(t->transform().parent()->lossyScale().x) : 1.f;
            return std::fabs(step - pitch * scale) < 0.05f * pitch * scale &&
                   (std::fabs(d.x) < 1e-3f || std::fabs(d.y) < 1e-3f);
        };
        int correctOutlets = 0;
        for (MazeTile* o : t->GetOutlets()) {
            if (!neighbour(o))
                fail(nameOf(t) + " has an outlet to " + nameOf(o) + ", which is not its neighbour");
            if (!contains(o->GetInlets(), t))
                fail(nameOf(t) + " has an outlet to " + nameOf(o) + ", which does not list it as an inlet");
            correctOutlets += o->IsCorrectTile() ? 1 : 0;
        }
        for (MazeTile* i : t->GetInlets()) {
            if (!neighbour(i))
                fail(nameOf(t) + " has an inlet from " + nameOf(i) + ", which is not its neighbour");
            if (!contains(i->GetOutlets(), t))
                fail(nameOf(t) + " has an inlet from " + nameOf(i) + ", which does not list it as an outlet");
        }
        // Exactly one correct outlet keeps the route unambiguous, as GetCorrectTiles follows the
        // first one it meets.
        if (t->IsCorrectTile() && !t->IsEndTile() && correctOutlets != 1)
            fail(nameOf(t) + " is correct but has " + std::to_string(correctOutlets) +
                 " correct outlets (one expected)");
    }
    if (starts != 1) fail("holds " + std::to_string(starts) + " start tiles (one expected)");
    if (ends != 1) fail("holds " + std::to_string(ends) + " end tiles (one expected)");
    return ok;
}

void MazeGenerator::GenerateMaze() {
    if (_width <= 0 || _height <= 0 || _size < 0.5f) {
        log::error("Width and Height cannot be zero. And Size cannot be less than 0.5");
        return;
    }
    Transform* parent = _mazeParent.get();
    Object* tpl = _mazeTileTemplate.get();
    if (!parent || !tpl) {
        log::error("MazeGenerator on " + object().name() + ": _mazeParent or _mazeTileTemplate is not set");
        return;
    }
    // Going from the last child down keeps the remaining indices valid even if a destroyed child
    // leaves the list at once.
    for (int i = parent->childCount() - 1; i >= 0; --i) destroy(&parent->child(i)->object());
    _mazeTiles.clear();
    const float pitch = _size + _spacing;
    for (int r = 0; r < _height; ++r)
        for (int c = 0; c < _width; ++c) {
            // Centres the grid on the origin: 4 columns at pitch 1.1 run from -1.65 to 1.65.
            const Vec3 at{(static_cast<float>(c) - static_cast<float>(_width - 1) / 2.f) * pitch,
                          (static_cast<float>(r) - static_cast<float>(_height - 1) / 2.f) * pitch, 0};
            Ref<Object> o = instantiate(*tpl, at, Quat{1, 0, 0, 0}, parent);
            if (!o) continue;
            o->transform().setPosition(at);
            o->transform().setLocalScale(Vec3(_size));
            o->setActive(true);
            if (auto* t = o->getComponent<MazeTile>()) {
                t->setGenerator(this);
                _mazeTiles.push_back(Ref<MazeTile>(t));
            }
        }
}

void MazeGenerator::ChangeTool(int tool) {
    // The range check guards the cast; other numbers leave the mode as it is.
    if (tool >= 0 && tool <= 2) _currentMode = static_cast<Mode>(tool);
}

void MazeGenerator::ResetMaze() {
    for (auto& t : _mazeTiles)
        if (t) t->DisableTile();
}

// Starts at the start tile and follows the first correct outlet until the end tile. The list is
// empty without a start tile, and stops short of the end where no correct outlet follows.
std::vector<MazeTile*> MazeGenerator::GetCorrectTiles() const {
    std::vector<MazeTile*> out;
    MazeTile* start = nullptr;
    for (auto& t : _mazeTiles)
        if (t && t->IsStartTile()) start = t.get();
    if (!start) return out;
    out.push_back(start);
    // At most as many steps as the grid holds: a cycle of correct tiles cannot loop for ever.
    MazeTile* cur = start;
    while (!cur->IsEndTile() && out.size() < _mazeTiles.size()) {
        MazeTile* next = nullptr;
        for (MazeTile* o : cur->GetOutlets())
            if (o->IsCorrectTile()) {
                next = o;
                break;
            }
        if (!next) break;
        out.push_back(next);
        cur = next;
    }
    return out;
}

MazeGenerator::Orientation MazeGenerator::GetOrientation(Vec3 posA, Vec3 posB) {
    Vec3 d = posB - posA;
    d = glm::length(d) < 0.00001f ? Vec3(0) : glm::normalize(d);
    // The vertical share decides, so an exact diagonal counts as Top or Bottom. Two equal
    // positions give a zero vector and thus Right.
    if (d.y > -0.5f && d.y < 0.5f) return d.x < -0.5f ? Orientation::Left : Orientation::Right;
    return d.y > 0.5f ? Orientation::Top : Orientation::Bottom;
}

// Runs on each tile change in Play mode. Steps back are included, so returning to a correct tile
// reports it again.
void MazeGenerator::CorrectAndIncorrectHandle(MazeTile*, MazeTile* current) {
    if (!current) return;
    if (current->IsCorrectTile())
        OnCorrectTileEnter.invoke(current);
    else
        OnIncorrectTileEnter.invoke(current);
}

// Picks the piece for a tile from the direction in which the path leaves it (o) and the one in
// which it came in (entered). Corners are named by their place in a rectangle: moving right and
// then up passes its bottom right, so Top with Right gives BottomRight. Going straight on gives a
// straight piece.
const AssetRef<Sprite>& MazeGenerator::PieceFor(Orientation o, Orientation entered) const {
    const MazeSprites& s = _mazeTileTextures;
    using O = Orientation;
    switch (o) {
        case O::Top:
            return entered == O::Left ? s.BottomLeft : entered == O::Right ? s.BottomRight : s.Vertical;
        case O::Bottom:
            return entered == O::Left ? s.TopLeft : entered == O::Right ? s.TopRight : s.Vertical;
        case O::Left:
            return entered == O::Top ? s.TopRight : entered == O::Bottom ? s.BottomRight : s.Horizontal;
        case O::Right:
        default:
            return entered == O::Top ? s.TopLeft : entered == O::Bottom ? s.BottomLeft : s.Horizontal;
    }
}

void MazeGenerator::complete(MazeTile* tile) {
    // Set before the event, so a listener that causes more pointer input finds play already
    // closed.
    _mazeCompleteInvoked = true;
    log::info("MazeGenerator: maze complete at " + nameOf(tile));
    OnMazeComplete.invoke(tile);
}

void MazeGenerator::Tile_OnPointerDown(MazeTile* tile) {
    if (!tile) return;
    if (_currentMode == Mode::Draw) {
        _startConnecting = true;
        _previousTile = Ref<MazeTile>(tile);
        const Color c = tile->CurrentColor();
        // An unpainted tile starts a stroke in the next highlight colour, going round the list:
        // with 3 colours, index 4 takes the second. A painted tile hands its own colour on to the
        // stroke.
        if (c == _defaultColor && !_highlightColors.empty()) {
            _selectedColor = _highlightColors[static_cast<size_t>(_colorIndex) % _highlightColors.size()];
            ++_colorIndex;
        } else {
            _selectedColor = c;
        }
        tile->SetColor(_selectedColor);
        return;
    }
    if (_currentMode == Mode::Erase) {
        _startConnecting = true;
        tile->ClearInletsAndOutlets();
        return;
    }
    if (_mazeCompleteInvoked) return;
    _previousTile = Ref<MazeTile>(tile);
    // Reported before the test below, so listeners hear of presses on tiles that cannot start a
    // stroke.
    OnPointerDown.invoke(tile);
    // The head is the tile where the path stops: enabled, with none of its outlets enabled.
    // Pressing it resumes a path after a release.
    const bool head = tile->IsTileEnabled() && !anyEnabled(tile->GetOutlets());
    if (!tile->IsStartTile() && !head) return;
    _startConnecting = true;
    tile->EnableTile(_startTileTexture, _mazeTileColor);
    if (!_mazeStartInvoked) {
        _mazeStartInvoked = true;
        OnMazeStart.invoke(tile);
    }
}

void MazeGenerator::Tile_OnPointerEnter(MazeTile* tile) {
    if (!tile || !_startConnecting) return;
    MazeTile* prev = _previousTile.get();
    if (_currentMode == Mode::Draw) {
        if (!prev || prev == tile) return;
        // These two checks keep a link one-way: dragging back over a pair already joined from tile
        // to prev adds no reverse link.
        if (!contains(prev->GetInlets(), tile)) prev->AddOutlets(tile);
        if (!contains(tile->GetOutlets(), prev)) tile->AddInlets(prev);
        tile->SetColor(_selectedColor);
        _previousTile = Ref<MazeTile>(tile);
        return;
    }
    if (_currentMode == Mode::Erase) {
        tile->ClearInletsAndOutlets();
        return;
    }
    if (_mazeCompleteInvoked || !prev || tile == prev) return;
    if (!tile->IsTileEnabled()) {
        const std::vector<MazeTile*> inlets = tile->GetInlets();
        // The path grows only along an authored link from prev to this tile; entering any other
        // unlit tile changes nothing.
        if (!contains(inlets, prev)) return;
        // Fires before the tile is enabled, so listeners see the path as it was before this step.
        OnTileChanged.invoke(prev, tile);
        MazeTile* fromStart = nullptr;
        for (MazeTile* i : inlets)
            if (i->IsStartTile()) fromStart = i;
        const bool vertical = [&] {
            const Vec3 from = fromStart ? fromStart->transform().position() : [&] {
                for (MazeTile* i : inlets)
                    if (i->IsTileEnabled()) return i->transform().position();
                return prev->transform().position();
            }();
            const Orientation o = GetOrientation(from, tile->transform().position());
            // Only now is it known how the path leaves prev, so prev is redrawn with the fitting
            // piece. This must read _previousOrientation before it is overwritten. Next to the
            // start tile the redraw is skipped, which leaves the start picture in place.
            if (!fromStart) prev->EnableTile(PieceFor(o, _previousOrientation), _mazeTileColor);
            _previousOrientation = o;
            return o == Orientation::Top || o == Orientation::Bottom;
        }();
        // The new tile gets a straight piece for now; the next step may turn it into a corner.
        tile->EnableTile(vertical ? _mazeTileTextures.Vertical : _mazeTileTextures.Horizontal,
                         _mazeTileColor);
        _previousTile = Ref<MazeTile>(tile);
        if (tile->IsEndTile()) {
            // Replaces the straight piece just set, before the completion listeners run.
            tile->EnableTile(_endTileTexture, _mazeTileColor);
            complete(tile);
        }
        return;
    }
    // Back along the last link only.
    if (!contains(tile->GetOutlets(), prev)) return;
    // Stepping back is handled here: the tile is lit and prev follows it, so prev is about to
    // leave the path.
    OnTileChanged.invoke(prev, tile);
    for (MazeTile* i : tile->GetInlets())
        if (i->IsTileEnabled()) {
            // Restores the direction in which the path entered this tile, so that the next step
            // forward picks the right corner. The start tile may have no lit inlet; the old value
            // then stays, and it is not used for redrawing there.
            _previousOrientation = GetOrientation(i->transform().position(), tile->transform().position());
            break;
        }
    prev->DisableTile();
    _previousTile = Ref<MazeTile>(tile);
}

void MazeGenerator::Tile_OnPointerUp(MazeTile* tile) {
    if (!_startConnecting) return;
    _startConnecting = false;
    if (_currentMode != Mode::Play) return;
    // Listeners get the last tile the stroke reached, which need not be the one under the pointer.
    OnPointerUp.invoke(_previousTile.get());
    // A second way to finish, for a release on the end tile while one of its inlets is lit. The
    // flag keeps it from repeating a completion already reported on entering.
    if (!_mazeCompleteInvoked && tile && tile->IsEndTile() && anyEnabled(tile->GetInlets())) complete(tile);
}

// Describes the nested sprite set field by field; the component registered below uses it for
// _mazeTileTextures.
ENGINE_RECORD(MazeGenerator::MazeSprites, "MazeSprites") {
    using S = MazeGenerator::MazeSprites;
    t.field("TopLeft", &S::TopLeft);
    t.field("TopRight", &S::TopRight);
    t.field("BottomLeft", &S::BottomLeft);
    t.field("BottomRight", &S::BottomRight);
    t.field("Horizontal", &S::Horizontal);
    t.field("Vertical", &S::Vertical);
}

}  // namespace OrvoBase::Core::GameTemplates::Maze

using MazeGenerator = OrvoBase::Core::GameTemplates::Maze::MazeGenerator;
ENGINE_COMPONENT(MazeGenerator, "MazeGenerator") {
    t.field("OnPointerDown", &MazeGenerator::OnPointerDown);
    t.field("OnPointerUp", &MazeGenerator::OnPointerUp);
    t.field("OnMazeStart", &MazeGenerator::OnMazeStart);
    t.field("OnMazeComplete", &MazeGenerator::OnMazeComplete);
    t.field("OnCorrectTileEnter", &MazeGenerator::OnCorrectTileEnter);
    t.field("OnIncorrectTileEnter", &MazeGenerator::OnIncorrectTileEnter);
    t.field("OnTileChanged", &MazeGenerator::OnTileChanged);
    t.field("_mazeTileTextures", &MazeGenerator::_mazeTileTextures);
    t.field("_startTileTexture", &MazeGenerator::_startTileTexture);
    t.field("_endTileTexture", &MazeGenerator::_endTileTexture);
    t.field("_mazeTileColor", &MazeGenerator::_mazeTileColor);
    t.field("_uniqueName", &MazeGenerator::_uniqueName);
    t.field("_width", &MazeGenerator::_width);
    t.field("_height", &MazeGenerator::_height);
    t.field("_size", &MazeGenerator::_size);
    t.field("_spacing", &MazeGenerator::_spacing);
    t.field("_mazeParent", &MazeGenerator::_mazeParent);
    t.field("_mazeTileTemplate", &MazeGenerator::_mazeTileTemplate);
    t.field("_currentMode", &MazeGenerator::_currentMode);
    t.field("_mazeTiles", &MazeGenerator::_mazeTiles);
    t.field("_defaultColor", &MazeGenerator::_defaultColor);
    t.field("_highlightColors", &MazeGenerator::_highlightColors);
    t.op("GenerateMaze", &MazeGenerator::GenerateMaze);
    t.op("ChangeTool", &MazeGenerator::ChangeTool);
    t.op("ResetMaze", &MazeGenerator::ResetMaze);
}
