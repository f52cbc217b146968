#pragma once
// A row of stars that fills as the child reaches sub-goals; raises onTargetReached whenever the
// row is full after an increase. Children of starsParent alternate empty, filled, empty, ...
#include <vector>

#include "engine/core/CallbackList.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/Transform.hpp"
#include "engine/scene/TemplateLibrary.hpp"

class StarProgressPanel : public engine::Component {
  public:
    int TargetStars = 0;
    engine::CallbackList<> onTargetReached;
    engine::AssetRef<engine::TemplateData> initialStarTemplate;
    engine::AssetRef<engine::TemplateData> completedStarTemplate;
    engine::Ref<engine::Transform> starsParent;

    int CurrentProgress() const { return currentProgress_; }

    void awake() override;
    void ResetProgress();
    void IncreaseProgress();
    void DecreaseProgress();

    const std::vector<engine::Ref<engine::Object>>& InitialStars() const { return _initialStars; }
    const std::vector<engine::Ref<engine::Object>>& CompletedStars() const { return _completedStars; }

  private:
    void Rebuild();
    void Refresh();
    int Target();
    engine::Ref<engine::Object> MakeStar(const engine::AssetRef<engine::TemplateData>& t, const char* field,
                                         int i);

    std::vector<engine::Ref<engine::Object>> _initialStars;
    std::vector<engine::Ref<engine::Object>> _completedStars;
    int currentProgress_ = 0;
    bool warnedNegative_ = false;
};
