/*
 * Scripts, delays and records calls to simulated services. next() picks an answer, answer() queues
 * its completion through later(), and a system in the async phase runs it from runDue(). The
 * queue, the scripts and the call record share one State without a lock, so they belong to one
 * thread.
 */
#include "engine/platform/ServiceStandIn.hpp"

#include <deque>
#include <map>

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/World.hpp"

namespace engine::ServiceStandIn {
namespace {
struct Pending {
    int64_t frame;
    double due;
    std::function<void()> fn;
};
struct State {
    std::vector<Pending> pending;
    std::map<std::string, std::deque<Answer>> queued;
    std::map<std::string, Answer> defaults;
    std::vector<Call> calls;
    bool headless = true;
};
State& state() {
    static State s;
    return s;
}

void runDue() {
    State& s = state();
    if (s.pending.empty()) return;
    const int64_t frame = Time::frameCount();
    const double now = Time::realtimeAsDouble();
    // Taken out first: a completion may queue more, which wait for a later frame.
    std::vector<Pending> due;
    std::vector<Pending> keep;
    // A completion queued in frame 10 with no delay runs in frame 11 at the earliest. Those due
    // together run in the order queued, not by due time.
    for (Pending& p : s.pending) (p.frame < frame && p.due <= now ? due : keep).push_back(std::move(p));
    s.pending = std::move(keep);
    for (Pending& p : due) p.fn();
}

// The initialiser's side effects matter, not the value: they add the system and hook reset() into
// the static reset.
[[maybe_unused]] const bool kRegistered = [] {
    World::get().addSystem(Phase::Async, SystemOrder::ServiceStandIns, "service stand-ins", [] { runDue(); });
    registerStaticReset([] { reset(); });
    return true;
}();
}  // namespace

void later(double delaySeconds, std::function<void()> fn) {
    state().pending.push_back(
        {Time::frameCount(), Time::realtimeAsDouble() + std::max(0.0, delaySeconds), std::move(fn)});
}

size_t pending() { return state().pending.size(); }

void push(const std::string& call, const Answer& a) { state().queued[call].push_back(a); }
void setDefault(const std::string& call, const Answer& a) { state().defaults[call] = a; }

Answer next(const std::string& call) {
    State& s = state();
    auto q = s.queued.find(call);
    // With one queued failure, the first call fails and the second gets the default. A call with
    // no script at all gets a plain Answer, which succeeds without latency.
    if (q != s.queued.end() && !q->second.empty()) {
        Answer a = q->second.front();
        q->second.pop_front();
        return a;
    }
    auto d = s.defaults.find(call);
    return d != s.defaults.end() ? d->second : Answer{};
}

void answer(const Answer& a, std::function<void()> fn) {
    if (a.neverAnswers) return;
    later(a.latencySeconds, std::move(fn));
}

void record(const std::string& name, std::vector<std::string> args) {
    state().calls.push_back({name, std::move(args), Time::timeAsDouble()});
}
const std::vector<Call>& calls() { return state().calls; }
std::vector<Call> callsOf(const std::string& name) {
    std::vector<Call> out;
    for (const Call& c : state().calls)
        if (c.name == name) out.push_back(c);
    return out;
}
int count(const std::string& name) {
    int n = 0;
    for (const Call& c : state().calls) n += c.name == name;
    return n;
}

bool headless() { return state().headless; }
void setHeadless(bool on) { state().headless = on; }

void reset() {
    State& s = state();
    bool h = s.headless;
    // A fresh State would turn headless back on, so the mode is carried over.
    s = State{};
    s.headless = h;
}

}  // namespace engine::ServiceStandIn
