#pragma once
// Routines: C++20 coroutines owned by a component (or free-standing tasks) that wait frames, seconds,
// conditions, fixed steps, the end of the frame, other routines or asynchronous handles.
// The project builds with clang: GCC 12 destroys temporaries of a co_await expression twice.
#include <concepts>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Handle.hpp"
#include "engine/core/TaskOutcome.hpp"

namespace engine {

class Component;
struct RoutineState;

enum class WaitKind : uint8_t {
    None,  // running or ready
    NextFrame,
    Frames,
    Seconds,
    RealSeconds,
    Condition,  // resume when cond() is true
    FixedStep,
    EndOfFrame,
    Child,  // another routine
};

class Routine {
  public:
    struct promise_type {
        RoutineState* state = nullptr;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept;
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() {
        auto h = h_;
        h_ = {};
        return h;
    }
    bool valid() const { return static_cast<bool>(h_); }

  private:
    Handle h_;
};

// co_await on a routine starts it as a child (synchronously) and waits until it ends.
struct RoutineChildAwaiter {
    Routine child;
    bool await_ready() const noexcept { return !child.valid(); }
    bool await_suspend(std::coroutine_handle<Routine::promise_type> parent);
    void await_resume() const noexcept {}
};
inline RoutineChildAwaiter operator co_await(Routine&& r) { return RoutineChildAwaiter{std::move(r)}; }

// The running state of one routine; owned by the scheduler.
struct RoutineState {
    uint64_t id = 0;
    Routine::Handle handle;
    Component* owner = nullptr;
    Ref<Component> ownerRef;
    bool hasOwner = false;
    AnyRef boundOwner;  // tasks bound to an owner are cancelled when it is marked destroyed
    bool hasBoundOwner = false;
    std::function<bool()> cancelled;  // token check for tasks
    std::string name;
    WaitKind wait = WaitKind::None;
    int64_t waitFrame = 0;
    int64_t frames = 0;
    double target = 0;
    std::function<bool()> cond;
    std::shared_ptr<RoutineState> child;
    RoutineState* parent = nullptr;
    bool running = false;
    bool done = false;
    bool stopped = false;
    TaskOutcome outcome = TaskOutcome::Pending;
    std::string error;
};

class RoutineHandle {
  public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<RoutineState> s) : s_(std::move(s)) {}
    bool isRunning() const { return s_ && !s_->done && !s_->stopped; }
    bool valid() const { return static_cast<bool>(s_); }
    void stop() const;
    TaskOutcome outcome() const { return s_ ? s_->outcome : TaskOutcome::Completed; }
    const std::string& error() const;
    const std::shared_ptr<RoutineState>& state() const { return s_; }
    bool isDone() const { return !isRunning(); }
    bool operator==(const RoutineHandle& o) const { return s_ == o.s_; }

  private:
    std::shared_ptr<RoutineState> s_;
};

namespace detail {
RoutineState* stateOf(std::coroutine_handle<Routine::promise_type> h);
void suspendOn(RoutineState* s, WaitKind kind, int64_t frames, double target, std::function<bool()> cond);
}  // namespace detail

// --- Wait objects (plain values; reusable) ---

struct WaitBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};

struct NextFrame : WaitBase {
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
};
struct WaitFrames : WaitBase {
    int64_t count = 1;
    explicit WaitFrames(int64_t n) : count(n) {}
    bool await_ready() const noexcept { return count <= 0; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
};
// Scaled seconds; 0 means the next frame; never progresses while the time scale is 0.
struct WaitForSeconds : WaitBase {
    float seconds = 0;
    explicit WaitForSeconds(float s) : seconds(s) {}
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
};
struct WaitForSecondsRealtime : WaitBase {
    float seconds = 0;
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
};
// Tested at once: when it already holds, the routine goes on without suspending.
struct WaitUntil {
    std::function<bool()> cond;
    explicit WaitUntil(std::function<bool()> c) : cond(std::move(c)) {}
    bool await_ready() const { return !cond || cond(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};
struct WaitWhile {
    std::function<bool()> cond;
    explicit WaitWhile(std::function<bool()> c) : cond(std::move(c)) {}
    bool await_ready() const { return !cond || !cond(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};
struct WaitForFixedUpdate : WaitBase {
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
};
struct WaitForEndOfFrame : WaitBase {
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
};

inline NextFrame nextFrame() { return {}; }
inline WaitFrames waitFrames(int64_t n) { return WaitFrames(n); }
inline WaitForSeconds waitSeconds(float s) { return WaitForSeconds(s); }
inline WaitForSecondsRealtime waitRealSeconds(float s) { return WaitForSecondsRealtime(s); }
inline WaitUntil waitUntil(std::function<bool()> c) { return WaitUntil(std::move(c)); }
inline WaitWhile waitWhile(std::function<bool()> c) { return WaitWhile(std::move(c)); }
inline WaitForFixedUpdate waitFixedStep() { return {}; }
inline WaitForEndOfFrame waitEndOfFrame() { return {}; }

// A custom wait: keepWaiting() is polled once per frame in the routine phase.
class CustomWait {
  public:
    virtual ~CustomWait() = default;
    virtual bool keepWaiting() const = 0;
};

template <class T>
concept CustomWaitLike = requires(const T& t) {
    { t.keepWaiting() } -> std::convertible_to<bool>;
};
template <class T>
concept AsyncHandleLike = requires(const T& t) {
    { t.isDone() } -> std::convertible_to<bool>;
};

struct PollAwaiter : WaitBase {
    std::function<bool()> ready;
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
};

// co_await on a custom wait (by reference or pointer) or an asynchronous handle (anything with isDone()).
template <CustomWaitLike T>
PollAwaiter operator co_await(T& w) {
    return PollAwaiter{{}, [p = &w] { return !p->keepWaiting(); }};
}
template <CustomWaitLike T>
PollAwaiter operator co_await(const std::shared_ptr<T>& w) {
    return PollAwaiter{{}, [w] { return !w || !w->keepWaiting(); }};
}
template <AsyncHandleLike T>
requires(!CustomWaitLike<T>) PollAwaiter operator co_await(const T& h) {
    return PollAwaiter{{}, [h] { return h.isDone(); }};
}

// Free-standing task: a routine with no owner component, optionally bound to an owner and a token.
RoutineHandle startTask(Routine r, std::function<bool()> cancelled = {}, AnyRef boundOwner = {});

}  // namespace engine
