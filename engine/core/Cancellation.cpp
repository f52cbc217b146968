/*
 * Cancellation is polled, not pushed: a source and its tokens share one state, and nothing is
 * worked out until isCancelled() calls check(). That looks at the flag, then the deadline, then
 * the parents, and records a positive answer in the flag, which nothing here clears again. A
 * linked source keeps shared ownership of its parents' states, so they stay valid after their own
 * sources are gone.
 */
#include "engine/core/Cancellation.hpp"

#include <atomic>
#include <chrono>
#include <limits>
#include <mutex>

namespace engine {

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

namespace detail {
struct CancelState {
    std::atomic<bool> cancelled{false};
    std::atomic<double> deadline{std::numeric_limits<double>::infinity()};
    CancellationClock clock;
    // Parents are fixed at construction, so reading them needs no lock.
    std::vector<std::shared_ptr<CancelState>> parents;

    bool check() {
        if (cancelled.load(std::memory_order_acquire)) return true;
        const double d = deadline.load(std::memory_order_acquire);
        // The infinity test keeps the clock from being called while no deadline is set. With
        // cancelAfter(5) at clock 10 the deadline is 15, and the first check at 15 or later
        // cancels.
        if (d != std::numeric_limits<double>::infinity() && clock && clock() >= d) {
            cancelled.store(true, std::memory_order_release);
            return true;
        }
        for (auto& p : parents) {
            if (p->check()) {
                // Spares later checks the walk through the parents; the parent's own state is not
                // affected by this source.
                cancelled.store(true, std::memory_order_release);
                return true;
            }
        }
        return false;
    }
};
}  // namespace detail

bool CancellationToken::isCancelled() const { return state_ && state_->check(); }

CancellationSource::CancellationSource(CancellationClock clock)
    : state_(std::make_shared<detail::CancelState>()) {
    state_->clock = std::move(clock);
}

CancellationSource CancellationSource::linked(const std::vector<CancellationToken>& tokens,
                                              CancellationClock clock) {
    CancellationSource s(std::move(clock));
    // Default tokens have no state to follow, so they are skipped.
    for (const auto& t : tokens)
        if (t.state_) s.state_->parents.push_back(t.state_);
    return s;
}

CancellationSource CancellationSource::linked(std::initializer_list<CancellationToken> tokens,
                                              CancellationClock clock) {
    // The explicit vector selects the other overload; passing the list on as it is would call this
    // one again without end.
    return linked(std::vector<CancellationToken>(tokens), std::move(clock));
}

void CancellationSource::cancel() { state_->cancelled.store(true, std::memory_order_release); }

void CancellationSource::cancelAfter(double seconds) {
    if (seconds <= 0 || !state_->clock) {
        // Cancelling at once needs no clock, so it works without one; a positive delay is then
        // ignored.
        if (seconds <= 0) cancel();
        return;
    }
    state_->deadline.store(state_->clock() + seconds, std::memory_order_release);
}

}  // namespace engine
