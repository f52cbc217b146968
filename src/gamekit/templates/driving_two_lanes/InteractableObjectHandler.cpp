/*
 * Builds the row in start by copying the templates in turn, and passes each copy the manager, the
 * vehicle's box and its sprite group through Init, so that the copy can detect contact and report
 * it by itself. After that the handler only keeps the references in _laid.
 */
#include "gamekit/templates/driving_two_lanes/InteractableObjectHandler.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/scene/Instantiate.hpp"
#include "gamekit/kit/SpriteRendererGroup.hpp"
#include "gamekit/templates/driving_two_lanes/DTLManager.hpp"
#include "gamekit/templates/driving_two_lanes/InteractableObject.hpp"

using namespace engine;

namespace OrvoBase::Core::GameTemplates::DrivingTwoLanes {

void InteractableObjectHandler::start() {
    if (_count <= 0) return;
    std::vector<InteractableObject*> templates;
    // Empty references are dropped before the turns are counted, so they leave no holes: with A,
    // empty and B the row runs A, B, A, B.
    for (auto& t : _interactableObjectTemplates)
        if (t) templates.push_back(t.get());
    if (templates.empty()) {
        log::error("InteractableObjectHandler on " + object().name() + ": _count is " +
                   std::to_string(_count) + " but _interactableObjectTemplates holds none; nothing is laid");
        return;
    }
    BoxCollider2D* vehicleCol =
        _vehicleInteractable ? _vehicleInteractable->getComponent<BoxCollider2D>() : nullptr;
    // This is reported but does not stop the layout: the objects still appear, yet without a
    // vehicle box their update returns early.
    if (!vehicleCol)
        log::error("InteractableObjectHandler on " + object().name() +
                   ": _vehicleInteractable carries no BoxCollider2D; the row meets nothing");
    for (int i = 0; i < _count; ++i) {
        InteractableObject* tpl = templates[static_cast<size_t>(i) % templates.size()];
        const float y = Random::global().range(0, 2) == 0 ? _maxY : _minY;
        // With the defaults object 3 stands at x = 10 + 8 * 3 = 34.
        const Vec3 at{_startX + _deltaX * static_cast<float>(i), y, 0};
        Ref<Object> copy = instantiate(tpl->object(), at, Quat{1, 0, 0, 0}, &transform());
        Object* o = copy.get();
        // A failed copy leaves its place in the row empty; the later objects keep their positions.
        if (!o) continue;
        o->setName(tpl->object().name() + " " + std::to_string(i));
        o->transform().setPosition(at);
        // Switched on explicitly, so the row does not depend on whether the template is active.
        o->setActive(true);
        if (auto* io = o->getComponent<InteractableObject>()) {
            // Init runs after the copy is in place and active; it also redirects references that
            // still point into the template.
            io->Init(_manager.get(), vehicleCol, _vehicleSpriteRendererGroup.get(), _isPickable);
            _laid.push_back(Ref<InteractableObject>(io));
        }
    }
}

}  // namespace OrvoBase::Core::GameTemplates::DrivingTwoLanes

using InteractableObjectHandler = OrvoBase::Core::GameTemplates::DrivingTwoLanes::InteractableObjectHandler;
ENGINE_COMPONENT(InteractableObjectHandler, "InteractableObjectHandler") {
    t.field("_interactableObjectTemplates", &InteractableObjectHandler::_interactableObjectTemplates);
    t.field("_startX", &InteractableObjectHandler::_startX);
    t.field("_deltaX", &InteractableObjectHandler::_deltaX);
    t.field("_minY", &InteractableObjectHandler::_minY);
    t.field("_maxY", &InteractableObjectHandler::_maxY);
    t.field("_count", &InteractableObjectHandler::_count);
    t.field("_isPickable", &InteractableObjectHandler::_isPickable);
    t.field("_manager", &InteractableObjectHandler::_manager);
    t.field("_vehicleInteractable", &InteractableObjectHandler::_vehicleInteractable);
    t.field("_vehicleSpriteRendererGroup", &InteractableObjectHandler::_vehicleSpriteRendererGroup);
}
