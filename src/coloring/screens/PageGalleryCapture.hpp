#pragma once
// The camera button of a colouring page: asks for the gallery's write permission, hides the screen's
// excluded objects (the engine's screenshotExclusionObjects), photographs the screen (or the picture
// centred on a target) into the gallery album "Coloring_Pages", shows a short preview and restores the
// screen. Names follow the wall clock: "Screenshot" + hour + minute + second, unpadded; the gallery adds
// "-2", "-3", ... so an earlier picture is never overwritten.
#include <memory>
#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Routine.hpp"
#include "engine/image/Picture.hpp"

namespace engine {
class RawImage;
class Texture;
class Transform;
}  // namespace engine

namespace OrvoBase::Core::GameTemplates::Coloring {

class ColoringMultipleSprites;

class PageGalleryCapture : public engine::Component {
  public:
    static constexpr const char* kAlbum = "Coloring_Pages";

    engine::Ref<ColoringMultipleSprites> _coloringManager;
    engine::Ref<engine::Object> displayUI;
    engine::Ref<engine::RawImage> DisplayImg;
    // The screen's banner-aware panel, hidden while capturing (none until the layouts exist).
    engine::Ref<engine::Object> _ColorPalletPositionChangerForAds;

    void SaveTextureCamera();
    void SaveTextureCamera(engine::Transform* target);
    void CheckPermission(engine::Transform* target);
    engine::Routine CaptureScreen();
    engine::Routine CaptureScreenFromObjectCenter(engine::Ref<engine::Object> target);
    void OnScConfirmTap();

    // "Screenshot" + h + m + s + ".png" of the wall clock.
    static std::string fileNameNow();
    bool capturing() const { return capturing_; }

  private:
    void startCapture(engine::Transform* target);
    engine::Routine finish(engine::Picture picture, std::string name);
    void setExcluded(bool visible);
    std::shared_ptr<engine::Texture> _tempSc;
    bool capturing_ = false;
};

}  // namespace OrvoBase::Core::GameTemplates::Coloring
