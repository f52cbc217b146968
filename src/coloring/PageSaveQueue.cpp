/*
 * Saves pages in the background, keeping one queue per path. Composing, encoding and file writing
 * run on the worker pool, while the continuations update the queues. submit adds a job, pump
 * writes the front job once it is encoded, and finish removes it, reports the outcome and pumps
 * the next. Jobs for different paths do not wait for each other.
 */
#include "coloring/PageSaveQueue.hpp"

#include <deque>
#include <map>
#include <span>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/core/WorkerPool.hpp"
#include "engine/image/Png.hpp"
#include "engine/platform/FileSystem.hpp"

namespace OrvoBase::Core::GameTemplates::Coloring {

using namespace engine;

namespace {

struct Entry {
    std::shared_ptr<PageSaveJob> job;
    std::shared_ptr<std::vector<uint8_t>> bytes;
    bool encoded = false;
    bool writing = false;
};

// Main thread only: per path, the jobs in submission order.
std::map<std::string, std::deque<std::shared_ptr<Entry>>>& queues() {
    static std::map<std::string, std::deque<std::shared_ptr<Entry>>> q;
    return q;
}

void finish(const std::string& path, SaveOutcome outcome);

// Only the front job may be written. If a second job is encoded first, it waits here until the
// first finishes, so the latest submission is also the last one written.
void pump(const std::string& path) {
    auto it = queues().find(path);
    if (it == queues().end() || it->second.empty()) {
        if (it != queues().end()) queues().erase(it);
        return;
    }
    const std::shared_ptr<Entry> e = it->second.front();
    // Blocks a second write of the same entry when another job's encoding triggers a pump.
    if (!e->encoded || e->writing) return;
    if (!e->bytes || e->bytes->empty()) {
        log::error(format("ColoringMultipleSprites: the saved page {0} could not be encoded", path));
        finish(path, SaveOutcome::Failed);
        return;
    }
    e->writing = true;
    // The task holds its own reference, keeping the buffer alive until the write ends.
    std::shared_ptr<std::vector<uint8_t>> bytes = e->bytes;
    WorkerPool::shared()
        .submit([path, bytes] { return FileSystem::writeFileAtomic(path, bytes->data(), bytes->size()); })
        .then([path](const TaskHandle<FileStatus>& h) {
            finish(path, h.completed() && h.result().ok() ? SaveOutcome::Saved : SaveOutcome::Failed);
        });
}

void finish(const std::string& path, SaveOutcome outcome) {
    auto it = queues().find(path);
    if (it == queues().end() || it->second.empty()) return;
    const std::shared_ptr<Entry> e = it->second.front();
    // Removed before the callback runs, so a save submitted from onDone queues behind the
    // remaining jobs.
    it->second.pop_front();
    e->bytes.reset();
    if (outcome == SaveOutcome::Saved) {
        const auto slash = path.find_last_of('/');
        log::info("Saved filePath==> " + path);
        log::info("Saved dirPath " + (slash == std::string::npos ? std::string() : path.substr(0, slash)));
    } else {
        log::error(format("ColoringMultipleSprites: could not write the saved page {0}", path));
    }
    // Outcome and done are set first, so the callback sees a finished job.
    e->job->outcome = outcome;
    e->job->done = true;
    if (e->job->onDone) e->job->onDone(outcome);
    pump(path);
}

}  // namespace

std::shared_ptr<PageSaveJob> PageSaveQueue::submit(std::string path, std::function<Picture()> compose) {
    auto job = std::make_shared<PageSaveJob>();
    job->path = path;
    auto entry = std::make_shared<Entry>();
    entry->job = job;
    // Queued before encoding starts, which fixes the order by submission, not by encoding speed.
    queues()[path].push_back(entry);
    using Bytes = std::shared_ptr<std::vector<uint8_t>>;
    WorkerPool::shared()
        .submit([compose = std::move(compose)]() -> Bytes {
            // compose runs on a worker thread, so whatever it captures must be usable there.
            const Picture picture = compose();
            return std::make_shared<std::vector<uint8_t>>(encodePng(picture));
        })
        .then([entry, path](const TaskHandle<Bytes>& h) {
            entry->bytes = h.completed() ? h.result() : nullptr;
            entry->encoded = true;
            pump(path);
        });
    return job;
}

// Includes jobs being encoded or written, as an entry leaves its queue only in finish.
size_t PageSaveQueue::pending() {
    size_t n = 0;
    for (const auto& [path, q] : queues()) n += q.size();
    return n;
}

}  // namespace OrvoBase::Core::GameTemplates::Coloring
