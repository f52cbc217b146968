/*
 * Reads a PNG file, decodes it and shrinks it to fit a given size, as a job on the shared worker
 * pool. Callers go through ThumbnailSources::get, which returns the installed source or else the
 * worker-backed one; that one runs readNow in the job and passes its result to the callback.
 * Failures travel as a status and an error text in the result.
 */
#include "navigation/lists/ThumbnailSource.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/WorkerPool.hpp"
#include "engine/image/Png.hpp"
#include "engine/image/Resize.hpp"

namespace fs = std::filesystem;

const char* toText(ThumbnailRead::Status s) {
    switch (s) {
        case ThumbnailRead::Status::Loaded:
            return "loaded";
        case ThumbnailRead::Status::Missing:
            return "missing";
        case ThumbnailRead::Status::Empty:
            return "empty";
        case ThumbnailRead::Status::Undecodable:
            return "not a readable PNG";
        case ThumbnailRead::Status::Unreadable:
            return "unreadable";
        case ThumbnailRead::Status::Cancelled:
            return "cancelled";
    }
    return "?";
}

namespace {

class WorkerThumbnailSource final : public IThumbnailSource {
  public:
    void Read(const std::string& path, int maxWidth, int maxHeight, engine::CancellationToken token,
              std::function<void(ThumbnailRead)> done) override {
        // The job holds its own copy of the path, as it can outlive the call. The token goes to
        // the pool with the job, and readNow checks it between its steps.
        auto task = engine::WorkerPool::shared().submit(
            [path, maxWidth, maxHeight](const engine::CancellationToken& t) {
                return ThumbnailSources::readNow(path, maxWidth, maxHeight, t);
            },
            token);
        task.then([done = std::move(done)](const engine::TaskHandle<ThumbnailRead>& h) {
            if (h.completed()) {
                done(h.result());
                return;
            }
            // A job that was cancelled or failed still reports through done; a routine waiting for
            // the result to be filled in would otherwise wait forever.
            ThumbnailRead r;
            r.status = ThumbnailRead::Status::Cancelled;
            r.error = h.error();
            if (h.outcome() == engine::TaskOutcome::Failed) r.status = ThumbnailRead::Status::Unreadable;
            done(std::move(r));
        });
    }
};

WorkerThumbnailSource g_worker;
// Not owned: an installed source must outlive its use. Installing null brings the worker-backed
// one back.
IThumbnailSource* g_installed = nullptr;

}  // namespace

namespace ThumbnailSources {

IThumbnailSource& get() { return g_installed ? *g_installed : g_worker; }
void install(IThumbnailSource* source) { g_installed = source; }

ThumbnailRead readNow(const std::string& path, int maxWidth, int maxHeight,
                      const engine::CancellationToken& token) {
    ThumbnailRead r;
    std::error_code ec;
    const auto st = fs::status(path, ec);
    // An error while asking for the status is reported as a missing file too.
    if (ec || !fs::exists(st)) {
        r.status = ThumbnailRead::Status::Missing;
        r.error = "no file";
        return r;
    }
    // A folder, for example, exists but is turned away here before it is opened.
    if (!fs::is_regular_file(st)) {
        r.status = ThumbnailRead::Status::Unreadable;
        r.error = "not a file";
        return r;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        r.status = ThumbnailRead::Status::Unreadable;
        r.error = "cannot open";
        return r;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        r.status = ThumbnailRead::Status::Unreadable;
        r.error = "read error";
        return r;
    }
    r.fileBytes = static_cast<long long>(bytes.size());
    if (bytes.empty()) {
        r.status = ThumbnailRead::Status::Empty;
        return r;
    }
    // Checked between the slow steps, here before decoding and again before resizing, since
    // neither step is given the token.
    if (token.isCancelled()) {
        r.status = ThumbnailRead::Status::Cancelled;
        return r;
    }
    engine::PngDecodeResult d = engine::decodePng(bytes, path);
    if (!d.ok()) {
        r.status = ThumbnailRead::Status::Undecodable;
        r.error = d.error;
        return r;
    }
    // Taken before shrinking: spriteFromRead needs the full width for its pixels per unit, and
    // SavedPictureLoads compares both sizes with the expected ones.
    r.fileWidth = d.picture->width();
    r.fileHeight = d.picture->height();
    if (token.isCancelled()) {
        r.status = ThumbnailRead::Status::Cancelled;
        return r;
    }
    // Fit the whole picture into the slot; never grow it.
    double scale = 1.0;
    // The tighter side decides: 2000 by 1000 into 500 by 500 gives min(1, 0.25, 0.5) = 0.25, so
    // 500 by 250. A limit of 0 or less on either side keeps the full size.
    if (maxWidth > 0 && maxHeight > 0)
        scale = std::min({1.0, static_cast<double>(maxWidth) / r.fileWidth,
                          static_cast<double>(maxHeight) / r.fileHeight});
    if (scale < 1.0) {
        // At least one pixel remains on each side: 3000 by 2 into 300 by 300 would otherwise round
        // to a height of 0.
        const int w = std::max(1, static_cast<int>(std::lround(r.fileWidth * scale)));
        const int h = std::max(1, static_cast<int>(std::lround(r.fileHeight * scale)));
        r.picture = std::make_shared<engine::Picture>(engine::resizePicture(*d.picture, w, h));
    } else {
        // No resize is needed, so the decoded pixels are moved instead of copied.
        r.picture = std::make_shared<engine::Picture>(std::move(*d.picture));
    }
    r.status = ThumbnailRead::Status::Loaded;
    return r;
}

}  // namespace ThumbnailSources
