/*
 * Runs the in-app review as two callback steps inside one routine: ask for a flow, then launch
 * what came back. The routine polls a shared answer once a frame, and a file-wide flag turns away
 * a second call until the first has ended. The service component makes the same entry point
 * reachable through the service locator.
 */
#include "services/parents/NativeRateUsHandler.hpp"

#include <memory>

#include "engine/core/Log.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/InAppReview.hpp"
#include "foundation/Log.hpp"
#include "foundation/PluginManager.hpp"

using namespace engine;

namespace {
bool running = false;
// Clears the running flag however the routine ends (finished, stopped or destroyed with its owner).
struct RunningGuard {
    // Set when the routine's body begins, not when the routine object is made.
    RunningGuard() { running = true; }
    ~RunningGuard() { running = false; }
};
}  // namespace

bool NativeRateUsHandler::IsRunning() { return running; }

void NativeRateUsHandler::ShowNativeRateUs() {
    if (running) {
        log::info("NativeRateUsHandler: a review flow is already running; ignored");
        return;
    }
    PluginManager* pm = PluginManager::Instance();
    if (!pm) {
        log::warning("PluginManager missing; review flow not started");
        return;
    }
    // Started on the plugin manager, so the flow does not depend on the dialog that asked for it.
    pm->startRoutine(ReviewRoutine());
}

Routine NativeRateUsHandler::ReviewRoutine() {
    RunningGuard guard;
    struct Answer {
        bool done = false;
        InAppReview::ReviewError error = InAppReview::ReviewError::NoError;
        InAppReview::ReviewInfo info;
    };
    // Shared with the callback, which may still fire after the routine has been destroyed and must
    // then have somewhere to write.
    auto request = std::make_shared<Answer>();
    // A refused request ends the routine here, since waiting for its callback could last forever.
    if (!InAppReview::requestReviewFlow([request](InAppReview::ReviewError e, InAppReview::ReviewInfo info) {
            request->done = true;
            request->error = e;
            request->info = info;
        }))
        co_return;
    while (!request->done) co_await nextFrame();
    if (request->error != InAppReview::ReviewError::NoError) {
        Log::PrintError(InAppReview::toString(request->error));
        co_return;
    }
    if (!request->info.valid) co_return;
    auto launch = std::make_shared<Answer>();
    InAppReview::launchReviewFlow(request->info, [launch](InAppReview::ReviewError e) {
        launch->done = true;
        launch->error = e;
    });
    while (!launch->done) co_await nextFrame();
    if (launch->error != InAppReview::ReviewError::NoError)
        Log::PrintError(std::string("Error launching review flow: ") + InAppReview::toString(launch->error));
}

void NativeRateUsService::awake() { ServiceLocator::nativeRateUs = this; }
void NativeRateUsService::onDestroy() {
    // Clears the slot only if it still holds this instance, so a service registered later stays in
    // place.
    if (ServiceLocator::nativeRateUs == this) ServiceLocator::nativeRateUs = nullptr;
}

ENGINE_COMPONENT(NativeRateUsService, "NativeRateUsService") {}

[[maybe_unused]] static const bool kNativeRateUsReset = (registerStaticReset([] { running = false; }), true);
