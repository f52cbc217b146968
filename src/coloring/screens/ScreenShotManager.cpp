/*
 * Turns the contents of _ssTexture into one PNG on disk and later hands that file to the device
 * gallery. start() has to run first, because the paths are built from the _basePath it sets. A
 * capture is a routine: it deletes the old file, waits for the end of the frame, reads the pixels,
 * writes them and then fires onScreenShotTakeComplete. GetScreenShot and GallerySave work from the
 * file and not from the texture, so they need a capture that has finished.
 */
#include "coloring/screens/ScreenShotManager.hpp"

#include <cmath>
#include <filesystem>

#include "engine/core/Log.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/TextFormat.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/image/Png.hpp"
#include "engine/image/PngTasks.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/platform/Gallery.hpp"
#include "engine/platform/Paths.hpp"
#include "engine/render/Graphics.hpp"
#include "foundation/PluginManager.hpp"

namespace OrvoBase::GameUtils::Scripts {

using namespace engine;
namespace fs = std::filesystem;

void ScreenShotManager::start() {
    _basePath = Paths::persistentDataPath();
    // With an error code the call reports failure without throwing; a folder that could not be
    // made shows up later as the write error logged by SaveTextureToFile.
    std::error_code ec;
    fs::create_directories(GetScreenShotDirectoryPath(), ec);
    if (_resizeTextureToAspectRatio) {
        CalculateAspectRatio();
        SetRenderTextureSize();
    }
}

std::string ScreenShotManager::GetScreenShotDirectoryPath() const {
    return _basePath + "/" + _screenShotDirectionName;
}
std::string ScreenShotManager::GetScreenShotImagePath() const {
    return GetScreenShotDirectoryPath() + "/" + _screenShotFileName + ".png";
}

void ScreenShotManager::CalculateAspectRatio() {
    // A height of zero would divide by zero, so the earlier ratio (1 by default) is kept. A 1080 x
    // 1920 screen gives 0.5625.
    if (Screen::height() > 0)
        _aspectRatio = static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}

// Keeps the texture's height and derives only the width, so CalculateAspectRatio must run before
// it: ratio 0.5625 with height 1024 gives 576.
void ScreenShotManager::SetRenderTextureSize() {
    if (!_ssTexture) return;
    // Halves to even, as the rounding of the platform this follows.
    const int width =
        static_cast<int>(std::nearbyint(_aspectRatio * static_cast<float>(_ssTexture->height())));
    _ssTexture->setSize(width, _ssTexture->height());
}

void ScreenShotManager::DeletePreviousScreenShot() {
    // A missing file is no error for fs::remove, so this also works before the first capture.
    std::error_code ec;
    fs::remove(GetScreenShotImagePath(), ec);
    fs::remove(GetScreenShotImagePath() + ".meta", ec);
}

// Returns at once while the capture runs on; a routine that must wait for the file awaits
// TakeScreenshot instead.
void ScreenShotManager::TakeScreenshotAndSave() { startRoutine(_TakeScreenshotAndSave()); }

Routine ScreenShotManager::TakeScreenshot() { co_await _TakeScreenshotAndSave(); }

Routine ScreenShotManager::_TakeScreenshotAndSave() {
    DeletePreviousScreenShot();
    // Reading earlier could catch the texture before this frame has been drawn into it.
    co_await waitEndOfFrame();
    if (_ssTexture) {
        render::Capture c = render::readPixels(_ssTexture.get());
        if (c.ok()) SaveTextureToFile(c.picture);
    } else {
        log::error("ScreenShotManager: no render texture to capture");
    }
    // Reached after a failed capture too, so a listener can't take the callback as proof that a
    // file exists; GetScreenShot tells by returning empty.
    RenderTexture::setActive(nullptr);
    onScreenShotTakeComplete.invoke();
}

bool ScreenShotManager::SaveTextureToFile(const Picture& picture) {
    const bool ok = writePngFile(GetScreenShotImagePath(), picture);
    if (!ok) log::error("ScreenShotManager: cannot write " + GetScreenShotImagePath());
    return ok;
}

std::optional<Picture> ScreenShotManager::GetScreenShot() {
    PngDecodeResult d = readPngFile(GetScreenShotImagePath());
    if (!d.ok()) {
        log::warning("ScreenShotManager: no stored capture at " + GetScreenShotImagePath() + " (" + d.error +
                     ")");
        return std::nullopt;
    }
    // A member of a local is not moved implicitly on return, so without std::move the pixels would
    // be copied.
    return std::move(d.picture);
}

void ScreenShotManager::GallerySave() {
    std::optional<Picture> picture = GetScreenShot();
    if (!picture) return;
    const std::string album = Paths::persistentDataPath() + "/" + DeviceInfo::productName();
    std::error_code ec;
    fs::create_directories(album, ec);
    std::string name = "Screenshot" + text::longDate(text::now());
    // A slash in the date text would be read as a folder separator in the file name.
    std::erase(name, '/');
    // The returned permission state selects the pop-up below; the outcome of the write arrives in
    // the callback and goes only to the log.
    const GalleryPermission state =
        Gallery::get().savePicture(*picture, album, name, [](bool ok, const std::string& path) {
            log::info(format("Media save result: {0} {1}", ok ? "True" : "False", path));
        });
    PluginManager* pm = PluginManager::Instance();
    if (!pm) {
        log::warning("PluginManager missing");
        return;
    }
    if (state == GalleryPermission::Granted)
        pm->ShowPopUpWithSingleButton("Saved Successfully!", name + " saved at " + album, "OK", [] {});
    else
        pm->ShowPopUpWithSingleButton("Failed to save!", "Permission denied for saving media to device.",
                                      "OK", [] {});
}

using Manager = ScreenShotManager;
ENGINE_COMPONENT(ScreenShotManager, "OrvoBase.GameUtils.Scripts.ScreenShotManager") {
    t.field("_resizeTextureToAspectRatio", &Manager::_resizeTextureToAspectRatio);
    t.field("_screenShotDirectionName", &Manager::_screenShotDirectionName);
    t.field("_screenShotFileName", &Manager::_screenShotFileName);
    t.field("onScreenShotTakeComplete", &Manager::onScreenShotTakeComplete);
    t.field("_aspectRatio", &Manager::_aspectRatio);
    t.op("TakeScreenshotAndSave", &Manager::TakeScreenshotAndSave);
    t.op("GallerySave", &Manager::GallerySave);
    t.op("DeletePreviousScreenShot", &Manager::DeletePreviousScreenShot);
}

}  // namespace OrvoBase::GameUtils::Scripts
