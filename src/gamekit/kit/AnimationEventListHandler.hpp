#pragma once
// Named callback lists that animation clips raise by name. Names are taken at the first frame; a
// repeated name keeps its first list and is logged.
#include <map>
#include <string>
#include <vector>

#include "engine/core/CallbackList.hpp"
#include "engine/core/Component.hpp"

class AnimationEventListHandler : public engine::Component {
  public:
    struct EventData {
        std::string eventName;
        engine::CallbackList<> callBackEvent;
    };

    std::vector<EventData> mAnimationEventList;

    void start() override;
    void CallAnimationEventByName(const std::string& name);
    void RemoveAnimationEventByName(const std::string& name);

  private:
    // Indices into mAnimationEventList, so the lists bound in content are the ones raised.
    std::map<std::string, size_t, std::less<>> _mAnimationEventDictionary;
};
