/*
 * Rearranges panels, buttons, scroll content and a camera to make room for ads. The ad-dependent
 * components ask ads_layout::AdsVisible() in awake or start and then write fixed positions, sizes
 * or scales to the objects they reference; nothing here polls for a later change of the ad state.
 * Without ads most of them leave the scene's own layout alone, while ScrollRectAdsAdjuster and
 * SetPositionAds write a value for either case. Coloring_UIPositionIfADsPresent reuses
 * applyWithAds of CP_Animated_UI_ADs_Position, and MoreAppsOnOff follows its own enabled state
 * instead of the ads.
 */
#include "foundation/ads_layout/AdsLayouts.hpp"

#include "engine/anim/Tweens.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/LayoutGroup.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "foundation/PluginManager.hpp"
#include "foundation/ads_layout/AdsPositionChangers.hpp"
#include "foundation/ads_layout/AdsVisibility.hpp"

using engine::RectTransform;

namespace {
// Gives null both for a missing object and for one whose transform is not a RectTransform, so
// callers need a single test.
RectTransform* RectOf(engine::Object* o) {
    return o ? dynamic_cast<RectTransform*>(&o->transform()) : nullptr;
}

// The ad panel off, then on exactly when ads are visible, with its sprite cleared.
void ShowPanel(engine::Object* panel, bool visible, bool clearSprite) {
    if (!panel) return;
    // Going off first makes the next call a real switch from off to on even if the panel was
    // already showing.
    panel->setActive(false);
    panel->setActive(visible);
    if (clearSprite)
        if (auto* img = panel->getComponent<engine::Image>()) img->clearSprite();
}

// Hands back the running tween so that callers can chain an ease and a completion callback.
engine::ValueTween<engine::Vec3>& MoveAnchored(RectTransform& rt, engine::Vec3 to, float d) {
    return engine::tween::property(rt, &RectTransform::anchoredPosition3D,
                                   &RectTransform::setAnchoredPosition3D, to, d);
}
}  // namespace

void ScrollRectAdsAdjuster::start() { Apply(ads_layout::AdsVisible()); }

// Writes absolute values rather than adding to the present ones, so the component's own start and
// the hook may both call it, in either order, with the same result.
void ScrollRectAdsAdjuster::Apply(bool adsVisible) {
    engine::ScrollRect* sr = scrollRect.get();
    if (!sr) {
        engine::log::warning("[ScrollRectAdsAdjuster] ScrollRect reference is not set.");
        return;
    }
    RectTransform* content = sr->content.get();
    if (!content) {
        engine::log::warning("[ScrollRectAdsAdjuster] ScrollRect has no content RectTransform.");
        return;
    }
    const float s = adsVisible ? contentScaleWithAds : contentScaleWithoutAds;
    content->setLocalScale({s, s, 1.f});
    // The padding is set only if the content has a grid; content laid out another way gets just
    // the scale.
    if (auto* grid = content->object().getComponent<engine::GridLayoutGroup>())
        grid->padding.top = adsVisible ? topPaddingWithAds : topPaddingWithoutAds;
}

void ScrollRectAdsAdjusterHook::start() {
    if (ScrollRectAdsAdjuster* a = scrollRectAdsAdjuster.get())
        a->Apply(ads_layout::AdsVisible());
    else
        engine::log::warning("[ScrollRectAdsAdjusterHook] ScrollRectAdsAdjuster reference is not set.");
}

// The panel is switched in both cases, but the tool spacing and the back button change only with
// ads, so without them the scene's values stay.
void UIPositionWithAds::start() {
    isAdVisible = ads_layout::AdsVisible();
    ShowPanel(adsPanelObject.get(), isAdVisible, true);
    if (!isAdVisible) return;
    if (engine::Object* t = ToolPanel.get())
        if (auto* v = t->getComponent<engine::VerticalLayoutGroup>()) v->spacing = -500.f;
    if (RectTransform* b = RectOf(BackButton.get())) b->setAnchoredPosition(BackButtonPositionWithAds);
}

void ButtonArt_AdsPosition::start() {
    if (!ads_layout::AdsVisible()) return;
    // Reads x back from the button, so only its height changes.
    if (RectTransform* b = cameraButton.get())
        b->setAnchoredPosition({b->anchoredPosition().x, cameraButtonYWithAds});
}

void CP_Animated_UI_ADs_Position::applyWithAds() {
    if (RectTransform* b = RectOf(brushPanel.get())) {
        b->setAnchoredPosition(positionWithAds);
        b->setSizeDelta(sizeWithAds);
        // Resizes two levels: each direct child to 70 by 70 and that child's first child to 63 by
        // 63, nine tenths of it. sizeDelta equals the real size only where the anchors coincide;
        // with stretched anchors it is added to the anchored span.
        for (engine::Transform* c : b->children()) {
            if (auto* rc = dynamic_cast<RectTransform*>(c)) rc->setSizeDelta({70, 70});
            if (c->childCount() > 0)
                if (auto* g = dynamic_cast<RectTransform*>(c->child(0))) g->setSizeDelta({63, 63});
        }
    }
    // This panel is placed through its transform's position, unlike the brush panel and the done
    // button, which use anchored positions. The two kinds of coordinates can't be swapped.
    if (engine::Object* c = coloringPanel.get()) {
        c->transform().setPosition(coloringPanelPositionWithAds);
        c->transform().setLocalScale(coloringPanelScaleWithAds);
    }
    if (RectTransform* d = RectOf(doneButton.get())) d->setAnchoredPosition(doneButtonPositionWithAds);
}

// Leaves adsPanelObject alone; showing and hiding it is done by the derived
// Coloring_UIPositionIfADsPresent.
void CP_Animated_UI_ADs_Position::start() {
    isAdVisible = ads_layout::AdsVisible();
    if (isAdVisible) applyWithAds();
}

void Coloring_UIPositionIfADsPresent::start() {
    // A panel linked in the scene wins; otherwise the one held by the scene's
    // UIPositionUpdaterForAds is borrowed. If neither exists the layout below still runs, as
    // ShowPanel accepts null.
    if (!adsPanelObject) {
        if (auto* u = engine::World::get().findFirst<UIPositionUpdaterForAds>(true))
            adsPanelObject = u->adsPanelObject;
        else
            engine::log::error("[Coloring_UI] UIPositionUpdaterForAds not found in scene.");
    }
    // Hidden before the services are checked, so the early return below leaves no ad panel on
    // screen.
    if (engine::Object* p = adsPanelObject.get()) p->setActive(false);
    if (!ads_layout::FindAds() || !PluginManager::Instance()) {
        engine::log::error("[Coloring_UI] AdsHandler or PluginManager instance is null.");
        return;
    }
    isAdVisible = ads_layout::AdsVisible();
    ShowPanel(adsPanelObject.get(), isAdVisible, true);
    if (isAdVisible) applyWithAds();
}

void FlowerBrushPanelPositionWithAds::start() {
    RectTransform* p = brushPanel.get();
    if (!p || !ads_layout::AdsVisible()) return;
    // Anchors and pivot come first because size and offsets are measured from them. This pins the
    // panel to the parent's right edge and stretches it over the full height.
    p->setAnchorMin({1, 0});
    p->setAnchorMax({1, 1});
    p->setPivot({1, 0.5f});
    p->setSizeDelta({WIDTH_WITH_ADS, 0});
    // Each offset keeps its own x, so the width set above survives and only the vertical edges
    // move. The top offset is negative because it is measured from the upper anchor: the height
    // becomes the parent's height minus BOTTOM_WITH_ADS and TOP_WITH_ADS.
    p->setOffsetMin({p->offsetMin().x, BOTTOM_WITH_ADS});
    p->setOffsetMax({p->offsetMax().x, -TOP_WITH_ADS});
}

void SetPositionAds::awake() {
    rectTransform = dynamic_cast<RectTransform*>(&transform());
    if (rectTransform)
        rectTransform->setAnchoredPosition3D(ads_layout::AdsVisible() ? positionIfAdsPresent
                                                                      : positionIfAdsRemoved);
}

// Must happen in awake, since start already animates towards coloringInPos. EndInPos is read
// later, after the tick button is clicked.
void SetPositionInAwakeIfAdsand::awake() {
    isAdVisible = ads_layout::AdsVisible();
    if (isAdVisible) {
        coloringInPos = {-202.495f, -135.f, 0};
        EndInPos = {-300.f, -135.f, 0};
    }
}

// Puts the delete and coloring panels at their out positions before the tweens begin, so they
// slide in from there. The end panel stays hidden until OnTickButtonClicked brings it in.
void SetPositionInAwakeIfAdsand::start() {
    if (RectTransform* d = DeletePanel.get()) {
        d->setAnchoredPosition3D(deleteOutPos);
        MoveAnchored(*d, deleteInPos, 0.5f).setEase(engine::Ease::OutQuad);
    }
    if (RectTransform* c = ColoringToolPanel.get()) {
        c->setAnchoredPosition3D(coloringOutPos);
        MoveAnchored(*c, coloringInPos, 0.5f).setEase(engine::Ease::OutQuad);
    }
    if (RectTransform* e = EndPanel.get()) e->object().setActive(false);
}

// The delete and coloring panels leave together; the end panel enters when the coloring tween
// completes, so it settles after 0.5 + 0.5 = 1.0 of tween time. Without a coloring panel there is
// no tween to wait for and the end panel is not shown.
void SetPositionInAwakeIfAdsand::OnTickButtonClicked() {
    if (RectTransform* d = DeletePanel.get())
        MoveAnchored(*d, deleteOutPos, 0.5f).setEase(engine::Ease::InQuad);
    RectTransform* c = ColoringToolPanel.get();
    if (!c) return;
    // The tween can outlast this component, so the callback checks a Ref before reading the end
    // panel and its positions.
    engine::Ref<SetPositionInAwakeIfAdsand> self(this);
    MoveAnchored(*c, coloringOutPos, 0.5f).setEase(engine::Ease::InQuad).onComplete([self] {
        if (!self) return;
        if (RectTransform* e = self->EndPanel.get()) {
            e->object().setActive(true);
            e->setAnchoredPosition3D(self->EndOutPos);
            // OutBack runs slightly past the target and returns, unlike the plain slide of the
            // other panels.
            MoveAnchored(*e, self->EndInPos, 0.5f).setEase(engine::Ease::OutBack);
        }
    });
}

void CameraAdSettings::start() {
    engine::Camera* c = targetCamera.get();
    if (!c || !ads_layout::AdsVisible()) return;
    // The size has an effect only in orthographic projection, so the mode is set along with it.
    c->orthographic = true;
    c->orthographicSize = orthoSizeWithAds;
    c->transform().setPosition(cameraPositionWithAds);
}

// The rect is looked up once here because both onEnable and onDisable move it; if the button is
// missing, both do nothing.
void MoreAppsOnOff::awake() { rect_settingBtn = RectOf(settingButton.get()); }
void MoreAppsOnOff::onEnable() {
    if (rect_settingBtn) rect_settingBtn->setAnchoredPosition(positionOnEnable_settingBtn);
}
void MoreAppsOnOff::onDisable() {
    if (rect_settingBtn) rect_settingBtn->setAnchoredPosition(positionOnDisable_settingBtn);
}

ENGINE_COMPONENT(ScrollRectAdsAdjuster, "ScrollRectAdsAdjuster") {
    t.field("scrollRect", &ScrollRectAdsAdjuster::scrollRect);
    t.field("contentScaleWithAds", &ScrollRectAdsAdjuster::contentScaleWithAds);
    t.field("contentScaleWithoutAds", &ScrollRectAdsAdjuster::contentScaleWithoutAds);
    t.field("topPaddingWithAds", &ScrollRectAdsAdjuster::topPaddingWithAds);
    t.field("topPaddingWithoutAds", &ScrollRectAdsAdjuster::topPaddingWithoutAds);
    t.op("ShowWithAds", &ScrollRectAdsAdjuster::ShowWithAds);
    t.op("ShowWithoutAds", &ScrollRectAdsAdjuster::ShowWithoutAds);
}
ENGINE_COMPONENT(ScrollRectAdsAdjusterHook, "ScrollRectAdsAdjusterHook") {
    t.field("scrollRectAdsAdjuster", &ScrollRectAdsAdjusterHook::scrollRectAdsAdjuster);
}
ENGINE_COMPONENT(UIPositionWithAds, "UIPositionWithAds") {
    t.field("adsPanelObject", &UIPositionWithAds::adsPanelObject);
    t.field("ToolPanel", &UIPositionWithAds::ToolPanel);
    t.field("BackButton", &UIPositionWithAds::BackButton);
    t.field("BackButtonPositionWithAds", &UIPositionWithAds::BackButtonPositionWithAds);
}
ENGINE_COMPONENT(ButtonArt_AdsPosition, "ButtonArt_AdsPosition") {
    t.field("cameraButton", &ButtonArt_AdsPosition::cameraButton);
    t.field("cameraButtonYWithAds", &ButtonArt_AdsPosition::cameraButtonYWithAds);
}
// Takes the component class as T and registers its nine fields.
#define CP_FIELDS(T)                                                           \
    t.field("adsPanelObject", &T::adsPanelObject);                             \
    t.field("brushPanel", &T::brushPanel);                                     \
    t.field("positionWithAds", &T::positionWithAds);                           \
    t.field("sizeWithAds", &T::sizeWithAds);                                   \
    t.field("coloringPanel", &T::coloringPanel);                               \
    t.field("coloringPanelPositionWithAds", &T::coloringPanelPositionWithAds); \
    t.field("coloringPanelScaleWithAds", &T::coloringPanelScaleWithAds);       \
    t.field("doneButton", &T::doneButton);                                     \
    t.field("doneButtonPositionWithAds", &T::doneButtonPositionWithAds);
ENGINE_COMPONENT(CP_Animated_UI_ADs_Position, "CP_Animated_UI_ADs_Position"){
    CP_FIELDS(CP_Animated_UI_ADs_Position)} ENGINE_COMPONENT(Coloring_UIPositionIfADsPresent,
                                                             "Coloring_UIPositionIfADsPresent") {
    // Names the base class instead of listing the fields again, so a field added to CP_FIELDS need
    // not be repeated here.
    t.base<CP_Animated_UI_ADs_Position>();
}
// Width and margins are constants in the class and are not registered, so the panel is the sole
// field here.
ENGINE_COMPONENT(FlowerBrushPanelPositionWithAds, "FlowerBrushPanelPositionWithAds") {
    t.field("brushPanel", &FlowerBrushPanelPositionWithAds::brushPanel);
}
ENGINE_COMPONENT(SetPositionAds, "SetPositionAds") {
    t.field("positionIfAdsPresent", &SetPositionAds::positionIfAdsPresent);
    t.field("positionIfAdsRemoved", &SetPositionAds::positionIfAdsRemoved);
}
// Only the panels are registered. The in and out positions are set in code, so changing them means
// editing the class or its awake.
ENGINE_COMPONENT(SetPositionInAwakeIfAdsand, "SetPositionInAwakeIfAdsand") {
    t.field("ColoringToolPanel", &SetPositionInAwakeIfAdsand::ColoringToolPanel);
    t.field("DeletePanel", &SetPositionInAwakeIfAdsand::DeletePanel);
    t.field("EndPanel", &SetPositionInAwakeIfAdsand::EndPanel);
    t.op("OnTickButtonClicked", &SetPositionInAwakeIfAdsand::OnTickButtonClicked);
}
ENGINE_COMPONENT(CameraAdSettings, "CameraAdSettings") {
    t.field("targetCamera", &CameraAdSettings::targetCamera);
    t.field("orthoSizeWithAds", &CameraAdSettings::orthoSizeWithAds);
    t.field("cameraPositionWithAds", &CameraAdSettings::cameraPositionWithAds);
}
ENGINE_COMPONENT(MoreAppsOnOff, "MoreAppsOnOff") {
    t.field("settingButton", &MoreAppsOnOff::settingButton);
    t.field("positionOnEnable_settingBtn", &MoreAppsOnOff::positionOnEnable_settingBtn);
    t.field("positionOnDisable_settingBtn", &MoreAppsOnOff::positionOnDisable_settingBtn);
}
