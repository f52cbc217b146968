#pragma once
// Main-thread work spread over frames in slices of a wall-clock budget, for routines that build or save
// something large. A slice starts with begin(); outOfTime() says its budget is spent; and
//     if (!co_await slice.nextSlice(stopped)) co_return giveUp();
// ends the slice, waits for the next frame and starts the next slice, resuming with false (and no new
// slice) when stopped() says the work is no longer wanted.
#include <functional>

#include "engine/core/Routine.hpp"

namespace engine {

class TimeSlice {
  public:
    // The budget is read at every check, so a setting changed meanwhile applies to the next check.
    explicit TimeSlice(const double* budgetMs) : budgetMs_(budgetMs) {}

    void begin();
    void end();  // records the slice's length
    // A budget of 0 or less is spent at once (one step per frame); on the virtual clock the budget is
    // never spent unless wall-clock budgets are on (Time::wallClockBudgets).
    bool outOfTime() const;
    double longestMs() const { return longestMs_; }
    void resetLongest() { longestMs_ = 0; }

    struct NextSlice : NextFrame {
        TimeSlice* slice;
        std::function<bool()> stopped;
        bool await_resume() const {
            if (stopped && stopped()) return false;
            slice->begin();
            return true;
        }
    };
    // Ends this slice; the awaitable waits a frame and begins the next one unless stopped() is true.
    NextSlice nextSlice(std::function<bool()> stopped = {}) {
        end();
        return NextSlice{{}, this, std::move(stopped)};
    }

  private:
    const double* budgetMs_;
    double start_ = 0;
    double longestMs_ = 0;
};

}  // namespace engine
