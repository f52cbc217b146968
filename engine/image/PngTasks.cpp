/*
 * Reads PNG files with optional shrinking, and writes them on a worker pool while keeping writes
 * of one path in submission order. Reading is a straight chain of file size, bytes, decode and
 * resize, with cancellation looked at between the costly steps. A write draws a numbered ticket on
 * the submitting thread; its job encodes freely, then waits for its number before touching the
 * file. The tickets live in one process-wide table shared by the submitting threads and the
 * workers.
 */
#include "engine/image/PngTasks.hpp"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/image/Resize.hpp"
#include "engine/platform/FileSystem.hpp"

namespace engine {

namespace {

// Per-path tickets: a write waits until every write of its path submitted before it has finished.
struct PathOrder {
    std::mutex mutex;
    std::condition_variable cv;
    // An entry exists only while tickets of its path are outstanding.
    std::map<std::string, std::pair<uint64_t, uint64_t>> paths;  // path -> (next ticket, now serving)

    // A new path starts at (0, 0), so two quick submissions get tickets 0 and 1 while 0 is being
    // served.
    uint64_t take(const std::string& path) {
        std::lock_guard lock(mutex);
        return paths[path].first++;
    }
    void waitTurn(const std::string& path, uint64_t ticket) {
        std::unique_lock lock(mutex);
        // The entry is still there to look up, since done() erases it only after its last ticket
        // has finished.
        cv.wait(lock, [&] { return paths[path].second == ticket; });
    }
    void done(const std::string& path) {
        {
            std::lock_guard lock(mutex);
            auto& p = paths[path];
            // With tickets 0 and 1 out, the first done() gives 1 against 2 and the entry stays;
            // the second gives 2 against 2 and erases it, so numbering restarts at 0.
            if (++p.second == p.first) paths.erase(path);
        }
        // Waiters of different paths share this one condition variable, so waking a single one
        // could pick a job whose turn has not come.
        cv.notify_all();
    }
};

PathOrder& order() {
    static PathOrder o;
    return o;
}

}  // namespace

PngReadResult readPngFileSized(const std::string& path, std::optional<Vec2i> maxSize,
                               const CancellationToken& token) {
    PngReadResult out;
    std::error_code ec;
    out.fileSize = std::filesystem::file_size(path, ec);
    if (ec) {
        // On error file_size returns the largest value of its type, which must not reach the
        // caller as a size.
        out.fileSize = 0;
        out.error = path + ": missing or unreadable";
        return out;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes(static_cast<size_t>(out.fileSize));
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        out.error = path + ": cannot be read";
        return out;
    }
    if (token.isCancelled()) {
        out.error = path + ": cancelled";
        return out;
    }
    PngDecodeResult d = decodePng(bytes, path);
    if (!d.ok()) {
        out.error = path + ": " + d.error;
        return out;
    }
    out.fileWidth = d.picture->width();
    out.fileHeight = d.picture->height();
    if (maxSize && !token.isCancelled()) {
        const double sx = maxSize->x > 0 ? static_cast<double>(maxSize->x) / out.fileWidth : 1.0;
        const double sy = maxSize->y > 0 ? static_cast<double>(maxSize->y) / out.fileHeight : 1.0;
        // The smaller ratio makes both sides fit, and the 1.0 prevents enlarging. A 4000x3000 file
        // in a 1000x1000 box gives 0.25 and 0.333, so 0.25 and a 1000x750 result.
        const double s = std::min({sx, sy, 1.0});
        if (s < 1.0) {
            // A very thin picture could round to 0 on one side, which resizePicture refuses.
            const int w = std::max(1, static_cast<int>(std::lround(out.fileWidth * s)));
            const int h = std::max(1, static_cast<int>(std::lround(out.fileHeight * s)));
            *d.picture = resizePicture(*d.picture, w, h);
        }
    }
    if (token.isCancelled()) {
        out.error = path + ": cancelled";
        return out;
    }
    out.picture = std::move(d.picture);
    return out;
}

TaskHandle<PngReadResult> readPngFileTask(std::string path, std::optional<Vec2i> maxSize,
                                          CancellationToken token, WorkerPool& pool) {
    return pool.submit([path = std::move(path),
                        maxSize](const CancellationToken& t) { return readPngFileSized(path, maxSize, t); },
                       token);
}

TaskHandle<PngWriteResult> writePngFileTask(std::string path, std::shared_ptr<const Picture> picture,
                                            PngEncodeOptions options, WorkerPool& pool) {
    // The ticket is taken here, on the submitting thread, so the order is the order of these calls.
    const uint64_t ticket = order().take(path);
    // Encoding comes before waitTurn, so pictures for one path may encode in parallel and only
    // their writes are serialised.
    return pool.submit([path = std::move(path), picture = std::move(picture), options, ticket] {
        PngWriteResult r;
        std::vector<uint8_t> bytes;
        if (picture && !picture->empty()) bytes = encodePng(*picture, options);
        order().waitTurn(path, ticket);
        if (bytes.empty()) {
            r.error = path + ": nothing to write (empty picture)";
        } else if (!FileSystem::writeFileAtomic(path, bytes.data(), bytes.size()).ok()) {
            r.error = path + ": the write failed; an earlier file stays whole";
        } else {
            r.ok = true;
        }
        // Failed and empty writes pass through here too; a ticket left unfinished would hold up
        // the later writes of its path.
        order().done(path);
        return r;
    });
}

}  // namespace engine
