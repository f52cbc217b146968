#pragma once
// The photo frame: a copy of a frame template that captures the screen, shows the capture and saves
// it to the gallery, in the order its SnapActions chain in scene data.
#include "engine/core/CallbackList.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "foundation/SingletonComponent.hpp"

namespace engine {
class Object;
}

class GetScreenshot : public engine::Component {
  public:
    engine::Ref<engine::Object> _targetSpriteRendererOrImage;
    engine::CallbackList<> SnapActions;

    void ReadyForPhoto();
    void TakeScreenShot();
    void SaveNative();
    void DisableTemplate();
    void LoadScreenShot();
};

class PhotoTemplateWrapper : public SingletonComponent<PhotoTemplateWrapper> {
  public:
    engine::Ref<engine::Object> _photoTemplate;
    engine::Ref<engine::Object> _activePhoto;
    engine::CallbackList<> OnEnableEvent, BeforePhotoClick, OnPhotoClick, OnDisableEvent;

    void EnablePhoto();
    void DisablePhoto();
    void SnapPhoto();
};
