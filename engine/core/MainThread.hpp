#pragma once
// The queue through which other threads hand work to the main loop.
#include <cstddef>
#include <functional>

namespace engine::MainThread {

// Thread-safe: queue fn to run on the main thread in the frame's asynchronous-completion phase.
void post(std::function<void()> fn);
// Main thread: runs everything posted before the call, in posting order. Work posted while
// draining runs at the next drain. An exception from a posted function is logged and the rest run.
// Returns the number of functions run.
size_t drainPosted();
size_t pendingCount();
// The thread that calls this becomes the main thread (the first thread to use this file otherwise).
void markCurrentAsMain();
bool isMainThread();
// Drops everything queued (tests).
void clearPosted();

}  // namespace engine::MainThread
