#pragma once
// The store's in-app review flow: request a flow (review information, or an error code), then
// launch it (done, or an error code). Both answer in a later frame. One flow at a time: a request
// while one runs is ignored with a log line. The answers are scriptable; every call is logged.
#include <functional>
#include <string>

namespace engine::InAppReview {

enum class ReviewError { NoError, PlayStoreNotFound, InvalidRequest, InternalError, RequestFailed };
const char* toString(ReviewError e);

struct ReviewInfo {
    bool valid = false;
    int flowId = 0;
};

// The answer arrives at the next frame's asynchronous phase. False when a flow is already running
// (the request is ignored).
bool requestReviewFlow(std::function<void(ReviewError, ReviewInfo)> onAnswer);
void launchReviewFlow(const ReviewInfo& info, std::function<void(ReviewError)> onDone);
bool flowRunning();

// Scripted answers (defaults: both succeed).
void setRequestError(ReviewError e);
void setLaunchError(ReviewError e);
// How many flows were launched (tests).
int launchedCount();
int requestedCount();
void reset();

}  // namespace engine::InAppReview
