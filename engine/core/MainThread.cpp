/*
 * Keeps one process-wide queue of functions behind a mutex that also guards the recorded
 * main-thread id. Threads append with post, and drainPosted takes the whole batch in one swap and
 * runs it in order. The queue is created during static initialisation, which fixes the default
 * main thread until markCurrentAsMain replaces it.
 */
#include "engine/core/MainThread.hpp"

#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "engine/core/Log.hpp"

namespace engine::MainThread {

namespace {
struct Queue {
    std::mutex mutex;
    std::deque<std::function<void()>> items;
    std::thread::id main = std::this_thread::get_id();
};
Queue& queue() {
    static Queue q;
    return q;
}
// Built during static initialisation, so the thread that starts the program is the main thread.
const bool gQueueReady = (queue(), true);
}  // namespace

void post(std::function<void()> fn) {
    // Calling an empty std::function throws, so it is dropped here instead of failing later in a
    // drain.
    if (!fn) return;
    auto& q = queue();
    std::lock_guard lock(q.mutex);
    q.items.push_back(std::move(fn));
}

size_t drainPosted() {
    auto& q = queue();
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(q.mutex);
        // Only the swap holds the lock. A posted function may therefore call post itself without
        // deadlocking on the non-recursive mutex.
        batch.swap(q.items);
    }
    for (auto& fn : batch) {
        try {
            fn();
        } catch (const std::exception& e) {
            log::error(format("Posted main-thread work threw: {0}", e.what()));
        } catch (...) {
            log::error("Posted main-thread work threw an unknown exception");
        }
    }
    // Functions that threw are counted too.
    return batch.size();
}

size_t pendingCount() {
    auto& q = queue();
    std::lock_guard lock(q.mutex);
    return q.items.size();
}

void markCurrentAsMain() {
    auto& q = queue();
    std::lock_guard lock(q.mutex);
    q.main = std::this_thread::get_id();
}

bool isMainThread() {
    auto& q = queue();
    std::lock_guard lock(q.mutex);
    return q.main == std::this_thread::get_id();
}

void clearPosted() {
    auto& q = queue();
    std::lock_guard lock(q.mutex);
    q.items.clear();
}

}  // namespace engine::MainThread
