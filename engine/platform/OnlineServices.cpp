#include "engine/platform/OnlineServices.hpp"

#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/core/Log.hpp"
#include "engine/core/WorkerPool.hpp"
#include "engine/core/World.hpp"

namespace engine::OnlineServices {

namespace {
struct State {
    std::mutex mutex;
    std::deque<Behaviour> queued;
    Behaviour fallback;
    std::string lastEnvironment;
    int starts = 0;
};
State& state() {
    static State s;
    return s;
}

[[maybe_unused]] const bool kReset = (registerStaticReset([] { reset(); }), true);
}  // namespace

bool start(const InitializationOptions& options, Completion done, std::string* error) {
    Behaviour b;
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        if (!s.queued.empty()) {
            b = s.queued.front();
            s.queued.pop_front();
        } else {
            b = s.fallback;
        }
        s.lastEnvironment = options.environmentName;
        ++s.starts;
    }
    if (b.raiseOnStart) {
        if (error) *error = b.message;
        return false;
    }
    if (b.neverAnswers) return true;
    // The completion is called from the worker itself, not posted to the main thread: callers
    // must only set flags there.
    WorkerPool::shared().submit([b, done = std::move(done)] {
        if (b.latencySeconds > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(b.latencySeconds));
        if (!done) return;
        if (b.fail)
            done(Outcome::Failed, b.message);
        else
            done(Outcome::Succeeded, {});
    });
    return true;
}

void pushBehaviour(const Behaviour& b) {
    std::lock_guard lock(state().mutex);
    state().queued.push_back(b);
}

void setDefaultBehaviour(const Behaviour& b) {
    std::lock_guard lock(state().mutex);
    state().fallback = b;
}

std::string lastEnvironment() {
    std::lock_guard lock(state().mutex);
    return state().lastEnvironment;
}

int startCount() {
    std::lock_guard lock(state().mutex);
    return state().starts;
}

void reset() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.queued.clear();
    s.fallback = Behaviour{};
    s.lastEnvironment.clear();
    s.starts = 0;
}

}  // namespace engine::OnlineServices
