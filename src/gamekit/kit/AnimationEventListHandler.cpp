/*
 * Looks up callback lists by name through an index that start builds from mAnimationEventList.
 * Calls made before start find nothing, and names edited later are not noticed until start runs
 * again.
 */
#include "gamekit/kit/AnimationEventListHandler.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"

using namespace engine;

void AnimationEventListHandler::start() {
    _mAnimationEventDictionary.clear();
    for (size_t i = 0; i < mAnimationEventList.size(); ++i) {
        const std::string& name = mAnimationEventList[i].eventName;
        // emplace leaves an existing key alone, which is how the first of two equal names wins.
        if (!_mAnimationEventDictionary.emplace(name, i).second)
            log::error("AnimationEventListHandler on \"" + object().path() +
                       "\": mAnimationEventList entry " + std::to_string(i) + " repeats the name \"" + name +
                       "\"; the first one is kept");
    }
}

void AnimationEventListHandler::CallAnimationEventByName(const std::string& name) {
    auto it = _mAnimationEventDictionary.find(name);
    // Unknown or removed names are ignored. The size test covers a list that has become shorter
    // since the index was built.
    if (it == _mAnimationEventDictionary.end() || it->second >= mAnimationEventList.size()) return;
    mAnimationEventList[it->second].callBackEvent.invoke();
}

void AnimationEventListHandler::RemoveAnimationEventByName(const std::string& name) {
    // Only the name is forgotten; the entry stays in the list, so the other stored indices remain
    // correct.
    _mAnimationEventDictionary.erase(name);
}

using ListEventData = AnimationEventListHandler::EventData;
ENGINE_RECORD(ListEventData, "AnimationEventListHandler.EventData") {
    t.field("eventName", &ListEventData::eventName);
    t.field("callBackEvent", &ListEventData::callBackEvent);
}

ENGINE_COMPONENT(AnimationEventListHandler, "AnimationEventListHandler") {
    t.field("mAnimationEventList", &AnimationEventListHandler::mAnimationEventList);
    t.opFn("CallAnimationEventByName", ArgKind::String,
           [](AnimationEventListHandler& h, const OpArg& a) { h.CallAnimationEventByName(a.s); });
    t.opFn("RemoveAnimationEventByName", ArgKind::String,
           [](AnimationEventListHandler& h, const OpArg& a) { h.RemoveAnimationEventByName(a.s); });
}
