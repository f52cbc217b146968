#pragma once
// The connect-the-dots pen: a draggable that draws the line through the dots reached so far and a
// rubber band from the last dot to itself, and scatters shine objects along the middle of each new segment.
#include <vector>

#include "engine/render/LineRenderer.hpp"
#include "engine/scene/TemplateLibrary.hpp"
#include "gamekit/kit/Draggable.hpp"

class TimerHoverAction;

class CTDPen : public Draggable {
  public:
    engine::Ref<engine::LineRenderer> completedLineRenderer;
    engine::Ref<engine::LineRenderer> currentLineRenderer;
    std::vector<engine::Vec3> completedPositions;
    std::vector<engine::AssetRef<engine::TemplateData>> _shineForLinerendererLst;
    engine::Ref<TimerHoverAction> hoverAction;

    void OnCreated() override;
    void update() override;

    void RendererInit(float initialDelay);
    void AddCompletedPosition(engine::Vec3 position);
    void AddShineBetweenPositions(engine::Vec3 pos1, engine::Vec3 pos2);
    // Moves each point towards the other by the percentage of their distance.
    static void DecreaseDistanceBetweenVectorsByPercentage(engine::Vec3& pos1, engine::Vec3& pos2,
                                                           float percentage);
    // Where the shines of a segment go (one random point for a short segment, none for a tiny one).
    static std::vector<engine::Vec3> ShinePoints(engine::Vec3 pos1, engine::Vec3 pos2);
};
