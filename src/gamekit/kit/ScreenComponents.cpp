/*
 * Drives scroll views, sprites, canvases and materials from component hooks and scene-bound calls.
 * AutoScroll passes a once-per-id gate, then tweens the view's normalized position forward and
 * optionally back, raising its events from tween callbacks until a touch ends the hint. The sprite
 * fit runs once at start from the camera size and screen shape, while the canvas setter listens
 * for scene changes between enable and disable. Callbacks capture Ref handles and test them,
 * because they run later, when the component or view may be gone.
 */
#include "gamekit/kit/ScreenComponents.hpp"

#include "engine/anim/Tweens.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/TextFormat.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Sprite.hpp"

using namespace engine;

// --- AutoScroll ---

std::set<std::string>& AutoScroll::HasExecuted() {
    static std::set<std::string> ids;
    return ids;
}

void AutoScroll::start() {
    if (_scrollOnStart) ScrollInit();
}

void AutoScroll::ScrollInit() {
    if (HasExecuted().count(UniqueID)) {
        setEnabled(false);
        return;
    }
    _scrollView = object().getComponent<ScrollRect>();
    if (!_scrollView) {
        log::error(format("AutoScroll on \"{0}\": no scroll view on the object", object().path()));
        return;
    }
    // The id is recorded only after a scroll view is found, so a failed try does not use it up.
    // Components that share an id share one run.
    HasExecuted().insert(UniqueID);
    Scroll();
}

ValueTween<Vec2>& AutoScroll::scrollTo(Vec2 to, float delay) {
    Ref<ScrollRect> view = _scrollView;
    auto& t = tween::toVec2(
        [view] {
            return view ? view->normalizedPosition() : Vec2{0, 0};
        },
        [view](const Vec2& p) {
            if (view) view->setNormalizedPosition(p);
        },
        to, _scrollSpeed);
    // Speed-based, so _scrollSpeed is a rate and not a duration: from (0, 0) to (1, 0) at 0.5
    // takes 2 s. The view is the tween's target, which is the key update uses to kill it.
    t.setSpeedBased().setEase(Ease::Linear).setDelay(delay).setTarget(AnyRef(_scrollView.get()));
    return t;
}

// Skips the once-per-id check, so a direct call can replay the hint. The return tween is created
// only when the forward one completes, and the end event comes after the last leg: the return, or
// the forward one when no return is wanted or the view is gone.
void AutoScroll::Scroll() {
    if (!_scrollView) _scrollView = object().getComponent<ScrollRect>();
    if (!_scrollView) {
        log::error(format("AutoScroll on \"{0}\": no scroll view on the object", object().path()));
        return;
    }
    Ref<AutoScroll> self(this);
    scrollTo(_forwardPosition, _startDelay)
        .onStart([self] {
            if (self) self->OnScrollStartEvent.invoke();
        })
        .onComplete([self] {
            if (!self) return;
            if (!self->_shouldReturn || !self->_scrollView) {
                self->OnScrollEndEvent.invoke();
                return;
            }
            self->scrollTo(self->_backwardPosition, self->_returnDelay).onComplete([self] {
                if (self) self->OnScrollEndEvent.invoke();
            });
        });
}

void AutoScroll::update() {
    if (Input::touchCount() == 0) return;
    // The hint stops as soon as the child touches, a tween still in its delay included.
    if (_scrollView) tween::kill(AnyRef(_scrollView.get()));
    // The first touch disables the component even if no hint has started yet.
    setEnabled(false);
}

// --- ScaleSpriteToScreen ---

void ScaleSpriteToScreen::start() {
    SpriteRenderer* r = spriteRenderer.get();
    if (!r) {
        log::error("SpriteRenderer not assigned!");
        return;
    }
    Camera* cam = Camera::main();
    const auto& sprite = r->sprite.asset;
    if (!cam || !sprite || Screen::height() <= 0) {
        log::error(format("ScaleSpriteToScreen on \"{0}\": {1}", object().path(),
                          !cam      ? "no main camera"
                          : !sprite ? "the renderer has no sprite"
                                    : "no screen"));
        return;
    }
    // orthographicSize is half the visible height, hence the 2. Size 5 on a 1920 x 1080 screen
    // gives 10 high by about 17.78 wide, so a 2 x 2 sprite gets scale (8.89, 5, 1); the axes scale
    // separately and the sprite's proportions are not kept.
    const float h = 2.f * cam->orthographicSize;
    const float w = h * static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
    const Vec2 size = sprite->size();
    // A sprite without area would mean dividing by zero, so the scale stays as it was.
    if (size.x <= 0.f || size.y <= 0.f) return;
    transform().setLocalScale({w / size.x, h / size.y, 1});
}

// --- CanvasCameraSetter ---

void CanvasCameraSetter::awake() { _canvas = object().getComponent<Canvas>(); }

void CanvasCameraSetter::start() {
    if (updateCameraOnStart) UpdateCamera();
}

void CanvasCameraSetter::onEnable() {
    // A nonzero id means already subscribed; onDisable sets it back to 0 so the next enable
    // subscribes again.
    if (_subscription) return;
    Ref<CanvasCameraSetter> self(this);
    _subscription = World::get().activeSceneChanged.add(AnyRef(this), [self](Scene*, Scene*) {
        if (self) self->UpdateCamera();
    });
}

void CanvasCameraSetter::onDisable() {
    if (_subscription) World::get().activeSceneChanged.remove(_subscription);
    _subscription = 0;
}

void CanvasCameraSetter::UpdateCamera() {
    // Looked up again here in case awake found no canvas or the one it found is gone.
    if (!_canvas) _canvas = object().getComponent<Canvas>();
    if (!_canvas) {
        log::error(format("CanvasCameraSetter on \"{0}\": no canvas on the object", object().path()));
        return;
    }
    _canvas->worldCamera = Camera::main();
}

// --- SpriteBlurEffect ---

int SpriteBlurEffect::BlurIntensity() {
    static const int id = PropertySet::propertyToId("_BlurIntensity");
    return id;
}

void SpriteBlurEffect::SetBlurValue(Material& material, int value) {
    material.setInt(BlurIntensity(), value);
}

ENGINE_COMPONENT(AutoScroll, "AutoScroll") {
    t.field("UniqueID", &AutoScroll::UniqueID);
    t.field("_scrollSpeed", &AutoScroll::_scrollSpeed);
    t.field("_startDelay", &AutoScroll::_startDelay);
    t.field("_forwardPosition", &AutoScroll::_forwardPosition);
    t.field("_shouldReturn", &AutoScroll::_shouldReturn);
    t.field("_returnDelay", &AutoScroll::_returnDelay);
    t.field("_backwardPosition", &AutoScroll::_backwardPosition);
    t.field("_scrollOnStart", &AutoScroll::_scrollOnStart);
    t.field("OnScrollStartEvent", &AutoScroll::OnScrollStartEvent);
    t.field("OnScrollEndEvent", &AutoScroll::OnScrollEndEvent);
    t.op("ScrollInit", &AutoScroll::ScrollInit);
    t.op("Scroll", &AutoScroll::Scroll);
}

ENGINE_COMPONENT(ScaleSpriteToScreen, "ScaleSpriteToScreen") {
    t.field("spriteRenderer", &ScaleSpriteToScreen::spriteRenderer);
    t.field("scaleFactor", &ScaleSpriteToScreen::scaleFactor);
}

ENGINE_COMPONENT(CanvasCameraSetter, "CanvasCameraSetter") {
    t.field("updateCameraOnStart", &CanvasCameraSetter::updateCameraOnStart);
    t.op("UpdateCamera", &CanvasCameraSetter::UpdateCamera);
}

ENGINE_COMPONENT(SpriteBlurEffect, "SpriteBlurEffect") {}
