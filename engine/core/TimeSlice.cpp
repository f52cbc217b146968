/*
 * Measures slices of work on the steady clock, which never runs backwards, so begin() must precede
 * end() and outOfTime() for the elapsed time to mean anything.
 */
#include "engine/core/TimeSlice.hpp"

#include <algorithm>
#include <chrono>

#include "engine/core/Time.hpp"

namespace engine {

namespace {
double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

void TimeSlice::begin() { start_ = nowMs(); }

void TimeSlice::end() { longestMs_ = std::max(longestMs_, nowMs() - start_); }

bool TimeSlice::outOfTime() const {
    if (*budgetMs_ <= 0) return true;
    return Time::wallClockBudgets() && nowMs() - start_ > *budgetMs_;
}

}  // namespace engine
