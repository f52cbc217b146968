/*
 * Shuffles the world positions of a set of transforms, and hides an object on narrow screens. Both
 * shufflers pass a list of handles to exchangePositions. One rebuilds its list from the children
 * on each call; the other filters the scene's list once in awake, so later edits to that list do
 * not reach it.
 */
#include "gamekit/kit/Shufflers.hpp"

#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/render/Camera.hpp"
#include "foundation/Extensions.hpp"

using namespace engine;

namespace {
void exchangePositions(const std::vector<Ref<Transform>>& list) {
    std::vector<Vec3> positions;
    for (auto& t : list)
        if (t) positions.push_back(t->position());
    ::CustomExtensions::Shuffle(positions);
    // Empty handles are skipped in both passes, which keeps i in step: for A, empty, C two
    // positions are read and two are written.
    size_t i = 0;
    for (auto& t : list)
        if (t) t->setPosition(positions[i++]);
}
}  // namespace

void ChildrenPositionShuffler::awake() {
    if (shuffleOnCreate) Shuffle();
}
void ChildrenPositionShuffler::Shuffle() {
    _childrenTransforms.clear();
    for (Transform* c : Yondl::GameUtils::TransformExtension::GetChildren(transform(), true))
        _childrenTransforms.emplace_back(c);
    exchangePositions(_childrenTransforms);
}

void PositionShuffler::awake() {
    _transforms.clear();
    for (auto& t : transforms)
        if (t) _transforms.push_back(t);
    if (shuffleOnCreate) Shuffle();
}
void PositionShuffler::Shuffle() { exchangePositions(_transforms); }

void DisableByScreenAspectRatio::awake() {
    Camera* cam = Camera::main();
    // Equality hides too: at the default 1.5 a 3:2 view is hidden and a 16:9 one stays. Without a
    // main camera the object stays active.
    if (cam && cam->aspect() <= minScreenRatioToDisable) object().setActive(false);
}

ENGINE_COMPONENT(ChildrenPositionShuffler, "ChildrenPositionShuffler") {
    t.field("shuffleOnCreate", &ChildrenPositionShuffler::shuffleOnCreate);
    t.op("Shuffle", &ChildrenPositionShuffler::Shuffle);
}
ENGINE_COMPONENT(PositionShuffler, "PositionShuffler") {
    t.field("transforms", &PositionShuffler::transforms);
    t.field("shuffleOnCreate", &PositionShuffler::shuffleOnCreate);
    t.op("Shuffle", &PositionShuffler::Shuffle);
}
ENGINE_COMPONENT(DisableByScreenAspectRatio, "DisableByScreenAspectRatio") {
    t.field("minScreenRatioToDisable", &DisableByScreenAspectRatio::minScreenRatioToDisable);
}
