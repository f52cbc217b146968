#pragma once
// Thumbnails and page shots rendered into PNG files under the persistent data folder, and read back as
// sprites. A capture renders one camera into a temporary render target, reads it back on the main thread
// and encodes and writes the file on the worker pool (atomically; writes of one path in order). Every
// temporary camera, target and picture is released when the capture ends; the active target is restored.
//
// Paths: folder + "/" + name under the persistent data folder; folders under "SaveFiles" go through
// SaveFilePaths, the others through the confined file system ("..", NUL and absolute parts refused).
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Handle.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Types.hpp"
#include "engine/image/Picture.hpp"
#include "engine/image/PngTasks.hpp"
#include "engine/scene/LayerMask.hpp"
#include "foundation/SingletonComponent.hpp"

namespace engine {
class Camera;
class Sprite;
}  // namespace engine

namespace OrvoBase::Core::GameTemplates::Coloring {

// Renders what cam sees (of its culling mask) into a w x h picture (rows bottom-up); none without pixels.
std::optional<engine::Picture> renderCameraToPicture(engine::Camera& cam, int width, int height,
                                                     int depthBits = 0);
// The absolute path of folder/name under the persistent data folder, or none (logged) when refused.
std::optional<std::string> capturePath(const std::string& folder, const std::string& fileName);
// Decodes folder/name.png into a sprite of (0, 0, w, h) pivoted at its centre; none (logged) when the
// folder or file is missing, the file does not decode, or the picture is smaller than the rectangle.
std::shared_ptr<engine::Sprite> loadCapture(const std::string& folder, const std::string& name, int width,
                                            int height);

class PaintableScreenshot {
  public:
    static constexpr int kSize = 1024;
    // The "Character" layer seen from a copy of the main camera at its own place, over background.
    static engine::TaskHandle<engine::PngWriteResult> Save(const std::string& folderName,
                                                           const std::string& fileName,
                                                           engine::Color background);
    static std::shared_ptr<engine::Sprite> Load(const std::string& folderName, const std::string& fileName,
                                                int pixels);
};

class ScreenShotHandler : public SingletonComponent<ScreenShotHandler> {
  public:
    engine::Ref<engine::Camera> captureCamera;
    engine::LayerMask layerMask;

    // The character thumbnail: the main camera's copy moved to x = -2.5.
    engine::TaskHandle<engine::PngWriteResult> Save(const std::string& folderName,
                                                    const std::string& fileName, engine::Color background);
    // Started on back by the drawing screens (2048 x 2048); holds the scene switch until written.
    engine::Routine CaptureScreenShotOnBack(std::string folderName, std::string fileName, int width,
                                            int height);
    void SaveTextureCamera(const std::string& folderName, const std::string& fileName);
    void CheckPermission(const std::string& folderName, const std::string& fileName);
    engine::Routine CaptureScreenShot(std::string folderName, std::string fileName);
    void CaptureScreen() {}
    engine::TaskHandle<engine::PngWriteResult> SaveTextureToFile(engine::Picture picture,
                                                                 const std::string& folderName,
                                                                 const std::string& fileName);
    std::shared_ptr<engine::Sprite> Load(const std::string& folderName, const std::string& fileName,
                                         int width, int height);

  private:
    engine::Routine captureRoutine(std::string folderName, std::string fileName, int width, int height,
                                   bool onBack);
};

}  // namespace OrvoBase::Core::GameTemplates::Coloring
