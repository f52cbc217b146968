/*
 * Puts a list of saved picture files onto their images, one item at a time, in a routine that runs
 * on the caller's component. Starting a load first cancels the one before it, and each run keeps
 * the generation number it was started with. After a wait the run compares that number with the
 * current one and stops when they differ, so an older run cannot draw over a newer one.
 */
#include "navigation/lists/SavedPictureLoads.hpp"

#include <filesystem>
#include <optional>

#include "engine/core/Component.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/platform/Paths.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/ui/Image.hpp"
#include "navigation/lists/ThumbnailLoadLogic.hpp"

using namespace engine;

// A part may itself hold several folders, such as "a/b", but not an upward step: "a/../b" is
// refused by the "../" test and "a/.." by the "/.." test. An unknown root also gives an empty
// path, which run skips.
std::string persistentPath(const std::vector<std::string>& parts) {
    const std::string& root = Paths::persistentDataPath();
    if (root.empty()) return {};
    std::string out = root;
    for (const std::string& p : parts) {
        if (p.empty() || p == "." || p == ".." || p.find('\0') != std::string::npos || p.front() == '/' ||
            p.find("../") != std::string::npos || p.find("/..") != std::string::npos) {
            log::warning("Refused a saved-picture path part \"" + p + "\"");
            return {};
        }
        out = Paths::join(out, p);
    }
    return out;
}

// The new generation stops a run that is waiting, at its next check; the token lets its pending
// read end early.
void SavedPictureLoads::cancel() {
    ++generation_;
    if (cancel_) cancel_->cancel();
    cancel_.reset();
}

void SavedPictureLoads::start(Component& owner, std::vector<SavedPictureItem> items, int w, int h,
                              bool waitFrame) {
    // Must come before generation_ is passed on below, since it changes that number.
    cancel();
    cancel_ = std::make_shared<CancellationSource>();
    shown_ = 0;
    owner.startRoutine(run(std::move(items), w, h, waitFrame, generation_));
}

Routine SavedPictureLoads::run(std::vector<SavedPictureItem> items, int ew, int eh, bool waitFrame,
                               int generation) {
    for (SavedPictureItem& item : items) {
        if (generation != generation_) co_return;
        Image* img = item.image.get();
        if (!img || item.path.empty()) continue;
        std::error_code ec;
        if (!std::filesystem::exists(item.path, ec)) continue;  // the packaged picture stays
        int w = 0, h = 0;
        slotPixelSize(img->object(), w, h);
        // Shared with the callback, which may still deliver after this routine has stopped.
        auto result = std::make_shared<std::optional<ThumbnailRead>>();
        ThumbnailSources::get().Read(item.path, w, h, cancel_ ? cancel_->token() : CancellationToken{},
                                     [result](ThumbnailRead r) { *result = std::move(r); });
        co_await waitUntil([result] { return result->has_value(); });
        if (generation != generation_) co_return;
        // The image may have gone during the wait, so the pointer from before it is not reused.
        img = item.image.get();
        if (!img) continue;
        const ThumbnailRead& read = **result;
        if (!read.loaded()) {
            log::warning("Saved picture " + item.path + " not shown (" + toText(read.status) +
                         (read.error.empty() ? "" : ": " + read.error) + ")");
            continue;
        }
        if (ew > 0 && eh > 0 && (read.fileWidth != ew || read.fileHeight != eh))
            log::info(format("Saved picture {0} is {1} x {2}, the list expects {3} x {4}; shown whole",
                             item.path, read.fileWidth, read.fileHeight, ew, eh));
        const std::string name = std::filesystem::path(item.path).stem().string();
        if (auto sprite = spriteFromRead(read, name)) {
            img->setSprite(sprite);
            img->setAlpha(1.f);
            img->preserveAspect = true;  // whole, whatever its size
            ++shown_;
        }
        if (waitFrame) co_await nextFrame();
    }
}
