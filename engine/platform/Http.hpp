#pragma once
// Asynchronous HTTP requests, driven from the main loop: poll() moves every transfer on without
// blocking and is the only place where requests complete (done flag, status, body, callbacks).
// Main thread only; no threads of our own.
//
// Restrictions: only https, and http to this machine (localhost, 127.0.0.0/8, ::1); with
// loopback-only on (tests and CI) every other host is refused as well. Refused requests complete
// with a protocol error at the next poll, with one log line. Bodies are capped per kind (text
// 1 MiB, pictures 10 MiB, bytes 50 MiB); a larger body ends the transfer as a data-processing
// error. Paths are sent exactly as given (no second encoding, no "." folding).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class HttpError {
    None,            // a 2xx response
    Connection,      // no connection (refused, unknown host, dropped, aborted)
    Protocol,        // any other status (an unfollowed redirect included) or a malformed exchange
    Timeout,         // the time-out passed first
    DataProcessing,  // the answer came but could not be used (too large, undecodable)
};
const char* toString(HttpError e);

class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
  public:
    const std::string& url() const { return url_; }
    bool done() const { return done_; }
    // 0 until done, and when no response came.
    int status() const { return status_; }
    HttpError error() const { return error_; }
    bool succeeded() const { return done_ && error_ == HttpError::None; }
    // Empty when there is no error.
    const std::string& errorText() const { return errorText_; }
    // The body (also for error statuses); empty for HEAD and until done.
    const std::string& text() const { return body_; }
    std::vector<uint8_t> bytes() const { return {body_.begin(), body_.end()}; }
    // Response header by case-insensitive name; empty when absent.
    std::string header(const std::string& name) const;
    // Seconds from the start of the request to its completion (so far, while in progress).
    double elapsed() const;
    // True when the request was refused by the restrictions and never sent.
    bool refused() const { return refused_; }

    // Runs in Http::poll() once the request is done; registered after completion it runs at the
    // next poll. Never called inside this call.
    void onComplete(std::function<void(const HttpRequest&)> fn);
    // Stops the transfer; the request completes with a connection error at the next poll.
    void abort();

  private:
    friend struct HttpInternals;
    std::string url_;
    bool done_ = false;
    int status_ = 0;
    HttpError error_ = HttpError::None;
    std::string errorText_;
    std::string body_;
    std::vector<std::pair<std::string, std::string>> headers_;
    std::vector<std::function<void(const HttpRequest&)>> callbacks_;
    bool abortRequested_ = false;
    bool refused_ = false;
    double startedAt_ = 0;
    double finishedAt_ = -1;
};

using HttpHandle = std::shared_ptr<HttpRequest>;

class HttpPictureRequest;
using HttpPictureHandle = std::shared_ptr<HttpPictureRequest>;

struct HttpOptions {
    double timeoutSeconds = 30;         // total; <= 0: no limit of ours
    double connectTimeoutSeconds = 10;  // <= 0: the total time-out
    size_t maxBytes = 0;                // body cap; 0: the text cap
};

class Http {
  public:
    static constexpr size_t kTextCap = size_t{1} << 20;
    static constexpr size_t kPictureCap = size_t{10} << 20;
    static constexpr size_t kBytesCap = size_t{50} << 20;

    // timeoutSeconds <= 0: no limit of ours. The request starts moving at the next poll.
    // get() is a text request (1 MiB cap).
    static HttpHandle get(const std::string& url, double timeoutSeconds = 30);
    static HttpHandle getText(const std::string& url, double timeoutSeconds = 30);
    static HttpHandle getBytes(const std::string& url, double timeoutSeconds = 30);
    static HttpHandle head(const std::string& url, double timeoutSeconds = 30);
    static HttpHandle request(const std::string& url, const HttpOptions& options, bool head = false);
    // A picture (10 MiB cap), decoded on the worker pool by its signature (PNG or JPEG); see
    // HttpPicture.hpp.
    static HttpPictureHandle getPicture(const std::string& url, double timeoutSeconds = 30);

    // Extra certificate authorities for https, as a PEM file (tests and the services file trust
    // their own server this way; verification itself is never switched off). Empty: the system's.
    static void setCaFile(const std::string& path);
    static std::string caFile();

    // Why a URL would be refused, or empty when it is allowed.
    static std::string refusalReason(const std::string& url);
    // Refuse every host but this machine. Starts on when ENGINE_HTTP_LOOPBACK_ONLY is set to
    // anything but "0" in the environment.
    static void setLoopbackOnly(bool on);
    static bool loopbackOnly();
    // Frame loop, asynchronous-completion phase: advances transfers and completes finished ones.
    static void poll();
    // Requests not yet done.
    static size_t inFlight();
    // Aborts everything in flight; each completes with a connection error at the next poll.
    static void abortAll();
};

}  // namespace engine
