#pragma once
// Worker threads for plain-data work (file reads, decoding, long computations).
// Work gets no engine objects; results come back through the handle or a continuation
// that runs on the main thread in the asynchronous-completion phase.
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/Cancellation.hpp"
#include "engine/core/TaskOutcome.hpp"

namespace engine {

namespace detail {
struct TaskStateBase {
    std::mutex mutex;
    std::condition_variable cv;
    std::atomic<bool> done{false};
    TaskOutcome outcome = TaskOutcome::Pending;  // written once, before done
    std::string error;
    std::vector<std::function<void()>> continuations;

    // Any thread: records the outcome, wakes waiters and posts the continuations.
    void finish(TaskOutcome o, std::string err);
    // Adds a continuation; posted at once when the task is already done.
    void addContinuation(std::function<void()> fn);
    bool wait(double timeoutSeconds);
};
template <class R>
struct TaskState : TaskStateBase {
    using Stored = std::conditional_t<std::is_void_v<R>, std::monostate, R>;
    Stored result{};
};
}  // namespace detail

template <class R>
class TaskHandle {
  public:
    using Stored = typename detail::TaskState<R>::Stored;

    TaskHandle() = default;
    bool valid() const { return state_ != nullptr; }
    // Thread-safe.
    bool done() const { return state_ && state_->done.load(std::memory_order_acquire); }
    TaskOutcome outcome() const { return done() ? state_->outcome : TaskOutcome::Pending; }
    bool completed() const { return outcome() == TaskOutcome::Completed; }
    // Meaningful once completed; the default value otherwise.
    const Stored& result() const {
        static const Stored empty{};
        return completed() ? state_->result : empty;
    }
    const std::string& error() const {
        static const std::string none;
        return done() ? state_->error : none;
    }
    // Blocks the calling thread until the task is done or the time-out passes; true when done.
    // Continuations added before are posted by then, so the next drain runs them.
    bool wait(double timeoutSeconds) const { return state_ && state_->wait(timeoutSeconds); }
    // fn(handle) runs on the main thread in the asynchronous-completion phase after the task
    // is done, never inside this call.
    void then(std::function<void(const TaskHandle&)> fn) const {
        if (!state_ || !fn) return;
        TaskHandle self = *this;
        state_->addContinuation([self, fn = std::move(fn)] { fn(self); });
    }

  private:
    friend class WorkerPool;
    explicit TaskHandle(std::shared_ptr<detail::TaskState<R>> s) : state_(std::move(s)) {}
    std::shared_ptr<detail::TaskState<R>> state_;
};

class WorkerPool {
  public:
    // At least two threads.
    explicit WorkerPool(int threads = 2);
    ~WorkerPool();  // queued work not started ends as cancelled
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The engine's pool.
    static WorkerPool& shared();

    // Deterministic mode (tests): work runs synchronously inside submit. Continuations still
    // wait for the main thread's drain.
    void setDeterministic(bool on) { deterministic_.store(on); }
    bool deterministic() const { return deterministic_.load(); }
    int threadCount() const { return static_cast<int>(threads_.size()); }
    // True on one of this pool's (or any pool's) worker threads.
    static bool onWorkerThread();

    // fn is called as fn(token) or fn(). It ends as cancelled when the token is cancelled before
    // it starts or when it returns; a thrown exception makes it failed with the exception's text.
    // Submitting from a worker thread runs the work inline there, so a worker never waits on
    // work queued behind it.
    template <class F>
    auto submit(F fn, CancellationToken token = {}) {
        using R = decltype(invokeWork(fn, token));
        auto state = std::make_shared<detail::TaskState<R>>();
        auto job = [state, fn = std::move(fn), token](bool abandoned) mutable {
            if (abandoned || token.isCancelled()) {
                state->finish(TaskOutcome::Cancelled, "cancelled");
                return;
            }
            try {
                if constexpr (std::is_void_v<R>) {
                    invokeWork(fn, token);
                } else {
                    state->result = invokeWork(fn, token);
                }
            } catch (const std::exception& e) {
                failed(*state, e.what());
                return;
            } catch (...) {
                failed(*state, "unknown exception");
                return;
            }
            if (token.isCancelled())
                state->finish(TaskOutcome::Cancelled, "cancelled");
            else
                state->finish(TaskOutcome::Completed, "");
        };
        schedule(std::move(job));
        return TaskHandle<R>(state);
    }

  private:
    template <class F>
    static decltype(auto) invokeWork(F& fn, const CancellationToken& token) {
        if constexpr (std::is_invocable_v<F&, const CancellationToken&>)
            return fn(token);
        else
            return fn();
    }
    static void failed(detail::TaskStateBase& state, const char* what);
    void schedule(std::function<void(bool)> job);
    void run();

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::function<void(bool)>> queue_;  // FIFO via head_
    size_t head_ = 0;
    bool stopping_ = false;
    std::atomic<bool> deterministic_{false};
};

}  // namespace engine
