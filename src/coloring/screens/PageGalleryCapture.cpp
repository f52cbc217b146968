/*
 * Takes a picture of the page for the device gallery. A press passes through CheckPermission to
 * startCapture, which marks the capture as running, hides the ad panel and starts one of two
 * routines: whole screen or centred on a target. Both hand their picture to finish, which saves
 * it, previews it and ends in OnScConfirmTap, where the screen is restored and the running mark is
 * cleared. Each path through finish must reach that last call, or later presses would be ignored.
 */
#include "coloring/screens/PageGalleryCapture.hpp"

#include "coloring/ColoringMultipleSprites.hpp"
#include "coloring/screens/PictureCapture.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/TextFormat.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/platform/Gallery.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/render/Texture.hpp"
#include "engine/ui/Image.hpp"
#include "foundation/PluginManager.hpp"
#include "foundation/ads_layout/AdsPositionChangers.hpp"

namespace OrvoBase::Core::GameTemplates::Coloring {

using namespace engine;

// Without padding, different times can give one name: 1:11:01 and 11:01:01 both become
// "Screenshot1111.png".
std::string PageGalleryCapture::fileNameNow() {
    const text::DateTime t = text::now();
    return "Screenshot" + std::to_string(t.hour) + std::to_string(t.minute) + std::to_string(t.second) +
           ".png";
}

void PageGalleryCapture::SaveTextureCamera() { CheckPermission(nullptr); }
void PageGalleryCapture::SaveTextureCamera(Transform* target) { CheckPermission(target); }

void PageGalleryCapture::CheckPermission(Transform* target) {
    if (capturing_) return;  // one capture at a time; the screen is restored by the running one
    Gallery& g = Gallery::get();
    // The permission answer may come after the target is gone, so a Ref is kept instead of the raw
    // pointer. A target lost by then turns into null, which means a capture of the whole screen.
    Ref<Object> targetRef(target ? &target->object() : nullptr);
    switch (g.permission()) {
        case GalleryPermission::AskFirst: {
            log::info("Asking for permission to save media");
            Ref<PageGalleryCapture> self(this);
            g.requestPermission([self, targetRef](GalleryPermission p) {
                // The component may have been destroyed while the question was open.
                if (!self) return;
                if (p != GalleryPermission::Granted) {
                    log::info("Permission to save media was not given");
                    return;
                }
                self->startCapture(targetRef ? &targetRef->transform() : nullptr);
            });
            return;
        }
        case GalleryPermission::Granted:
            log::info("Permission to save media is granted");
            startCapture(target);
            return;
        case GalleryPermission::Denied:
            log::info("Permission to save media is denied");
            if (PluginManager* pm = PluginManager::Instance())
                pm->ShowPopUpWithDoubleButton(
                    "Permission denied!", "Open Setting for saving media to device", "Ok", [] {}, "Cancel",
                    [] {
                        if (PluginManager* p = PluginManager::Instance())
                            p->PlaySound(CommonSound::ButtonClick);
                    });
            else
                log::warning("PluginManager missing");
            return;
        default:
            log::info("Permission state to save media is not recognised");
            return;
    }
}

namespace {
// The banner strip hides for the capture: through the palette changer's ShowAdPanel when the linked
// object carries one (it keeps the strip hidden with ads off), else by switching the object.
void showAdPanel(Object* o, bool show) {
    if (!o) return;
    if (auto* changer = o->getComponent<ColorPalletPositionChangerForAds>())
        changer->ShowAdPanel(show);
    else
        o->setActive(show);
}
}  // namespace

void PageGalleryCapture::startCapture(Transform* target) {
    // Set before the routine starts, so a second press during the waits returns early in
    // CheckPermission.
    capturing_ = true;
    showAdPanel(_ColorPalletPositionChangerForAds.get(), false);
    if (target)
        startRoutine(CaptureScreenFromObjectCenter(Ref<Object>(&target->object())));
    else
        startRoutine(CaptureScreen());
}

void PageGalleryCapture::setExcluded(bool visible) {
    if (!_coloringManager) return;
    for (const Ref<Object>& o : _coloringManager->screenshotExclusionObjects)
        if (o) o->setActive(visible);
}

Routine PageGalleryCapture::CaptureScreen() {
    setExcluded(false);
    co_await waitSeconds(1.f);
    // Named after the wait, so the time is that of the picture and not of the press.
    const std::string name = fileNameNow();
    log::info(format("{0} {1}", Screen::width(), Screen::height()));
    // The shot has to follow the drawing of a frame in which the excluded objects and the ad panel
    // are already off.
    co_await waitEndOfFrame();
    render::Capture shot = render::captureScreen();
    co_await nextFrame();
    co_await finish(std::move(shot.picture), name);
}

Routine PageGalleryCapture::CaptureScreenFromObjectCenter(Ref<Object> target) {
    setExcluded(false);
    co_await waitSeconds(0.7f);
    if (PluginManager* pm = PluginManager::Instance()) pm->PlaySound(CommonSound::CameraClick);
    const std::string name = fileNameNow();
    log::info(format("{0} {1}", Screen::width(), Screen::height()));
    co_await waitEndOfFrame();
    // Stays empty when the target died during the wait, no main camera exists or the rendering
    // fails; finish then logs an error and still restores the screen.
    Picture picture;
    Camera* main = Camera::main();
    if (target && main) {
        Object* temp = Object::create("TempCamera");
        Camera* cam = temp->addComponent<Camera>();
        // A copy of the main camera is moved to the target's x and y, which puts the target in the
        // middle of the picture while the player's own view stays where it is.
        cam->copyFrom(*main);
        cam->cullingMask = main->cullingMask;
        const Vec3 at = target->transform().position();
        temp->transform().setPosition({at.x, at.y, -10.f});
        temp->transform().setRotation(Quat(1.f, 0.f, 0.f, 0.f));
        // Switched off as a regular camera; it is drawn just once, by the explicit call below.
        cam->setEnabled(false);
        if (auto p = renderCameraToPicture(*cam, Screen::width(), Screen::height(), 24))
            picture = std::move(*p);
        // Removed before the routine suspends again, so the extra camera does not outlive this
        // step.
        destroyImmediate(temp);
    }
    co_await finish(std::move(picture), name);
}

Routine PageGalleryCapture::finish(Picture picture, std::string name) {
    if (!picture.empty()) {
        // Saving must come before the texture is made, because the move below empties the picture.
        Gallery::get().savePicture(picture, kAlbum, name, [](bool ok, const std::string& path) {
            log::info(format("Media save result: {0} {1}", ok ? "True" : "False", path));
        });
        log::info("Picture has been saved at:\n" + Gallery::get().root() + "/" + kAlbum + "/" + name);
        _tempSc = Texture::create(std::move(picture), "GalleryPreview");
        if (DisplayImg) DisplayImg->texture = _tempSc;
        if (displayUI) displayUI->setActive(true);
        // Shown for 1.2 s, then 0.3 s pass with the preview off before the screen comes back: 1.5
        // s in all.
        co_await waitRealSeconds(1.2f);
        if (displayUI) displayUI->setActive(false);
        if (DisplayImg) DisplayImg->texture.reset();
        co_await waitRealSeconds(0.3f);
    } else {
        log::error("Gallery capture: no picture was taken");
    }
    // Reached with or without a picture.
    OnScConfirmTap();
}

// Bound as an operation too, so it can run before finish calls it. Each step sets a fixed state
// instead of toggling, and null links are skipped.
void PageGalleryCapture::OnScConfirmTap() {
    if (displayUI) displayUI->setActive(false);
    showAdPanel(_ColorPalletPositionChangerForAds.get(), true);
    setExcluded(true);
    if (DisplayImg) DisplayImg->texture.reset();
    _tempSc.reset();
    capturing_ = false;
}

ENGINE_COMPONENT(PageGalleryCapture, "PageGalleryCapture") {
    t.field("_coloringManager", &PageGalleryCapture::_coloringManager);
    t.field("displayUI", &PageGalleryCapture::displayUI);
    t.field("DisplayImg", &PageGalleryCapture::DisplayImg);
    t.field("_ColorPalletPositionChangerForAds", &PageGalleryCapture::_ColorPalletPositionChangerForAds);
    // Two operations share this name and differ by argument kind: none takes the whole screen, an
    // object centres the picture on it, and a null object falls back to the whole screen.
    t.opFn("SaveTextureCamera", ArgKind::None,
           [](PageGalleryCapture& c, const OpArg&) { c.SaveTextureCamera(); });
    t.opFn("SaveTextureCamera", ArgKind::Object, [](PageGalleryCapture& c, const OpArg& a) {
        c.SaveTextureCamera(a.object ? &a.object->transform() : nullptr);
    });
    t.op("OnScConfirmTap", &PageGalleryCapture::OnScConfirmTap);
}

}  // namespace OrvoBase::Core::GameTemplates::Coloring
