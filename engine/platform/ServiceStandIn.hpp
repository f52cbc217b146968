#pragma once
// What every local stand-in for an outside service shares:
// - completions run on the main loop, in the asynchronous-completion phase of a later frame than
//   the call (never inside it), once their latency has passed on the clock (virtual when headless);
// - per-call scripting: the next answers of a call are queued, each used once, then the call's
//   default applies (succeed at once);
// - a record of every call with its arguments, for tests.
#include <functional>
#include <string>
#include <vector>

namespace engine::ServiceStandIn {

// The scripted answer of one call. What `value` means depends on the call (a status name, a
// response text, a form's answer); each stand-in's header says.
struct Answer {
    double latencySeconds = 0;
    bool fail = false;  // the call ends with `error`
    std::string error = "Internal error";
    bool neverAnswers = false;  // the completion never comes
    std::string value;
};

// Queues fn for a later frame, at least delaySeconds after now.
void later(double delaySeconds, std::function<void()> fn);
// Completions queued and not yet run.
size_t pending();

// Scripting, by call name ("Ads.start", "Consent.update", ...).
void push(const std::string& call, const Answer& answer);
void setDefault(const std::string& call, const Answer& answer);
// The answer the next call gets (a queued one is used up).
Answer next(const std::string& call);
// Queues the completion of a scripted answer: nothing when it never answers.
void answer(const Answer& a, std::function<void()> fn);

struct Call {
    std::string name;  // "Ads.bannerCreate"
    std::vector<std::string> args;
    double time = 0;
};
void record(const std::string& name, std::vector<std::string> args = {});
const std::vector<Call>& calls();
std::vector<Call> callsOf(const std::string& name);
int count(const std::string& name);

// Headless runs (virtual clock, no window): stand-ins pick their headless defaults.
bool headless();
void setHeadless(bool on);

// Drops queued completions, scripts and records (tests; also the static reset).
void reset();

}  // namespace engine::ServiceStandIn
