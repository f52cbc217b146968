/*
 * Fits objects to the usable screen area, animates scale, keeps an object inside the camera view
 * and fills an image from an atlas. The components don't depend on each other, and apart from the
 * static notch queries each works on the object it sits on. The safe-area fitters run once in
 * awake, so a later change of the safe area is not followed. The wobble advances in update, while
 * the clamp runs in lateUpdate so that it corrects movement made earlier in the same frame.
 */
#include "coloring/screens/ScreenUtilities.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/SpriteAtlas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"

using namespace engine;

bool NotchDetector::IsNotchDevice() {
    const Rect s = Screen::safeArea();
    return s.x < 0.f || s.y < 0.f || s.width < static_cast<float>(Screen::width()) ||
           s.height < static_cast<float>(Screen::height());
}

float NotchDetector::GetSafeAreaWidth() {
    // A 2340 wide screen with a safe width of 2208 gives -132. A notch that only shortens the
    // height still counts as a notch device but gives 0 here.
    return IsNotchDevice() ? Screen::safeArea().width - static_cast<float>(Screen::width()) : 0.f;
}

void NotchDetector::start() {
    log::info(IsNotchDevice() ? "This device has a notch." : "This device does not have a notch.");
}

namespace {
void fitSafeArea(Object& o) {
    auto* r = dynamic_cast<RectTransform*>(&o.transform());
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // Objects without a RectTransform are left as they are, and a screen size of zero is refused
    // because it is the divisor below.
    if (!r || w <= 0 || h <= 0) return;
    const Rect s = Screen::safeArea();
    // On a 2000 wide screen a safe area from x 100 with width 1800 gives horizontal anchors 0.05
    // and 0.95.
    r->setAnchorMin({s.x / w, s.y / h});
    r->setAnchorMax({(s.x + s.width) / w, (s.y + s.height) / h});
}
}  // namespace

void ScreenSafeArea2::awake() { fitSafeArea(object()); }
void GlowScreenSafeArea::awake() { fitSafeArea(object()); }

void WobbleAnim::start() {
    if (setScaleAtStart && !scalePoints.empty()) transform().setLocalScale(scalePoints[0]);
}

void WobbleAnim::update() {
    if (!isAnimating || scalePoints.empty()) return;
    // scaleDir starts at 0, which makes the step zero until GetNextScale picks a direction. With
    // setScaleAtStart the scale already equals point 0, so the first update passes the distance
    // test and sets the motion going.
    const float step = wobbleSpeed * static_cast<float>(scaleDir) * Time::deltaTime();
    Vec3 s = transform().localScale() + Vec3(step, step, step);
    transform().setLocalScale(s);
    // The index is a registered field and the list can change size, so it is brought into range
    // before it is used.
    curtScaleIndex = std::clamp(curtScaleIndex, 0, static_cast<int>(scalePoints.size()) - 1);
    // The step per frame must stay below twice wobbleDetectionDist or it can jump over the target.
    // With the defaults at 60 frames per second it is about 0.033 against a window of 0.1.
    if (std::fabs(s.x - scalePoints[static_cast<size_t>(curtScaleIndex)].x) < wobbleDetectionDist)
        GetNextScale();
}

void WobbleAnim::GetNextScale() {
    if (scalePoints.empty()) return;
    curtScaleIndex = (curtScaleIndex + 1) % static_cast<int>(scalePoints.size());
    // Only x decides the direction, since the three axes move by the same step. With three points
    // the index runs 0, 1, 2, 0.
    scaleDir = transform().localScale().x > scalePoints[static_cast<size_t>(curtScaleIndex)].x ? -1 : 1;
}

void ClampToScreen2D::start() {
    cam = Camera::main();
    rend = object().getComponent<Renderer>();
}

void ClampToScreen2D::lateUpdate() {
    if (!cam || !rend) return;
    Vec3 p = transform().position();
    // A perspective view widens with distance, so the view corners are taken at the object's own
    // depth along z.
    const float depth = p.z - cam->transform().position().z;
    const Vec3 lo = cam->viewportToWorldPoint({0, 0, depth});
    const Vec3 hi = cam->viewportToWorldPoint({1, 1, depth});
    // Half the renderer's size is kept free at each edge: a view from -5 to 5 and a half width of
    // 1 limit x to -4 to 4.
    const Vec3 half = rend->bounds().extents();
    // std::clamp needs lo <= hi; with an object larger than the view the lower bound wins.
    p.x = std::max(lo.x + half.x, std::min(p.x, hi.x - half.x));
    p.y = std::max(lo.y + half.y, std::min(p.y, hi.y - half.y));
    transform().setPosition(p);
}

namespace _PudgoDino::_MainApp::Scripts {
void SpriteFromAtlas::SetSpriteFromSPriteAtlas() {
    auto* img = object().getComponent<Image>();
    if (!img || !spriteAtlas) {
        log::warning("SpriteFromAtlas: " + object().path() + " needs an image and an atlas");
        return;
    }
    auto s = spriteAtlas->getSprite(spriteName);
    if (!s)
        log::warning("SpriteFromAtlas: no sprite \"" + spriteName + "\" in the atlas of " + object().path());
    // An unknown name is logged, and the empty result is still handed to the image.
    img->setSprite(std::move(s));
}
}  // namespace _PudgoDino::_MainApp::Scripts

ENGINE_COMPONENT(NotchDetector, "NotchDetector") {}
ENGINE_COMPONENT(ScreenSafeArea2, "ScreenSafeArea2") {}
ENGINE_COMPONENT(GlowScreenSafeArea, "GlowScreenSafeArea") {}
ENGINE_COMPONENT(WobbleAnim, "WobbleAnim") {
    t.field("wobbleSpeed", &WobbleAnim::wobbleSpeed);
    t.field("wobbleDetectionDist", &WobbleAnim::wobbleDetectionDist);
    t.field("scalePoints", &WobbleAnim::scalePoints);
    t.field("isAnimating", &WobbleAnim::isAnimating);
    t.field("setScaleAtStart", &WobbleAnim::setScaleAtStart);
    t.field("curtScaleIndex", &WobbleAnim::curtScaleIndex);
    t.field("scaleDir", &WobbleAnim::scaleDir);
    t.op("GetNextScale", &WobbleAnim::GetNextScale);
}
ENGINE_COMPONENT(ClampToScreen2D, "ClampToScreen2D") {
    t.field("cam", &ClampToScreen2D::cam);
    t.field("rend", &ClampToScreen2D::rend);
    t.field("offset", &ClampToScreen2D::offset);
}
using SpriteFromAtlas = _PudgoDino::_MainApp::Scripts::SpriteFromAtlas;
ENGINE_COMPONENT(SpriteFromAtlas, "_PudgoDino._MainApp.Scripts.SpriteFromAtlas") {
    t.field("spriteName", &SpriteFromAtlas::spriteName);
    t.field("spriteAtlas", &SpriteFromAtlas::spriteAtlas);
    t.op("SetSpriteFromSPriteAtlas", &SpriteFromAtlas::SetSpriteFromSPriteAtlas);
}
