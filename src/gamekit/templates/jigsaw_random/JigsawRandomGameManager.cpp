/*
 * Runs one round of the random-cut jigsaw by wiring pieces, slots and a counter together. start
 * pairs pieces and slots by their order, and each filled slot raises the counter, whose target
 * event leads to complete. The slide-in needs the piece list that start builds, so an init
 * arriving earlier is only remembered and replayed at the end of start. The listeners hold Refs
 * and test them before use, because pieces, slots or the counter may be gone when an event fires.
 */
#include "gamekit/templates/jigsaw_random/JigsawRandomGameManager.hpp"

#include "engine/anim/Tweens.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "gamekit/framework/MiniGame.hpp"
#include "gamekit/kit/Container.hpp"
#include "gamekit/kit/Counter.hpp"
#include "gamekit/kit/Draggable.hpp"

using namespace engine;
using OrvoBase::GameUtils::Scripts::Counter;

namespace OrvoBase::Core::GameTemplates::JigsawPuzzleRandom {

void JigsawRandomGameManager::start() {
    _started = true;
    auto* counter = object().getComponent<Counter>();
    std::vector<Draggable*> pieces = object().getComponentsInChildren<Draggable>(true);
    std::vector<Container*> slots = object().getComponentsInChildren<Container>(true);
    if (!counter)
        log::error("JigsawRandomGameManager on " + object().name() +
                   ": no Counter on the object; the game cannot end");
    if (pieces.size() != slots.size())
        log::error("JigsawRandomGameManager on " + object().name() + ": " + std::to_string(pieces.size()) +
                   " pieces for " + std::to_string(slots.size()) + " slots; the unmatched are left out");
    // The target counts pairs, not pieces: 5 pieces for 4 slots give a target of 4, so the surplus
    // piece cannot hold up the ending.
    const size_t matched = std::min(pieces.size(), slots.size());
    if (counter) counter->targetValue = static_cast<int>(matched);
    Ref<JigsawRandomGameManager> self(this);
    Ref<Counter> counterRef(counter);
    for (size_t k = 0; k < matched; ++k) {
        Ref<Draggable> piece(pieces[k]);
        Ref<Container> slot(slots[k]);
        slots[k]->onHandleInteraction.addListener(AnyRef(this), [piece, counterRef](Transform*) {
            // The piece is locked before the count goes up, because that increase may be the last
            // one and run complete at once.
            if (Draggable* d = piece.get()) d->SetIsDraggable(false);
            if (Counter* c = counterRef.get()) c->IncreaseValueBy(1);
        });
        // The slot's picture is shown only while its own piece is held, which hints at where the
        // piece belongs.
        auto light = [slot](bool on) {
            if (Container* c = slot.get())
                if (auto* r = c->object().getComponent<SpriteRenderer>()) r->setEnabled(on);
        };
        pieces[k]->onPointerDownCallbacks.addListener(AnyRef(this), [light] { light(true); });
        pieces[k]->onPointerUpCallbacks.addListener(AnyRef(this), [light] { light(false); });
    }
    // Unmatched pieces are listed too, so they park, slide in and are hidden at the end like the
    // others.
    for (size_t k = 0; k < pieces.size(); ++k) _pieces.push_back(Ref<Draggable>(pieces[k]));
    // The counter raises its target on every later increase too: complete once.
    if (counter)
        counter->onTargetReached.addListener(AnyRef(this), [self](int) {
            if (self) self->complete();
        });
    invoke(
        [self] {
            if (!self) return;
            for (auto& p : self->_pieces)
                if (Draggable* d = p.get()) tween::localMoveX(d->transform(), kParkX, 0.f);
        },
        0.1f);
    // An init that came before the first frame (as in a sequence): the pieces are known only now. The
    // slide-ins start after the park, so they start from the parked place.
    if (_initPending) {
        _initPending = false;
        OnGameInit();
    }
}

void JigsawRandomGameManager::OnGameInit() {
    // Before start the list is still empty and the loop below would move nothing.
    if (!_started) {
        _initPending = true;
        return;
    }
    // Piece i waits 1 + 0.2 * i seconds: piece 0 starts at 1 s, piece 3 at 1.6 s. The first second
    // also leaves room for the park, which runs 0.1 s after start.
    for (size_t i = 0; i < _pieces.size(); ++i)
        if (Draggable* d = _pieces[i].get())
            tween::localMoveX(d->transform(), 0.f, 0.66f)
                .setEase(Ease::OutBack)
                .setDelay(1.f + 0.2f * static_cast<float>(i));
}

void JigsawRandomGameManager::complete() {
    if (_completed) return;
    _completed = true;
    log::info("JigsawRandom: all pieces placed");
    if (auto* r = object().getComponent<SpriteRenderer>()) r->color = {1, 1, 1, 1};
    for (auto& p : _pieces)
        if (Draggable* d = p.get()) d->object().setActive(false);
    if (auto* game = object().getComponent<MiniGame>()) game->EndGame(2.f);
}

}  // namespace OrvoBase::Core::GameTemplates::JigsawPuzzleRandom

using JigsawRandomGameManager = OrvoBase::Core::GameTemplates::JigsawPuzzleRandom::JigsawRandomGameManager;
ENGINE_COMPONENT(JigsawRandomGameManager, "JigsawRandomGameManager") {
    t.op("OnGameInit", &JigsawRandomGameManager::OnGameInit);
}
