#pragma once
// A downloaded picture: the body (at most 10 MiB) is fetched like any request, then decoded on
// the worker pool by its signature (PNG or JPEG, never by the content type). The request completes
// in the asynchronous-completion phase, with the whole picture or an error naming the link; a
// declared size over 4096 x 4096 is refused before any pixel is decoded. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/image/Picture.hpp"
#include "engine/platform/Http.hpp"

namespace engine {

class HttpPictureRequest : public std::enable_shared_from_this<HttpPictureRequest> {
  public:
    static constexpr int kMaxDimension = 4096;

    const std::string& url() const { return url_; }
    bool done() const { return done_; }
    bool succeeded() const { return done_ && error_ == HttpError::None; }
    HttpError error() const { return error_; }
    const std::string& errorText() const { return errorText_; }
    // The HTTP status (0 when no answer came).
    int status() const { return status_; }
    // Set only on success; bottom-up RGBA8 like every engine picture.
    const std::optional<Picture>& picture() const { return picture_; }
    // Takes the picture out (the request keeps none afterwards).
    std::optional<Picture> takePicture() { return std::move(picture_); }
    // For co_await: done.
    bool isDone() const { return done_; }
    // Runs once done, in the asynchronous-completion phase; never inside this call.
    void onComplete(std::function<void(const HttpPictureRequest&)> fn);

  private:
    friend class Http;
    friend struct HttpPictureInternals;
    void finish(HttpError e, std::string text);
    std::string url_;
    HttpHandle http_;
    bool done_ = false;
    int status_ = 0;
    HttpError error_ = HttpError::None;
    std::string errorText_;
    std::optional<Picture> picture_;
    std::vector<std::function<void(const HttpPictureRequest&)>> callbacks_;
};

}  // namespace engine
