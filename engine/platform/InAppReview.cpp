/*
 * Plays a store review flow with scripted answers instead of contacting a store.
 * requestReviewFlow() claims the single running slot and posts its answer to the main thread;
 * after a successful answer the slot stays taken until launchReviewFlow() has posted its own. Both
 * share one State, whose generation number ties a posted answer to the state it was made in.
 */
#include "engine/platform/InAppReview.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/MainThread.hpp"
#include "engine/core/World.hpp"

namespace engine::InAppReview {

namespace {
struct State {
    ReviewError requestError = ReviewError::NoError;
    ReviewError launchError = ReviewError::NoError;
    bool running = false;
    int nextFlow = 1;
    int launched = 0;
    int requested = 0;
    uint64_t generation = 0;  // answers of a flow from before a reset are dropped
};
State& state() {
    static State s;
    return s;
}
}  // namespace

const char* toString(ReviewError e) {
    switch (e) {
        case ReviewError::NoError:
            return "NoError";
        case ReviewError::PlayStoreNotFound:
            return "PlayStoreNotFound";
        case ReviewError::InvalidRequest:
            return "InvalidRequest";
        case ReviewError::InternalError:
            return "InternalError";
        case ReviewError::RequestFailed:
            return "RequestFailed";
    }
    return "Unknown";
}

bool requestReviewFlow(std::function<void(ReviewError, ReviewInfo)> onAnswer) {
    State& s = state();
    if (s.running) {
        log::info("In-app review: a flow is already running; request ignored");
        return false;
    }
    s.running = true;
    ++s.requested;
    log::info("In-app review: request review flow");
    // The answer is fixed now, so changing the script before the posted call runs does not alter
    // this flow.
    const ReviewError e = s.requestError;
    // A failed request carries flowId 0 and uses up no number: after flow 1 and a failure, the
    // next success is flow 2.
    const ReviewInfo info{e == ReviewError::NoError, e == ReviewError::NoError ? s.nextFlow++ : 0};
    const uint64_t gen = s.generation;
    MainThread::post([e, info, gen, cb = std::move(onAnswer)] {
        // A reset() since the request has raised the generation, so the old answer neither calls
        // back nor touches the new running flag.
        if (state().generation != gen) return;
        // Cleared before the callback, so the callback can request again after a failure.
        if (e != ReviewError::NoError || !info.valid) state().running = false;
        if (cb) cb(e, info);
    });
    return true;
}

void launchReviewFlow(const ReviewInfo& info, std::function<void(ReviewError)> onDone) {
    State& s = state();
    // Invalid information wins over the scripted launch error, and such a launch is not counted.
    const ReviewError e = info.valid ? s.launchError : ReviewError::InvalidRequest;
    if (e == ReviewError::NoError) ++s.launched;
    log::info(format("In-app review: launch review flow {0}", info.flowId));
    const uint64_t gen = s.generation;
    MainThread::post([e, gen, cb = std::move(onDone)] {
        if (state().generation != gen) return;
        // The slot is freed whatever the outcome, and before onDone, which may therefore start a
        // new flow.
        state().running = false;
        if (cb) cb(e);
    });
}

bool flowRunning() { return state().running; }
void setRequestError(ReviewError e) { state().requestError = e; }
void setLaunchError(ReviewError e) { state().launchError = e; }
int launchedCount() { return state().launched; }
int requestedCount() { return state().requested; }
void reset() {
    // Read before the assignment below, which would set the generation back to 0 and let old
    // answers match again.
    uint64_t gen = state().generation + 1;
    state() = State{};
    state().generation = gen;
}

[[maybe_unused]] static const bool kReset = (registerStaticReset([] { reset(); }), true);

}  // namespace engine::InAppReview
