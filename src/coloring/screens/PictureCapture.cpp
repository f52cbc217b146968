/*
 * Turns what a camera sees into PNG files and loads those files back as sprites. Thumbnails and
 * page shots share one path: a camera is pointed at the wanted layers, rendered off screen into a
 * picture, and the picture is handed to a background write whose task handle goes back to the
 * caller. Page shots run as routines that wait on that handle, while thumbnails return it at once.
 * Saving and loading resolve folder and file name through the same function, so a capture is found
 * again under the pair it was saved with.
 */
#include "coloring/screens/PictureCapture.hpp"

#include <filesystem>

#include "coloring/SaveFilePaths.hpp"
#include "coloring/screens/SaveHold.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/ProjectSettings.hpp"
#include "engine/core/Screen.hpp"
#include "engine/platform/FileSystem.hpp"
#include "engine/platform/Gallery.hpp"
#include "engine/platform/Paths.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/render/RenderTexture.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/Texture.hpp"
#include "foundation/PluginManager.hpp"

namespace OrvoBase::Core::GameTemplates::Coloring {

using namespace engine;
namespace fs = std::filesystem;

// Borrows the camera for one render and hands it back with its own target. The previously active
// target is remembered first because reading the pixels makes the temporary one active.
std::optional<Picture> renderCameraToPicture(Camera& cam, int width, int height, int depthBits) {
    RenderTexture* previous = RenderTexture::active();
    auto target = std::make_unique<RenderTexture>(width, height, depthBits);
    Ref<RenderTexture> keptTarget = cam.targetTexture;
    cam.targetTexture = target.get();
    cam.render();
    RenderTexture::setActive(target.get());
    render::Capture c = render::readPixels(target.get());
    RenderTexture::setActive(previous);
    // The camera must let go of the temporary target before it is released, or it would keep
    // pointing at a texture that is gone when this function returns.
    cam.targetTexture = keptTarget;
    target->release();
    if (!c.ok()) return std::nullopt;
    return std::move(c.picture);
}

// Folders under the save folder may nest and end in slashes: "SaveFiles/Pages/" with "a.png"
// becomes the parts "Pages" and "a.png", and "SaveFiles" alone leaves just the file name.
std::optional<std::string> capturePath(const std::string& folder, const std::string& fileName) {
    const std::string prefix = std::string(SaveFilePaths::kFolder) + "/";
    // The prefix carries its slash, so a sibling such as "SaveFilesOld" does not match and takes
    // the other branch.
    if (folder.rfind(prefix, 0) == 0 || folder == SaveFilePaths::kFolder) {
        std::string rest = folder == SaveFilePaths::kFolder ? "" : folder.substr(prefix.size());
        while (!rest.empty() && rest.back() == '/') rest.pop_back();
        if (rest.empty()) return SaveFilePaths::absolute({fileName});
        return SaveFilePaths::absolute({rest, fileName});
    }
    // Outside the save folder the name must be a single path part; a subfolder has to come in
    // through folder, not through the file name.
    if (fileName.empty() || fileName.find('/') != std::string::npos) {
        log::error("Capture: refused file name \"" + fileName + "\" in " + folder);
        return std::nullopt;
    }
    return FileSystem::resolve(folder + "/" + fileName, FileRoot::Persistent, true);
}

// File checks use the error_code overloads, so a file system error ends in a null sprite and not
// in an exception.
std::shared_ptr<Sprite> loadCapture(const std::string& folder, const std::string& name, int width,
                                    int height) {
    const std::string base = Paths::persistentDataPath();
    const std::string dir = base + "/" + folder;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return nullptr;
    const std::optional<std::string> path = capturePath(folder, name + ".png");
    if (!path) return nullptr;
    log::info("FILE PATH " + *path);
    if (!fs::exists(*path, ec)) {
        log::info("File Does Not Exists");
        return nullptr;
    }
    log::info("File Exists");
    PngDecodeResult d = readPngFile(*path);
    if (!d.ok()) {
        log::warning("Capture " + *path + " cannot be read: " + d.error);
        return nullptr;
    }
    // The sprite rectangle has to lie inside the texture. A larger picture passes but is cropped,
    // not scaled: asking for 512 x 512 of a 1024 x 1024 file shows the quarter at the origin.
    if (d.picture->width() < width || d.picture->height() < height) {
        log::warning(format("Capture {0} is {1} x {2}, smaller than the {3} x {4} asked for; no sprite",
                            *path, d.picture->width(), d.picture->height(), width, height));
        return nullptr;
    }
    auto tex = Texture::create(std::move(*d.picture), name);
    if (!tex) return nullptr;
    return Sprite::create(tex, {0, 0, static_cast<float>(width), static_cast<float>(height)}, {0.5f, 0.5f},
                          100.f, name);
}

namespace {
// Returns an empty handle when the path is refused, so callers must check valid() before waiting
// on it. The picture is moved into shared ownership because the write outlives this call.
TaskHandle<PngWriteResult> writeCapture(Picture picture, const std::string& folder, const std::string& file) {
    const std::optional<std::string> path = capturePath(folder, file);
    if (!path) return {};
    std::error_code ec;
    fs::create_directories(fs::path(*path).parent_path(), ec);
    auto task = writePngFileTask(*path, std::make_shared<Picture>(std::move(picture)));
    // The path is copied into the callback, since the local one is gone by the time the write
    // ends.
    task.then([p = *path](const TaskHandle<PngWriteResult>& t) {
        if (t.result().ok)
            log::info("Screenshot saved to " + p);
        else
            log::error("Screenshot not saved: " + (t.completed() ? t.result().error : t.error()));
    });
    return task;
}

// The "Character" thumbnail from a temporary copy of the main camera.
TaskHandle<PngWriteResult> characterThumbnail(const std::string& folder, const std::string& name,
                                              Color background, std::optional<float> x) {
    Camera* main = Camera::main();
    if (!main) {
        log::error("Thumbnail " + folder + "/" + name + ": no main camera");
        return {};
    }
    Object* temp = Object::create("TempScreenshotCamera");
    Camera* cam = temp->addComponent<Camera>();
    cam->copyFrom(*main);
    if (x) {
        Vec3 p = temp->transform().position();
        p.x = *x;
        temp->transform().setPosition(p);
    } else {
        // The copy is drawn through the explicit render call alone, so it is switched off as a
        // regular scene camera.
        cam->setEnabled(false);
    }
    cam->backgroundColor = background;
    // The mask has one bit per layer: index 8 gives 256. A negative index is raised to 0, because
    // shifting by a negative amount is undefined, and layer 0 is drawn then.
    cam->cullingMask = 1u << std::max(0, ProjectSettings::get().layerIndex("Character"));
    std::optional<Picture> pic =
        renderCameraToPicture(*cam, PaintableScreenshot::kSize, PaintableScreenshot::kSize);
    // Destroyed before the result is checked, so a failed render leaves no temporary camera in the
    // scene either.
    destroyImmediate(temp);
    if (!pic) return {};
    return writeCapture(std::move(*pic), folder, name + ".png");
}
}  // namespace

// ---- PaintableScreenshot

TaskHandle<PngWriteResult> PaintableScreenshot::Save(const std::string& folder, const std::string& name,
                                                     Color bg) {
    return characterThumbnail(folder, name, bg, std::nullopt);
}

// The size is kSize whatever number the caller passes, so a file under 1024 pixels on either side
// gives null.
std::shared_ptr<Sprite> PaintableScreenshot::Load(const std::string& folder, const std::string& name, int) {
    auto s = loadCapture(folder, name, kSize, kSize);
    if (!s) log::info("No thumbnail in " + folder);
    return s;
}

// ---- ScreenShotHandler

TaskHandle<PngWriteResult> ScreenShotHandler::Save(const std::string& folder, const std::string& name,
                                                   Color bg) {
    return characterThumbnail(folder, name, bg, -2.5f);
}

TaskHandle<PngWriteResult> ScreenShotHandler::SaveTextureToFile(Picture picture, const std::string& folder,
                                                                const std::string& file) {
    return writeCapture(std::move(picture), folder, file);
}

Routine ScreenShotHandler::CaptureScreenShotOnBack(std::string folder, std::string file, int w, int h) {
    return captureRoutine(std::move(folder), std::move(file), w, h, true);
}

// Takes the size of the screen at the moment of the call and leaves the scene switch free.
Routine ScreenShotHandler::CaptureScreenShot(std::string folder, std::string file) {
    return captureRoutine(std::move(folder), std::move(file), Screen::width(), Screen::height(), false);
}

// The strings are taken by value because the routine suspends and the caller's may be gone when it
// resumes. The hold is a local of the routine, so each early exit below gives it up too.
Routine ScreenShotHandler::captureRoutine(std::string folder, std::string file, int w, int h, bool onBack) {
    // A shot started on the way out holds the switch until its file is written or refused.
    std::unique_ptr<SaveHold> hold = onBack ? std::make_unique<SaveHold>() : nullptr;
    if (!captureCamera) {
        log::error("ScreenShotHandler: no capture camera");
        co_return;
    }
    captureCamera->setEnabled(false);
    captureCamera->cullingMask = layerMask.value;
    if (onBack) log::info(format("layerMask {0}", layerMask.value));
    std::optional<Picture> pic = renderCameraToPicture(*captureCamera, w, h);
    // The pixels are already copied out here; only the start of the write is put off to the end of
    // the frame.
    co_await waitEndOfFrame();
    if (!pic) co_return;
    // An invalid handle means the path was refused, and the loop is skipped. Otherwise the routine
    // polls once per frame, which keeps the hold alive until the write is done.
    TaskHandle<PngWriteResult> write = SaveTextureToFile(std::move(*pic), folder, file);
    while (write.valid() && !write.done()) co_await nextFrame();
}

void ScreenShotHandler::SaveTextureCamera(const std::string& folder, const std::string& file) {
    if (PluginManager* pm = PluginManager::Instance()) pm->PlaySound(CommonSound::ButtonClick);
    CheckPermission(folder, file);
}

void ScreenShotHandler::CheckPermission(const std::string& folder, const std::string& file) {
    Gallery& g = Gallery::get();
    switch (g.permission()) {
        case GalleryPermission::Granted:
            log::info("Permission granted");
            startRoutine(CaptureScreenShot(folder, file));
            break;
        case GalleryPermission::AskFirst: {
            log::info("Asking for permission");
            // The answer may come after this component is destroyed, so the callback checks a Ref
            // and carries its own copies of the strings. A refusal takes no shot.
            Ref<ScreenShotHandler> self(this);
            g.requestPermission([self, folder, file](GalleryPermission p) {
                if (self && p == GalleryPermission::Granted)
                    self->startRoutine(self->CaptureScreenShot(folder, file));
            });
            break;
        }
        case GalleryPermission::Denied:
            log::info("Permission denied");
            break;
        default:
            log::info("Permission state not recognised");
            break;
    }
}

std::shared_ptr<Sprite> ScreenShotHandler::Load(const std::string& folder, const std::string& name, int w,
                                                int h) {
    const std::string base = Paths::persistentDataPath();
    log::info("FILE PATH " + base + "/" + folder + name + ".png");
    log::info("P PATH ---" + base);
    // A height of 0 asks for a square: w 512 and h 0 load 512 x 512.
    return loadCapture(folder, name, w, h == 0 ? w : h);
}

ENGINE_COMPONENT(ScreenShotHandler, "ScreenShotHandler") {
    t.field("captureCamera", &ScreenShotHandler::captureCamera);
    t.field("layerMask", &ScreenShotHandler::layerMask);
}

}  // namespace OrvoBase::Core::GameTemplates::Coloring
