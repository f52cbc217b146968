#pragma once
// Cancellation sources and tokens; safe to use from any thread.
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace engine {

// Seconds on some monotonic clock. It is called from whichever thread checks a token,
// so it must be safe to call from any thread.
using CancellationClock = std::function<double()>;
// The real monotonic clock in seconds.
double steadySeconds();

namespace detail {
struct CancelState;
}

// A view of a source's cancellation; a default token is never cancelled.
class CancellationToken {
  public:
    CancellationToken() = default;
    static CancellationToken none() { return {}; }
    // True once the source (or a source it is linked to) is cancelled or its deadline passed.
    bool isCancelled() const;
    bool canBeCancelled() const { return state_ != nullptr; }

  private:
    friend class CancellationSource;
    explicit CancellationToken(std::shared_ptr<detail::CancelState> s) : state_(std::move(s)) {}
    std::shared_ptr<detail::CancelState> state_;
};

class CancellationSource {
  public:
    explicit CancellationSource(CancellationClock clock = steadySeconds);
    // A source that is also cancelled when any of the given tokens is.
    static CancellationSource linked(std::initializer_list<CancellationToken> tokens,
                                     CancellationClock clock = steadySeconds);
    static CancellationSource linked(const std::vector<CancellationToken>& tokens,
                                     CancellationClock clock = steadySeconds);

    CancellationToken token() const { return CancellationToken(state_); }
    void cancel();
    // Cancels once the clock has advanced by the given seconds (0 or less: at once).
    // A later call replaces the deadline.
    void cancelAfter(double seconds);
    bool isCancelled() const { return token().isCancelled(); }

  private:
    std::shared_ptr<detail::CancelState> state_;
};

}  // namespace engine
