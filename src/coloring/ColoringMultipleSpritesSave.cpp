// Saving and restoring the coloured page of ColoringMultipleSprites (the saved page picture).
#include <chrono>

#include "coloring/ColoringMultipleSprites.hpp"
#include "coloring/PageFlattener.hpp"
#include "coloring/SaveFilePaths.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/image/Png.hpp"
#include "engine/paint/Painter.hpp"
#include "engine/platform/FileSystem.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteRenderer.hpp"

namespace OrvoBase::Core::GameTemplates::Coloring {

using namespace engine;

std::optional<std::string> ColoringMultipleSprites::SaveFilePath() const {
    if (!categoryFolderName.empty()) {
        if (fileName.empty()) {
            log::error(format("ColoringMultipleSprites: {0} has a save folder \"{1}\" but no file name",
                              object().path(), categoryFolderName));
            return std::nullopt;
        }
        return SaveFilePaths::absolute({categoryFolderName, fileName + ".png"});
    }
    std::string spriteName = pageName_;
    if (spriteName.empty())
        if (auto* r = pageRenderer(); r && r->sprite) spriteName = r->sprite->name();
    if (UniqueId.empty() || spriteName.empty()) {
        log::error(format(
            "ColoringMultipleSprites: {0} has no save file name (no folder, unique id \"{1}\", page \"{2}\")",
            object().path(), UniqueId, spriteName));
        return std::nullopt;
    }
    return SaveFilePaths::absolute({spriteName, UniqueId + ".png"});
}

std::optional<Picture> ColoringMultipleSprites::LoadTexture(int width, int height) {
    auto path = SaveFilePath();
    if (!path) return std::nullopt;
    log::info(format("ColoringMultipleSprites: save file {0} for page {1}", *path, pageName_));
    if (!FileSystem::fileExists(*path)) {
        log::info("Save file not found");
        return std::nullopt;
    }
    log::info("Save file found at " + *path);
    PngDecodeResult r = readPngFile(*path);
    if (!r.ok()) {
        log::warning(
            format("ColoringMultipleSprites: saved page {0} does not decode ({1}); the page starts white",
                   *path, r.error));
        return std::nullopt;
    }
    if (r.picture->width() != width || r.picture->height() != height) {
        log::warning(
            format("ColoringMultipleSprites: saved page {0} is {1} x {2}, the page is {3} x {4}; ignored",
                   *path, r.picture->width(), r.picture->height(), width, height));
        return std::nullopt;
    }
    return std::move(r.picture);
}

Picture ColoringMultipleSprites::FlattenPage() const {
    if (!page_) return {};
    PageFlattener flat(page_->width(), page_->height());
    for (size_t i = 0; i < painters_.size(); ++i)
        if (Painter* p = painters_[i].get())
            flat.addRegion(p->layer().picture(), p->layer().mask(), _paddings[i]);
    if (BorderTexture) flat.addLines(BorderTexture->picture());
    return flat.take();
}

void ColoringMultipleSprites::SaveTexture() {
    if (!_canInvokeBack) return;
    startRoutine(SaveTextureToFile());
}

Routine ColoringMultipleSprites::SaveTextureAndWaitUntilCompleted() {
    if (!_canInvokeBack) co_return;
    co_await SaveTextureToFile();
}

Routine ColoringMultipleSprites::SaveTextureToFile() {
    log::info("SaveTextureToFile");
    if (loading_) {
        // Unbuilt regions would be written as transparent.
        log::warning(
            format("ColoringMultipleSprites: {0} is still being set up; the save is ignored and the saved "
                   "file stays as it was",
                   object().path()));
        co_return;
    }
    if (!loaded_ || !page_) {
        log::warning(
            format("ColoringMultipleSprites: {0} has no page set up; nothing to save", object().path()));
        co_return;
    }
    const std::optional<std::string> path = SaveFilePath();
    if (!path) co_return;
    saving_ = true;
    beginSlice();
    const std::shared_ptr<const Picture> page = page_;
    PageFlattener flat(page->width(), page->height());
    for (size_t i = 0; i < painters_.size(); ++i) {
        if (Painter* p = painters_[i].get())
            flat.addRegion(p->layer().picture(), p->layer().mask(), _paddings[i]);
        if (outOfTime()) {
            co_await nextFrame();
            beginSlice();
            if (page_ != page || loading_ || !loaded_) {
                log::warning(
                    format("ColoringMultipleSprites: {0} was set up again during the save; save dropped",
                           object().path()));
                saving_ = false;
                co_return;
            }
        }
    }
    if (BorderTexture) flat.addLines(BorderTexture->picture());
    const Picture picture = flat.take();
    log::info(format("ColoringMultipleSprites: saving page {0}", pageName_));
    if (writePngFile(*path, picture)) {
        const auto slash = path->find_last_of('/');
        log::info("Saved filePath==> " + *path);
        log::info("Saved dirPath " + (slash == std::string::npos ? std::string() : path->substr(0, slash)));
    } else {
        log::error(format("ColoringMultipleSprites: could not write the saved page {0}", *path));
    }
    saving_ = false;
}

}  // namespace OrvoBase::Core::GameTemplates::Coloring
