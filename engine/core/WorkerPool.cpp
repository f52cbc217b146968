/*
 * Runs queued jobs on a fixed set of threads and publishes each task's outcome once. A job goes
 * through schedule() into a queue guarded by the pool's mutex, and run() takes it out in order.
 * The job then calls finish(), which hands its continuations to the main thread and wakes waiters.
 * A job's bool argument tells it that it was abandoned and must only report cancellation.
 */
#include "engine/core/WorkerPool.hpp"

#include <algorithm>
#include <chrono>

#include "engine/core/Log.hpp"
#include "engine/core/MainThread.hpp"

namespace engine {

namespace {
// Set once per worker and shared by all pools, so a worker of one pool also counts as a worker for
// another.
thread_local bool tInWorker = false;
}

const char* toString(TaskOutcome o) {
    switch (o) {
        case TaskOutcome::Pending:
            return "pending";
        case TaskOutcome::Completed:
            return "completed";
        case TaskOutcome::Cancelled:
            return "cancelled";
        case TaskOutcome::Failed:
            return "failed";
    }
    return "?";
}

namespace detail {

void TaskStateBase::finish(TaskOutcome o, std::string err) {
    {
        std::lock_guard lock(mutex);
        // The first outcome wins; later calls change nothing.
        if (done.load()) return;
        outcome = o;
        error = std::move(err);
        // Posted before done is visible, so a drain after a successful wait() runs them.
        for (auto& fn : continuations) MainThread::post(std::move(fn));
        continuations.clear();
        done.store(true, std::memory_order_release);
    }
    cv.notify_all();
}

void TaskStateBase::addContinuation(std::function<void()> fn) {
    {
        std::lock_guard lock(mutex);
        // Checked under the lock finish() holds, so a continuation is either in the list it posts
        // or posted below, never lost or run twice.
        if (!done.load()) {
            continuations.push_back(std::move(fn));
            return;
        }
    }
    MainThread::post(std::move(fn));
}

bool TaskStateBase::wait(double timeoutSeconds) {
    std::unique_lock lock(mutex);
    // A zero or negative time-out only polls the current state.
    if (timeoutSeconds < 0) timeoutSeconds = 0;
    return cv.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [&] { return done.load(); });
}

}  // namespace detail

WorkerPool::WorkerPool(int threads) {
    threads = std::max(2, threads);
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { run(); });
}

WorkerPool::~WorkerPool() {
    std::vector<std::function<void(bool)>> left;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Jobs before head_ were already taken, so only the rest is kept for cancelling.
        left.assign(std::make_move_iterator(queue_.begin() + static_cast<std::ptrdiff_t>(head_)),
                    std::make_move_iterator(queue_.end()));
        queue_.clear();
        head_ = 0;
    }
    cv_.notify_all();
    for (auto& t : threads_) t.join();
    // Runs after the joins and outside the lock, so tasks that never started still finish and
    // their waiters wake.
    for (auto& job : left) job(true);
}

WorkerPool& WorkerPool::shared() {
    // Half the hardware threads, kept within 2 to 4: 6 gives 3, 16 gives 4, and an unknown count
    // of 0 gives 2.
    static WorkerPool pool(static_cast<int>(std::clamp(std::thread::hardware_concurrency() / 2, 2u, 4u)));
    return pool;
}

bool WorkerPool::onWorkerThread() { return tInWorker; }

void WorkerPool::failed(detail::TaskStateBase& state, const char* what) {
    log::error(format("Worker task failed: {0}", what));
    state.finish(TaskOutcome::Failed, what);
}

void WorkerPool::schedule(std::function<void(bool)> job) {
    if (deterministic_.load() || tInWorker) {
        job(false);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            queue_.push_back(std::move(job));
            // A moved-from function has no guaranteed state, so clearing it makes the test below
            // reliable: a job still set was refused because the pool is stopping.
            job = nullptr;
        }
    }
    if (job) {
        job(true);
        return;
    }
    cv_.notify_one();
}

void WorkerPool::run() {
    tInWorker = true;
    for (;;) {
        std::function<void(bool)> job;
        {
            std::unique_lock lock(mutex_);
            cv_.wait(lock, [&] { return stopping_ || head_ < queue_.size(); });
            // Stopping comes before remaining work; the destructor cancels what is left.
            if (stopping_) return;
            job = std::move(queue_[head_++]);
            // Taken slots are reclaimed only once the queue has drained, so taking a job never
            // shifts the others.
            if (head_ == queue_.size()) {
                queue_.clear();
                head_ = 0;
            }
        }
        job(false);
    }
}

}  // namespace engine
