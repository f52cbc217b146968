/*
 * Runs the photo flow between two components. PhotoTemplateWrapper makes a copy of the template
 * and, on a snap, fires the SnapActions of the GetScreenshot inside that copy. GetScreenshot's
 * operations reach back to the wrapper to raise its events or remove the copy, and leave capturing
 * and saving to ScreenShotManager. The capture lives in that manager, so one must exist there
 * before LoadScreenShot can show it.
 */
#include "foundation/small/PhotoFrame.hpp"

#include "coloring/screens/ScreenShotManager.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/Texture.hpp"
#include "engine/scene/Instantiate.hpp"
#include "engine/ui/Image.hpp"

using OrvoBase::GameUtils::Scripts::ScreenShotManager;

namespace {
// Searched for on each call, so the copied frame needs no stored reference to its wrapper.
PhotoTemplateWrapper* Wrapper() { return engine::World::get().findFirst<PhotoTemplateWrapper>(true); }
}  // namespace

void GetScreenshot::ReadyForPhoto() {
    if (PhotoTemplateWrapper* w = Wrapper()) w->BeforePhotoClick.invoke();
}

void GetScreenshot::TakeScreenShot() {
    // Listeners run before the capture is requested. Without a wrapper the capture still goes
    // ahead.
    if (PhotoTemplateWrapper* w = Wrapper()) w->OnPhotoClick.invoke();
    ScreenShotManager::Instance()->TakeScreenshotAndSave();
}

void GetScreenshot::SaveNative() { ScreenShotManager::Instance()->GallerySave(); }

void GetScreenshot::DisableTemplate() {
    if (PhotoTemplateWrapper* w = Wrapper()) w->DisablePhoto();
}

void GetScreenshot::LoadScreenShot() {
    std::optional<engine::Picture> shot = ScreenShotManager::Instance()->GetScreenShot();
    if (!shot) {
        engine::log::error("No screenshot found");
        return;
    }
    engine::Object* target = _targetSpriteRendererOrImage.get();
    // An unset target leaves both pointers null and ends in the same error as a target with
    // neither component.
    auto* sr = target ? target->getComponent<engine::SpriteRenderer>() : nullptr;
    auto* img = target ? target->getComponent<engine::Image>() : nullptr;
    if (!sr && !img) {
        engine::log::error("Invalid target to load screenshot");
        return;
    }
    // Read before the next statement moves the picture out of the optional. The rect spans the
    // whole picture: 1080 by 1920 gives {0, 0, 1080, 1920}.
    const float w = static_cast<float>(shot->width()), h = static_cast<float>(shot->height());
    auto sprite = engine::Sprite::create(engine::Texture::create(std::move(*shot), "Screenshot"),
                                         {0, 0, w, h}, {0.5f, 0.5f});
    // A target carrying both components gets the sprite on its SpriteRenderer only.
    if (sr)
        sr->sprite = engine::AssetRef<engine::Sprite>(sprite);
    else
        img->setSprite(sprite);
}

void PhotoTemplateWrapper::EnablePhoto() {
    engine::Object* t = _photoTemplate.get();
    if (!t) return;
    _activePhoto = engine::instantiate(*t, &transform());
    // Activated explicitly, so the template itself can be kept inactive.
    if (engine::Object* p = _activePhoto.get()) p->setActive(true);
    OnEnableEvent.invoke();
}

// Does nothing while no copy is active; the actions run are those of the copy, not of the
// template.
void PhotoTemplateWrapper::SnapPhoto() {
    engine::Object* p = _activePhoto.get();
    if (!p) return;
    if (auto* g = p->getComponentInChildren<GetScreenshot>(true)) g->SnapActions.invoke();
}

void PhotoTemplateWrapper::DisablePhoto() {
    engine::Object* p = _activePhoto.get();
    if (!p) return;
    engine::destroy(p);
    // Emptying the handle makes a repeated call return early, so OnDisableEvent fires once per
    // removed copy.
    _activePhoto.reset();
    OnDisableEvent.invoke();
}

ENGINE_COMPONENT(GetScreenshot, "GetScreenshot") {
    t.field("_targetSpriteRendererOrImage", &GetScreenshot::_targetSpriteRendererOrImage);
    t.field("SnapActions", &GetScreenshot::SnapActions);
    t.op("ReadyForPhoto", &GetScreenshot::ReadyForPhoto);
    t.op("TakeScreenShot", &GetScreenshot::TakeScreenShot);
    t.op("SaveNative", &GetScreenshot::SaveNative);
    t.op("DisableTemplate", &GetScreenshot::DisableTemplate);
    t.op("LoadScreenShot", &GetScreenshot::LoadScreenShot);
}
// _activePhoto is left out because it is run-time state, set by EnablePhoto.
ENGINE_COMPONENT(PhotoTemplateWrapper, "PhotoTemplateWrapper") {
    t.field("_photoTemplate", &PhotoTemplateWrapper::_photoTemplate);
    t.field("OnEnableEvent", &PhotoTemplateWrapper::OnEnableEvent);
    t.field("BeforePhotoClick", &PhotoTemplateWrapper::BeforePhotoClick);
    t.field("OnPhotoClick", &PhotoTemplateWrapper::OnPhotoClick);
    t.field("OnDisableEvent", &PhotoTemplateWrapper::OnDisableEvent);
    t.op("EnablePhoto", &PhotoTemplateWrapper::EnablePhoto);
    t.op("DisablePhoto", &PhotoTemplateWrapper::DisablePhoto);
    t.op("SnapPhoto", &PhotoTemplateWrapper::SnapPhoto);
}
