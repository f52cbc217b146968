/*
 * Runs one drag move of the puzzle at a time. Draggable_OnPointerDown must come first: it stores
 * the strip and the place it left, from which Container_OnHandle works out the strips to shift.
 * Dragging is locked while the tweens run; arrived, called when the dragged strip lands, either
 * unlocks it or ends the game. No board is stored: which strip is on which place is worked out
 * from the strips' positions. A failed check in start sets _broken, and both handlers then return
 * at once.
 */
#include "gamekit/templates/slide_puzzle/SlidePuzzleManager.hpp"

#include <glm/geometric.hpp>

#include "engine/anim/Tweens.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "gamekit/framework/MiniGame.hpp"
#include "gamekit/kit/Draggable.hpp"
#include "gamekit/kit/SpriteRendererGroup.hpp"

using namespace engine;

namespace OrvoBase::Core::GameTemplates::SlidePuzzle {

// Other methods index these lists by strip or place up to 2 and dereference the entries, so each
// list must hold exactly three and no strip or slot may be empty.
bool SlidePuzzleManager::valid() const {
    if (_draggables.size() != 3 || _containers.size() != 3 || _positions.size() != 3) return false;
    for (const auto& t : _draggables)
        if (!t || !t->object().getComponent<Draggable>()) return false;
    for (const auto& t : _containers)
        if (!t) return false;
    return true;
}

void SlidePuzzleManager::start() {
    if (!valid()) {
        log::error(
            "SlidePuzzleManager on " + object().name() +
            ": needs three strips with Draggable, three slots and three places; the puzzle stays still");
        _broken = true;
        for (const auto& t : _draggables)
            if (t)
                if (auto* d = t->object().getComponent<Draggable>()) d->SetIsDraggable(false);
        return;
    }
    // A start with two strips on one place, or already solved, cannot be played: lay out 1, 2, 0.
    std::vector<int> order = PlaceOrder();
    const bool shared = order[0] == order[1] || order[1] == order[2] || order[0] == order[2];
    if (shared || IsGameOver()) {
        log::error("SlidePuzzleManager on " + object().name() + ": " +
                   (shared ? "two strips start on one place" : "the strips start solved") +
                   "; laid out in the order 1, 2, 0");
        // Indexed by place, giving the strip: strip 1 goes to place 0, strip 2 to place 1 and
        // strip 0 to place 2. With the default places strip 0 is then right of centre, so the
        // puzzle is unsolved.
        const int layout[3] = {1, 2, 0};
        for (int place = 0; place < 3; ++place) {
            Transform& t = *_draggables[static_cast<size_t>(layout[place])];
            const Vec3 p = _positions[static_cast<size_t>(place)];
            t.setPosition({p.x, p.y, t.position().z});
        }
    }
}

void SlidePuzzleManager::SetupSprites() {
    for (const auto& t : _draggables) {
        if (!t || t->childCount() == 0) continue;
        if (auto* r = t->child(0)->object().getComponent<SpriteRenderer>()) r->sprite = _sprite;
    }
    if (auto* s = _shadow.get()) s->sprite = _sprite;
    if (Object* f = _finalImage.get())
        if (auto* r = f->getComponent<SpriteRenderer>()) r->sprite = _sprite;
}

// The strict less-than lets the lower index win a tie. With the default places, a strip at x = 2
// is 2 from place 1 and 1.39 from place 2, so it counts as on place 2.
int SlidePuzzleManager::nearestPlace(Vec3 p) const {
    int best = 0;
    float bestD = 0.f;
    for (size_t i = 0; i < _positions.size(); ++i) {
        const float d = glm::distance(p, _positions[i]);
        if (i == 0 || d < bestD) best = static_cast<int>(i), bestD = d;
    }
    return best;
}

std::vector<int> SlidePuzzleManager::PlaceOrder() const {
    std::vector<int> out;
    for (const auto& t : _draggables) out.push_back(t ? nearestPlace(t->position()) : -1);
    return out;
}

void SlidePuzzleManager::setDraggable(bool on) {
    for (const auto& t : _draggables)
        if (t)
            if (auto* d = t->object().getComponent<Draggable>()) d->SetIsDraggable(on);
}

void SlidePuzzleManager::Draggable_OnPointerDown(int draggableIndex) {
    if (_broken || draggableIndex < 0 || draggableIndex >= static_cast<int>(_draggables.size())) return;
    _draggableIndex = draggableIndex;
    // Read now, while the strip still stands on its place; after the drag its position would give
    // the drop instead. The slot at this place is switched off and the others on.
    _startContainerIndex = nearestPlace(_draggables[static_cast<size_t>(draggableIndex)]->position());
    for (size_t i = 0; i < _containers.size(); ++i)
        if (_containers[i]) _containers[i]->object().setActive(static_cast<int>(i) != _startContainerIndex);
}

int SlidePuzzleManager::GetNearestDraggable(int containerIndex, int except) const {
    if (containerIndex < 0 || containerIndex >= static_cast<int>(_positions.size())) return -1;
    const Vec3 place = _positions[static_cast<size_t>(containerIndex)];
    int best = -1;
    float bestD = 0.f;
    for (size_t i = 0; i < _draggables.size(); ++i) {
        // Container_OnHandle leaves out the dragged strip, which may hang over the very place
        // being searched and would be picked there.
        if (static_cast<int>(i) == except || !_draggables[i]) continue;
        const float d = glm::distance(_draggables[i]->position(), place);
        if (best < 0 || d < bestD) best = static_cast<int>(i), bestD = d;
    }
    return best;
}

void SlidePuzzleManager::Container_OnHandle(int containerIndex) {
    if (_broken || containerIndex < 0 || containerIndex >= static_cast<int>(_containers.size())) return;
    setDraggable(false);
    _isMoving = true;
    _endContainerIndex = containerIndex;
    log::info("SlidePuzzle: " + std::to_string(_endContainerIndex) + " " +
              std::to_string(_startContainerIndex));
    const int start = _startContainerIndex, end = containerIndex;
    const int step = end > start ? 1 : (end < start ? -1 : 0);
    // Pick every strip to move before moving any: each is found by where it stands now.
    std::vector<std::pair<int, int>> moves;  // strip, place
    // Walks from the place left to the drop, giving each place the strip one step further on. With
    // strips 1, 2, 0 and strip 1 dragged from place 0 to 2, strip 2 goes to place 0 and strip 0 to
    // place 1, so the row becomes 2, 0, 1. A drop on the starting place has step 0 and shifts
    // nothing.
    for (int i = start; step != 0 && i != end; i += step) {
        const int k = GetNearestDraggable(i + step, _draggableIndex);
        if (k >= 0) moves.push_back({k, i});
    }
    for (auto [k, place] : moves) {
        Transform& t = *_draggables[static_cast<size_t>(k)];
        tween::kill(AnyRef(&t));
        Vec3 to = _containers[static_cast<size_t>(place)]->position();
        to.z = t.position().z;
        tween::move(t, to, kMoveDuration).setEase(Ease::Linear);
    }
    Transform& dragged = *_draggables[static_cast<size_t>(_draggableIndex)];
    tween::kill(AnyRef(&dragged));
    Ref<SlidePuzzleManager> self(this);
    // The dragged strip takes the place's own z, while shifted strips keep theirs. It is tweened
    // even when step is 0, because arrived is what unlocks dragging again.
    tween::move(dragged, _positions[static_cast<size_t>(end)], kMoveDuration)
        .setEase(Ease::Linear)
        .onComplete([self] {
            if (self) self->arrived();
        });
}

void SlidePuzzleManager::arrived() {
    _isMoving = false;
    Transform& dragged = *_draggables[static_cast<size_t>(_draggableIndex)];
    if (auto* g = dragged.object().getComponent<SpriteRendererGroup>()) g->SetSortingLayer("Default");
    if (!IsGameOver()) {
        setDraggable(true);
        return;
    }
    log::info("SlidePuzzle: solved");
    if (Object* s = _sparkleEffect.get()) s->setActive(true);
    if (Transform* parent = _draggables[0]->parent())
        tween::punchScale(*parent, {0.1f, 0.1f, 0.1f}, 0.6666f, 1, 0.f);
    Ref<Object> finalImage = _finalImage;
    invoke(
        [finalImage] {
            if (Object* f = finalImage.get()) f->setActive(true);
        },
        0.3333f);
    if (auto* game = object().getComponent<MiniGame>()) game->EndGame(1.f);
}

// Strip 1 needs no check: with places at -3.39, 0 and 3.39 and one strip on each, strip 0 left of
// zero and strip 2 right of it leave it only the middle.
bool SlidePuzzleManager::IsGameOver() const {
    if (_draggables.size() < 3 || !_draggables[0] || !_draggables[2]) return false;
    return _draggables[0]->position().x < 0.f && _draggables[2]->position().x > 0.f;
}

}  // namespace OrvoBase::Core::GameTemplates::SlidePuzzle

using SlidePuzzleManager = OrvoBase::Core::GameTemplates::SlidePuzzle::SlidePuzzleManager;
// The indices and flags are not registered: they are run state, filled in by the handlers and
// start.
ENGINE_COMPONENT(SlidePuzzleManager, "SlidePuzzleManager") {
    t.field("_sprite", &SlidePuzzleManager::_sprite);
    t.field("_draggables", &SlidePuzzleManager::_draggables);
    t.field("_containers", &SlidePuzzleManager::_containers);
    t.field("_shadow", &SlidePuzzleManager::_shadow);
    t.field("_finalImage", &SlidePuzzleManager::_finalImage);
    t.field("_sparkleEffect", &SlidePuzzleManager::_sparkleEffect);
    t.field("_positions", &SlidePuzzleManager::_positions);
    t.op("SetupSprites", &SlidePuzzleManager::SetupSprites);
    t.op("Draggable_OnPointerDown", &SlidePuzzleManager::Draggable_OnPointerDown);
    t.op("Container_OnHandle", &SlidePuzzleManager::Container_OnHandle);
}
