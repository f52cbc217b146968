/*
 * Fetches a picture over HTTP, decodes it on a worker and reports the outcome through completion
 * callbacks. getPicture() chains three steps: the HTTP request, a decode task in the WorkerPool
 * and a continuation that stores the result. Failure at any step and success alike end in
 * finish(), which publishes the outcome on the shared HttpPictureRequest.
 */
#include "engine/platform/HttpPicture.hpp"

#include <exception>

#include "engine/core/Log.hpp"
#include "engine/core/MainThread.hpp"
#include "engine/core/WorkerPool.hpp"
#include "engine/image/PictureDecode.hpp"

namespace engine {

// Sets the error, its text and done_ before any callback runs, so callbacks read a settled request
// and an onComplete() made inside one takes the posting path.
void HttpPictureRequest::finish(HttpError e, std::string text) {
    error_ = e;
    errorText_ = std::move(text);
    done_ = true;
    if (e != HttpError::None) log::warning(format("Picture '{0}' failed: {1}", url_, errorText_));
    // The list is moved to a local, so the loop does not depend on callbacks_ while callbacks run.
    auto callbacks = std::move(callbacks_);
    callbacks_.clear();
    for (auto& fn : callbacks) {
        // One callback's std::exception is logged here, so the remaining callbacks still run.
        try {
            fn(*this);
        } catch (const std::exception& ex) {
            log::error(format("Picture completion for '{0}' threw: {1}", url_, ex.what()));
        }
    }
}

void HttpPictureRequest::onComplete(std::function<void(const HttpPictureRequest&)> fn) {
    if (!fn) return;
    if (!done_) {
        callbacks_.push_back(std::move(fn));
        return;
    }
    // Already done: the next asynchronous-completion phase.
    auto self = shared_from_this();
    // Holding self keeps the request alive until the posted call, even if the caller drops its
    // handle meanwhile.
    MainThread::post([self, fn = std::move(fn)] { fn(*self); });
}

HttpPictureHandle Http::getPicture(const std::string& url, double timeoutSeconds) {
    auto picture = std::make_shared<HttpPictureRequest>();
    picture->url_ = url;
    HttpOptions o;
    o.timeoutSeconds = timeoutSeconds;
    o.connectTimeoutSeconds = timeoutSeconds;
    o.maxBytes = kPictureCap;
    picture->http_ = request(url, o, false);
    picture->http_->onComplete([picture](const HttpRequest& r) {
        // Stored before either outcome, so a picture that fails to decode still reports the status
        // of its HTTP answer.
        picture->status_ = r.status();
        if (!r.succeeded()) {
            picture->finish(r.error(), r.errorText());
            return;
        }
        // The worker gets its own copy of the body; the closure shares ownership, which keeps the
        // span below valid during decoding.
        auto body = std::make_shared<std::string>(r.text());
        std::string name = r.url();
        WorkerPool::shared()
            .submit([body, name] {
                auto bytes = std::span(reinterpret_cast<const uint8_t*>(body->data()), body->size());
                return std::make_shared<PictureDecodeResult>(
                    decodePicture(bytes, name, HttpPictureRequest::kMaxDimension));
            })
            .then([picture](const TaskHandle<std::shared_ptr<PictureDecodeResult>>& task) {
                // A null result means the task itself did not complete, so the message comes from
                // the task instead of the decoder.
                auto result = task.completed() ? task.result() : nullptr;
                if (!result || !result->ok()) {
                    picture->finish(HttpError::DataProcessing,
                                    result ? result->error : picture->url_ + ": " + task.error());
                    return;
                }
                // The picture has to be in place before finish(), because the callbacks run inside
                // it.
                picture->picture_ = std::move(result->picture);
                picture->finish(HttpError::None, {});
            });
    });
    return picture;
}

}  // namespace engine
