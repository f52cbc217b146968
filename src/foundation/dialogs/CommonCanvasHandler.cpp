/*
 * Slides dialog panels in and out over one shared background. A two-entry table holds the colour
 * and the start and end positions for showing and hiding; InitPanel places a panel at the end of a
 * hide, and SetVisibility plays the slide between the entries. Touch is blocked when a slide
 * starts and released when its sequence completes. Callers reach the handler through the static
 * instance set in awake(), so it must be awake before they use it.
 */
#include "foundation/dialogs/CommonCanvasHandler.hpp"

#include <cmath>

#include "engine/anim/Tweens.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "foundation/PluginManager.hpp"
#include "foundation/dialogs/DialogSupport.hpp"

using namespace engine;

namespace Plovik {

// The indexes match PanelVisibility: 0 is Show, 1 is Hide. A panel drops from y 1500 to 0 when
// shown and goes from 0 down to -1500 when hidden.
CommonCanvasHandler::CommonCanvasHandler() {
    _visibilityStates[0] = {Color(0, 0, 0, 0.75f), Vec3(0, 1500, 0), Vec3(0, 0, 0)};
    _visibilityStates[1] = {Color(0, 0, 0, 0), Vec3(0, 0, 0), Vec3(0, -1500, 0)};
}

void CommonCanvasHandler::awake() { instance_ = this; }

void CommonCanvasHandler::start() {
    if (Object* bg = backgroundPanel.get())
        bg->setActive(false);
    else
        dialogs::Missing("CommonCanvasHandler", "backgroundPanel", "hiding the background");
    sceneLoadedHandle_ =
        World::get().sceneLoaded.add(AnyRef(this), [this](Scene* s, LoadSceneMode) { OnSceneLoaded(s); });
}

void CommonCanvasHandler::onDestroy() {
    if (sceneLoadedHandle_) World::get().sceneLoaded.remove(sceneLoadedHandle_);
    // A newer instance may already have replaced this one in awake(); clearing the handle then
    // would drop the live handler.
    if (instance_.get() == this) instance_.reset();
}

// Camera::main() can be a different camera after a scene load, so the canvas is pointed at it
// again.
void CommonCanvasHandler::OnSceneLoaded(Scene*) {
    if (Canvas* c = commonCanvas.get()) c->setWorldCamera(Camera::main());
}

// Leaves the panel exactly where a finished hide does. A Hide request right after it finds a
// height difference of 0 and an inactive panel, so SetVisibility returns without sliding or
// blocking touch.
void CommonCanvasHandler::InitPanel(Object* targetPanel) {
    if (!targetPanel) return dialogs::Missing("CommonCanvasHandler", "targetPanel", "InitPanel");
    if (auto* img = targetPanel->getComponent<Image>())
        img->setColor(State(PanelVisibility::Hide).PanelColor);
    if (auto* rt = dynamic_cast<RectTransform*>(&targetPanel->transform())) {
        const Vec3 end = State(PanelVisibility::Hide).EndPos;
        rt->setAnchoredPosition(Vec2(end.x, end.y));
    }
    targetPanel->setActive(false);
}

void CommonCanvasHandler::SetVisibility(PanelVisibility panelVisibility, Object* targetPanel) {
    if (!targetPanel) return dialogs::Missing("CommonCanvasHandler", "targetPanel", "SetVisibility");
    auto* rt = dynamic_cast<RectTransform*>(&targetPanel->transform());
    if (!rt) {
        log::warning("CommonCanvasHandler: " + targetPanel->name() + " has no rect transform; slide skipped");
        return;
    }
    const bool show = panelVisibility == PanelVisibility::Show;
    const VisibilityState& s = State(panelVisibility);
    // The opposite state supplies the background's starting colour: a show fades from alpha 0 to
    // 0.75, a hide from 0.75 to 0.
    const VisibilityState& o = State(show ? PanelVisibility::Hide : PanelVisibility::Show);
    // Already there: at the end height in the anchored frame and in the matching active state.
    if (std::fabs(rt->anchoredPosition().y - s.EndPos.y) <= 0.1f && targetPanel->activeSelf() == show) return;

    PluginManager::RequestBlockTouch(true);
    // A slide still running on this panel would keep writing the same position, so it is stopped
    // first. It is found through the rect transform, which is the target given to the sequence
    // below.
    tween::kill(AnyRef(static_cast<HandleBase*>(rt)));
    Object* bg = backgroundPanel.get();
    Image* bgImage = bg ? bg->getComponent<Image>() : nullptr;
    if (bgImage) tween::kill(AnyRef(static_cast<HandleBase*>(bgImage)));
    targetPanel->setActive(true);
    if (bg) bg->setActive(true);
    if (bgImage) bgImage->setColor(o.PanelColor);
    // A show begins at y 1500 even though a hidden panel rests at -1500, so the panel enters from
    // above.
    rt->setAnchoredPosition(Vec2(s.StartPos.x, s.StartPos.y));

    Sequence& seq = tween::sequence();
    seq.setEase(Ease::Linear);  // the slide's own ease does the shaping
    auto& move = tween::property(*rt, &RectTransform::anchoredPosition, &RectTransform::setAnchoredPosition,
                                 Vec2(s.EndPos.x, s.EndPos.y), AnimDuration);
    move.setEase(show ? Ease::OutBack : Ease::InBack);
    seq.append(move);
    if (bgImage) {
        auto& fade =
            tween::property(*bgImage, &Graphic::getColor, &Graphic::setColor, s.PanelColor, AnimDuration);
        fade.setEase(Ease::Linear);
        // Joined rather than appended, so the fade runs beside the slide and both end after 0.5 s.
        seq.join(fade);
    }
    seq.setTarget(AnyRef(static_cast<HandleBase*>(rt)));
    if (!show) {
        // Held as handles and tested again in the callback, since either object may be gone by the
        // end of the slide. Deactivating earlier would make the panel vanish before it had moved.
        Ref<Object> panel(targetPanel), background(bg);
        seq.appendCallback([panel, background] {
            if (Object* b = background.get()) b->setActive(false);
            if (Object* p = panel.get()) p->setActive(false);
        });
    }
    seq.onComplete([] { PluginManager::RequestBlockTouch(false); });
}

}  // namespace Plovik

using Plovik::CommonCanvasHandler;
ENGINE_COMPONENT(CommonCanvasHandler, "Plovik.CommonCanvasHandler") {
    t.field("commonCanvas", &CommonCanvasHandler::commonCanvas);
    t.field("backgroundPanel", &CommonCanvasHandler::backgroundPanel);
}
