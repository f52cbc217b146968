#pragma once
// Local stand-in for the platform's online services. start() begins an asynchronous start-up whose
// completion arrives on a worker thread, as the real service's does; callers apply their own
// time-outs. Tests script the next calls: latency, failure, a start that raises, or no answer.
#include <functional>
#include <string>

namespace engine::OnlineServices {

struct InitializationOptions {
    std::string environmentName = "production";
};

enum class Outcome { Succeeded, Failed };

struct Behaviour {
    double latencySeconds = 0;  // real seconds on the worker before the completion
    bool fail = false;          // the task ends in failure
    bool neverAnswers = false;  // the completion never comes
    bool raiseOnStart = false;  // start() itself fails (returns false with the message)
    std::string message = "online services unavailable";
};

// Completion: called once, on a worker thread (inline on the caller's thread when the shared pool
// is deterministic); error is empty on success.
using Completion = std::function<void(Outcome, const std::string& error)>;

// False when starting failed at once (error filled, no completion will come).
bool start(const InitializationOptions& options, Completion done, std::string* error = nullptr);

// The behaviour of the next call(s): queued behaviours are used once each, in order; after them the
// default (succeed at once) applies.
void pushBehaviour(const Behaviour& b);
void setDefaultBehaviour(const Behaviour& b);
// Environment name of the last start ("" before any).
std::string lastEnvironment();
int startCount();
void reset();

}  // namespace engine::OnlineServices
