/*
 * Runs a drag-and-drop puzzle made from the children of _splitArea. setUp pairs pieces with slots
 * and connects their callbacks, and OnGameInit puts the pieces at their stored places and scales
 * them in. Each finished placement goes through placed, which compares _counter with _matched and
 * calls OnGameComplete after the last one. That shows the final image and then raises OnGameOver.
 */
#include "gamekit/templates/jigsaw_parts/JigsawPuzzlePartsManager.hpp"

#include "engine/anim/Tweens.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "foundation/AudioHandler.hpp"
#include "gamekit/kit/Container.hpp"
#include "gamekit/kit/Draggable.hpp"

using namespace engine;
using Plovik::Modules::AudioHandler::AudioHandler;

namespace OrvoBase::Core::GameTemplates::JigsawPuzzleParts {

void JigsawPuzzlePartsManager::start() { setUp(); }

void JigsawPuzzlePartsManager::setUp() {
    if (_setUp) return;
    // Set before any work, because a second pass would add every listener again and count the
    // pairs in _matched twice.
    _setUp = true;
    SpriteRenderer* area = _splitArea.get();
    if (!area) {
        log::error("JigsawPuzzlePartsManager on " + object().name() + ": _splitArea is not set");
        return;
    }
    Transform& at = area->transform();
    const int n = at.childCount();
    if (n % 2 != 0)
        log::error("JigsawPuzzlePartsManager on " + object().name() + ": the split area " +
                   area->object().name() + " has an odd number of children (" + std::to_string(n) +
                   "); the last is left out");
    Ref<JigsawPuzzlePartsManager> self(this);
    // Children come in pairs, the piece first and its slot after it: 0 with 1, 2 with 3. With 5
    // children the loop stops after the second pair.
    for (int i = 0; i + 1 < n; i += 2) {
        Object& po = at.child(i)->object();
        Object& so = at.child(i + 1)->object();
        auto* piece = po.getComponent<Draggable>();
        auto* slot = so.getComponent<Container>();
        // Added before the slot is checked, so a piece without a usable slot still takes its turn
        // in _parts, whose index selects the entry in _partsData.
        if (piece) _parts.push_back(Ref<Transform>(&po.transform()));
        if (!piece || !slot) {
            log::error("JigsawPuzzlePartsManager on " + object().name() + ": child " +
                       (piece ? so.name() + " has no Container" : po.name() + " has no Draggable") +
                       "; that piece is left out of the count");
            continue;
        }
        // Piece and slot share a tag that no other pair has. As i advances by 2, the tags are
        // Part_0, Part_2, Part_4 and so on.
        const std::string tag = "Part_" + std::to_string(i);
        piece->SetTagToCompare(tag);
        piece->SetIsDraggable(true);
        // The piece's own events are passed on to this component's lists, so outside listeners
        // need not know the single pieces.
        piece->onPointerDownCallbacks.addListener(AnyRef(this), [self] {
            if (self) self->OnPointerDown.invoke();
        });
        piece->onPointerUpCallbacks.addListener(AnyRef(this), [self] {
            if (self) self->OnPointerUp.invoke();
        });
        piece->onIncorrectHandledEvent.addListener(AnyRef(this), [self] {
            if (self) self->OnIncorrectPlacement.invoke();
        });
        slot->SetTagToCompare(tag);
        slot->acceptObjects = true;
        // The slot is its own storage parent, with one fixed position at zero, no rotation and
        // scale 1, so that a placed piece lies exactly on its slot.
        slot->storageParent = Ref<Transform>(&so.transform());
        slot->setPositionOnHandle = true;
        slot->useFixedPositions = true;
        slot->fixedPositions = {Vec3{0, 0, 0}};
        slot->animate = true;
        slot->animationType = Container::AnimationType::Linear;
        slot->setSortingLayer = true;
        slot->sortingLayer = "Default";
        slot->setRotationOnHandle = true;
        slot->childLocalRotation = {0, 0, 0};
        slot->setScaleOnHandle = true;
        slot->childLocalScale = 1.f;
        Ref<Draggable> pieceRef(piece);
        Ref<Container> slotRef(slot);
        // Locks the piece as soon as the slot takes it, before the move has ended, so it cannot be
        // picked up again on the way.
        slot->onHandleInteraction.addListener(AnyRef(this), [pieceRef](Transform*) {
            if (Draggable* d = pieceRef.get()) {
                d->SetIsDraggable(false);
                for (Collider2D* c : d->object().getComponentsInChildren<Collider2D>(true))
                    c->setEnabled(false);
            }
        });
        // Counting waits for the end of the move, so the game is not completed while the last
        // piece is still travelling. OnCorrectPlacement is raised before placed, so its listeners
        // hear of the last piece before the completion begins.
        slot->onHandleTweenCompletion.addListener(AnyRef(this), [self, slotRef] {
            if (!self) return;
            self->OnCorrectPlacement.invoke();
            if (Container* c = slotRef.get()) {
                c->SetAcceptObjects(false);
                for (Collider2D* col : c->object().getComponents<Collider2D>()) col->setEnabled(false);
            }
            self->placed();
        });
        // Only full pairs are counted; counting a rejected one would keep _counter from ever
        // reaching _matched.
        ++_matched;
    }
    if (_partsData.size() != _parts.size())
        log::error("JigsawPuzzlePartsManager on " + object().name() + ": _partsData holds " +
                   std::to_string(_partsData.size()) + " entries for " + std::to_string(_parts.size()) +
                   " pieces; pieces without an entry stay where they are");
    // Makes up for an OnGameInit that came too early, now that _parts is filled.
    if (_initPending) {
        _initPending = false;
        OnGameInit();
    }
}

void JigsawPuzzlePartsManager::placed() {
    ++_counter;
    // The game ends when every matched piece is placed (unmatched pieces cannot be).
    if (_counter == _matched && !_completed) {
        _completed = true;
        OnGameComplete();
    }
}

void JigsawPuzzlePartsManager::OnGameInit() {
    if (!_setUp) {
        // Init may come before the first frame (as in a sequence); the pieces are known only then.
        _initPending = true;
        return;
    }
    // Stops at the shorter of the two lists, so surplus pieces or surplus entries are ignored.
    for (size_t i = 0; i < _parts.size() && i < _partsData.size(); ++i) {
        Transform* t = _parts[i].get();
        if (!t) continue;
        const LocalPositionRotationAndScale& d = _partsData[i];
        t->setLocalPosition(d.LocalPosition);
        t->setLocalEulerAngles(d.LocalRotation);
        auto clipAsset = _partsEnterClip.asset;
        // Position and rotation are set at once, while the scale grows from its current value. The
        // delays are 0.25 s, 0.5 s, 0.75 s and so on against a duration of 0.5 s, so each piece
        // starts when the one before is halfway.
        tween::scale(*t, d.LocalScale, 0.5f)
            .setEase(Ease::OutBack)
            .setDelay(0.25f * static_cast<float>(i + 1))
            .onStart([clipAsset] {
                // Played from the tween's start and not from the loop, so that each sound falls
                // together with its own piece.
                if (!clipAsset) return;
                AudioHandler* a = AudioHandler::HasInstance() ? AudioHandler::Instance()
                                                              : World::get().findFirst<AudioHandler>();
                if (a) a->PlaySound(clipAsset);
            });
    }
}

// Waits 0.25 s, shows the image and lets the dotted line pulse for 0.5 s, so OnGameOver comes
// about 0.75 s after the last placement, or right after the image when there is no line. The guard
// against a second run is in placed, not here, so each direct call raises OnGameOver again.
void JigsawPuzzlePartsManager::OnGameComplete() {
    log::info("JigsawPuzzleParts: all pieces placed");
    Ref<JigsawPuzzlePartsManager> self(this);
    invoke(
        [self] {
            if (!self) return;
            self->ShowFinalImage();
            Transform* line = self->_dottedLine.get();
            if (!line) {
                self->OnGameOver.invoke();
                return;
            }
            tween::punchScale(*line, {0.1f, 0.1f, 0.1f}, 0.5f, 1, 0.f).onComplete([self] {
                if (self) self->OnGameOver.invoke();
            });
        },
        0.25f);
}

void JigsawPuzzlePartsManager::ShowFinalImage() {
    Transform* line = _dottedLine.get();
    if (Transform* f = _finalImage.get()) f->object().setActive(true);
    if (!line) return;
    // Only the line's renderer is switched off, not its object, because the final image may be a
    // child of the line and would vanish with it. For the same reason the loop below skips the
    // image while hiding the other children.
    if (auto* r = line->object().getComponent<SpriteRenderer>()) r->setEnabled(false);
    for (int i = 0; i < line->childCount(); ++i) {
        Transform* c = line->child(i);
        if (c != _finalImage.get()) c->object().setActive(false);
    }
}

ENGINE_RECORD(LocalPositionRotationAndScale, "LocalPositionRotationAndScale") {
    t.field("LocalPosition", &LocalPositionRotationAndScale::LocalPosition);
    t.field("LocalRotation", &LocalPositionRotationAndScale::LocalRotation);
    t.field("LocalScale", &LocalPositionRotationAndScale::LocalScale);
}

}  // namespace OrvoBase::Core::GameTemplates::JigsawPuzzleParts

using JigsawPuzzlePartsManager = OrvoBase::Core::GameTemplates::JigsawPuzzleParts::JigsawPuzzlePartsManager;
// setUp is not offered as an operation; start runs it, and an early OnGameInit is held back until
// then.
ENGINE_COMPONENT(JigsawPuzzlePartsManager, "JigsawPuzzlePartsManager") {
    t.field("_splitArea", &JigsawPuzzlePartsManager::_splitArea);
    t.field("_spriteToSplit", &JigsawPuzzlePartsManager::_spriteToSplit);
    t.field("_savePath", &JigsawPuzzlePartsManager::_savePath);
    t.field("_sprite", &JigsawPuzzlePartsManager::_sprite);
    t.field("_partsData", &JigsawPuzzlePartsManager::_partsData);
    t.field("_dottedLine", &JigsawPuzzlePartsManager::_dottedLine);
    t.field("_finalImage", &JigsawPuzzlePartsManager::_finalImage);
    t.field("_partsEnterClip", &JigsawPuzzlePartsManager::_partsEnterClip);
    t.field("OnPointerDown", &JigsawPuzzlePartsManager::OnPointerDown);
    t.field("OnPointerUp", &JigsawPuzzlePartsManager::OnPointerUp);
    t.field("OnCorrectPlacement", &JigsawPuzzlePartsManager::OnCorrectPlacement);
    t.field("OnIncorrectPlacement", &JigsawPuzzlePartsManager::OnIncorrectPlacement);
    t.field("OnGameOver", &JigsawPuzzlePartsManager::OnGameOver);
    t.op("OnGameInit", &JigsawPuzzlePartsManager::OnGameInit);
    t.op("OnGameComplete", &JigsawPuzzlePartsManager::OnGameComplete);
    t.op("ShowFinalImage", &JigsawPuzzlePartsManager::ShowFinalImage);
}
