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

// Two naming schemes: with categoryFolderName set the file is folder/fileName.png ("Animals" and
// "cat" give Animals/cat.png); without it the page name is the folder and UniqueId the file ("cat"
// and "7" give cat/7.png). LoadTexture and SaveTextureToFile both get their path here, so a
// changed scheme makes pages saved earlier unreachable.
std::optional<std::string> ColoringMultipleSprites::SaveFilePath() const {
    if (!categoryFolderName.empty()) {
        if (fileName.empty()) {
            log::error(format("ColoringMultipleSprites: {0} has a save folder \"{1}\" but no file name",
                              object().path(), categoryFolderName));
            return std::nullopt;
        }
        return SaveFilePaths::absolute({categoryFolderName, fileName + ".png"});
    }
    // The name kept in pageName_ wins; the renderer's current sprite is asked only when that is
    // empty.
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

// Each failure ends in nullopt plus a log entry, and the file on disk is left as it is.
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
    // Sizes must match exactly: a 1024 x 768 save for a 2048 x 1536 page is dropped, not scaled.
    if (r.picture->width() != width || r.picture->height() != height) {
        log::warning(
            format("ColoringMultipleSprites: saved page {0} is {1} x {2}, the page is {3} x {4}; ignored",
                   *path, r.picture->width(), r.picture->height(), width, height));
        return std::nullopt;
    }
    // A member is not moved implicitly on return; without std::move the pixels would be copied.
    return std::move(r.picture);
}

// A shared canvas is flattened in one go; otherwise each painter's layer is read back and placed
// by the padding at the same index, so painters_ and paddings_ must stay parallel. Painters that
// are gone are skipped without shifting the others. Without a page the result is an empty Picture.
Picture ColoringMultipleSprites::FlattenPage() const {
    if (!page_) return {};
    const Picture* lines = BorderTexture ? &BorderTexture->picture() : nullptr;
    if (canvas_) return flattenCanvas(canvas_->picture(), lines);
    PageFlattener flat(page_->width(), page_->height());
    for (size_t i = 0; i < painters_.size(); ++i)
        if (Painter* p = painters_[i].get())
            flat.addRegion(p->layer().readBack(), p->layer().maskReadBack(), paddings_[i]);
    if (lines) flat.addLines(*lines);
    return flat.take();
}

// Refusing here leaves lastSaveOutcome_ as it was, whereas SaveTextureAndWaitUntilCompleted
// records Refused.
void ColoringMultipleSprites::SaveTexture() {
    if (!canInvokeBack_) return;
    startRoutine(SaveTextureToFile());
}

Routine ColoringMultipleSprites::SaveTextureAndWaitUntilCompleted() {
    if (!canInvokeBack_) {
        lastSaveOutcome_ = SaveOutcome::Refused;
        co_return;
    }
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
        lastSaveOutcome_ = SaveOutcome::Refused;
        co_return;
    }
    if (!loaded_ || !page_) {
        log::warning(
            format("ColoringMultipleSprites: {0} has no page set up; nothing to save", object().path()));
        lastSaveOutcome_ = SaveOutcome::Refused;
        co_return;
    }
    const std::optional<std::string> path = SaveFilePath();
    if (!path) {
        lastSaveOutcome_ = SaveOutcome::Refused;
        co_return;
    }
    slice_.begin();
    // The main thread only copies the pixels (a page memcpy); the composite with the lines, the encode
    // and the write run on workers, and go on if this component is disabled or destroyed meanwhile.
    std::function<Picture()> compose;
    // Sharing ownership keeps the line texture alive for the worker even if this component goes
    // away; compose must not capture this for the same reason.
    std::shared_ptr<Texture> lines = BorderTexture.asset;
    if (canvas_) {
        // The copy fixes the page as it is now, so strokes painted during the save don't reach the
        // file.
        auto copy = std::make_shared<Picture>(canvas_->picture());
        // It is mutable so that the canvas copy can be released as soon as the composite exists.
        compose = [copy, lines]() mutable {
            Picture out = flattenCanvas(*copy, lines ? &lines->picture() : nullptr);
            copy.reset();
            return out;
        };
    } else {
        // Here the read-back and the lines are finished before submitting, and compose merely
        // hands the result over. It moves the picture out, so it can deliver it only once.
        auto flat = std::make_shared<Picture>(FlattenPage());
        compose = [flat] { return std::move(*flat); };
    }
    log::info(format("ColoringMultipleSprites: saving page {0}", pageName_));
    const std::shared_ptr<PageSaveJob> job = PageSaveQueue::submit(*path, std::move(compose));
    // The job can outlive the component; the Ref is tested so that a late outcome is dropped.
    job->onDone = [self = Ref<ColoringMultipleSprites>(this)](SaveOutcome o) {
        if (self) self->lastSaveOutcome_ = o;
    };
    // A newer save replaces saveJob_, so saving() follows the latest one, while this routine waits
    // on its own job.
    saveJob_ = job;
    slice_.end();
    while (!job->done) co_await nextFrame();
}

}  // namespace OrvoBase::Core::GameTemplates::Coloring
