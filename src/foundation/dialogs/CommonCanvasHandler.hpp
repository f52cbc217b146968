#pragma once
// The shared overlay canvas: a dim background shared by every dialog, and the slide that drops a
// panel in from above (OutBack) or out below (InBack) while the background fades, with touch and
// the back key blocked for the slide's 0.5 s.
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Types.hpp"
#include "engine/ui/Canvas.hpp"

namespace Plovik {

enum class PanelVisibility : int { Show = 0, Hide = 1 };

class CommonCanvasHandler : public engine::Component {
  public:
    struct VisibilityState {
        engine::Color PanelColor;
        engine::Vec3 StartPos;
        engine::Vec3 EndPos;
    };
    static constexpr float AnimDuration = 0.5f;

    engine::Ref<engine::Canvas> commonCanvas;
    engine::Ref<engine::Object> backgroundPanel;

    // The newest instance (no duplicate check).
    static CommonCanvasHandler* Instance() { return instance_.get(); }
    engine::Canvas* CommonCanvas() const { return commonCanvas.get(); }

    CommonCanvasHandler();
    void awake() override;
    void start() override;
    void onDestroy() override;

    // Hidden start state: the panel's own image transparent, anchored at (0, -1500), inactive.
    void InitPanel(engine::Object* targetPanel);
    void SetVisibility(PanelVisibility panelVisibility, engine::Object* targetPanel);
    const VisibilityState& State(PanelVisibility v) const { return _visibilityStates[static_cast<int>(v)]; }

  private:
    void OnSceneLoaded(engine::Scene* scene);
    VisibilityState _visibilityStates[2];
    uint64_t sceneLoadedHandle_ = 0;
    static inline engine::Ref<CommonCanvasHandler> instance_;
};

}  // namespace Plovik
