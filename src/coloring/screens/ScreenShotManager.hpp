#pragma once
// One render-texture capture kept as a temporary PNG under the data folder, read back and sent to the
// gallery with a result pop-up (the photo screens use it). The stored capture is deleted before each new
// one, so a failed capture leaves no stale picture.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/CallbackList.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Routine.hpp"
#include "engine/image/Picture.hpp"
#include "engine/render/RenderTexture.hpp"
#include "foundation/SingletonComponent.hpp"

namespace OrvoBase::GameUtils::Scripts {

class ScreenShotManager : public SingletonComponent<ScreenShotManager> {
  public:
    engine::Ref<engine::RenderTexture> _ssTexture;
    bool _resizeTextureToAspectRatio = false;
    std::string _basePath;
    std::string _screenShotDirectionName = "ScreenShots";
    std::string _screenShotFileName = "TempScreenShot";
    engine::CallbackList<> onScreenShotTakeComplete;
    float _aspectRatio = 1.f;

    void start() override;
    void TakeScreenshotAndSave();
    std::optional<engine::Picture> GetScreenShot();
    void GallerySave();
    void DeletePreviousScreenShot();
    std::string GetScreenShotImagePath() const;
    std::string GetScreenShotDirectoryPath() const;
    void CalculateAspectRatio();
    void SetRenderTextureSize();
    engine::Routine TakeScreenshot();
    bool SaveTextureToFile(const engine::Picture& picture);

  private:
    engine::Routine _TakeScreenshotAndSave();
};

}  // namespace OrvoBase::GameUtils::Scripts
