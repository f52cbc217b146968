#pragma once
// Start-up helpers of screens: numbered child names, and the with-ads placement of a framed panel.
#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/Types.hpp"
#include "engine/render/Sprite.hpp"

namespace engine {
class Image;
class Object;
class Transform;
}  // namespace engine

// 0.2 s after its first frame names its children prefixName + 1, 2, 3...; later children keep theirs.
class SetChildName : public engine::Component {
  public:
    std::string prefixName = "Child_";
    void start() override;
};

// With ads visible: the ads frame sprite, the with-ads positions and scales, and the layout group's
// top offset at -110. With ads switched off nothing changes.
class SetTransformOnStart : public engine::Component {
  public:
    engine::Ref<engine::Transform> content, bg, mask;
    engine::Vec3 contentPosition{0, 0, 0}, contentScale{1, 1, 1};
    engine::Vec3 bgPosition{0, 0, 0}, bgScale{1, 1, 1};
    engine::Vec3 maskPosition{0, 0, 0}, maskScale{1, 1, 1};
    engine::AssetRef<engine::Sprite> FrameSpriteIfAdsAvailable;
    engine::Ref<engine::Image> Frame;
    engine::Ref<engine::Object> PanelLayoutGroup;

    static void ApplyTransform(engine::Transform* target, engine::Vec3 pos, engine::Vec3 scale);
    void start() override;
};
