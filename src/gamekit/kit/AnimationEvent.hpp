#pragma once
// Animation-clip events bound to callback lists: at the first frame each entry's events are added to its
// clip as calls of InvokeEventAtIndex (entry i, event j -> i x 100000 + j), once per clip and id, since
// clips are shared between every animator that plays them.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.hpp"
#include "engine/core/CallbackList.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/RefCodec.hpp"

class AnimationEvent : public engine::Component {
  public:
    struct AnimationEventData {
        std::string EventId;
        int Frame = 0;  // at 60 frames per second
        engine::CallbackList<> Event;
    };
    struct ClipEventData {
        // By reference, or by the name of a clip of the animator controller on the same object.
        engine::AssetRef<engine::AnimationClip> Clip;
        std::vector<AnimationEventData> EventData;
    };

    static constexpr int MaxEventsPerClip = 100000;
    static constexpr const char* FunctionName = "InvokeEventAtIndex";

    std::vector<ClipEventData> _clipData;

    void start() override;
    void InvokeEventAtIndex(int index);
    std::vector<std::shared_ptr<engine::AnimationClip>> GetAnimationClips() const;
    engine::CallbackList<>* GetEventById(const std::string& id);

  private:
    std::shared_ptr<engine::AnimationClip> clipOf(ClipEventData& entry) const;
};
