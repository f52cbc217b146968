/*
 * Applies one-off changes when a screen starts. SetChildName renames its direct children from a
 * delayed callback, while SetTransformOnStart places the panel parts at once if ads are visible at
 * that moment. Neither looks again later, so a change of ad visibility after start leaves the
 * layout as it is.
 */
#include "foundation/effects/LayoutOnStart.hpp"

#include "engine/core/Object.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "foundation/ads_layout/AdsVisibility.hpp"

void SetChildName::start() {
    invoke(
        [this] {
            // The child list is read when the callback fires, so children added during the delay
            // are numbered too. Three children with the default prefix become Child_1, Child_2 and
            // Child_3 in list order.
            int n = 1;
            for (engine::Transform* c : transform().children())
                c->object().setName(prefixName + std::to_string(n++));
        },
        0.2f);
}

void SetTransformOnStart::ApplyTransform(engine::Transform* target, engine::Vec3 pos, engine::Vec3 scale) {
    // Lets each of the three references stay unset without affecting the others.
    if (!target) return;
    target->setLocalPosition(pos);
    target->setLocalScale(scale);
}

void SetTransformOnStart::start() {
    if (!ads_layout::AdsVisible()) return;
    if (Frame && FrameSpriteIfAdsAvailable) Frame->sprite = FrameSpriteIfAdsAvailable;
    ApplyTransform(content.get(), contentPosition, contentScale);
    ApplyTransform(bg.get(), bgPosition, bgScale);
    ApplyTransform(mask.get(), maskPosition, maskScale);
    // Only the y of offsetMax changes, which puts the top edge 110 units below its anchor; x is
    // written back as read. An object without a RectTransform is skipped.
    if (engine::Object* g = PanelLayoutGroup.get())
        if (auto* rt = dynamic_cast<engine::RectTransform*>(&g->transform()))
            rt->setOffsetMax({rt->offsetMax().x, -110.f});
}

ENGINE_COMPONENT(SetChildName, "SetChildName") { t.field("prefixName", &SetChildName::prefixName); }
ENGINE_COMPONENT(SetTransformOnStart, "SetTransformOnStart") {
    t.field("content", &SetTransformOnStart::content);
    t.field("bg", &SetTransformOnStart::bg);
    t.field("mask", &SetTransformOnStart::mask);
    t.field("contentPosition", &SetTransformOnStart::contentPosition);
    t.field("contentScale", &SetTransformOnStart::contentScale);
    t.field("bgPosition", &SetTransformOnStart::bgPosition);
    t.field("bgScale", &SetTransformOnStart::bgScale);
    t.field("maskPosition", &SetTransformOnStart::maskPosition);
    t.field("maskScale", &SetTransformOnStart::maskScale);
    t.field("FrameSpriteIfAdsAvailable", &SetTransformOnStart::FrameSpriteIfAdsAvailable);
    t.field("Frame", &SetTransformOnStart::Frame);
    t.field("PanelLayoutGroup", &SetTransformOnStart::PanelLayoutGroup);
}
