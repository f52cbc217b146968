#pragma once
// Asynchronous HTTP requests, driven from the main loop: poll() moves every transfer on without
// blocking and is the only place where requests complete (done flag, status, body, callbacks).
// Main thread only; no threads of our own.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class HttpError {
    None,        // a response with a status below 400
    Connection,  // no connection (refused, unknown host, dropped, aborted)
    Protocol,    // an HTTP error status (>= 400) or a malformed exchange
    Timeout,     // the time-out passed first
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
};

using HttpHandle = std::shared_ptr<HttpRequest>;

class Http {
  public:
    // timeoutSeconds <= 0: no limit of ours. The request starts moving at the next poll.
    static HttpHandle get(const std::string& url, double timeoutSeconds = 30);
    static HttpHandle head(const std::string& url, double timeoutSeconds = 30);
    // Frame loop, asynchronous-completion phase: advances transfers and completes finished ones.
    static void poll();
    // Requests not yet done.
    static size_t inFlight();
    // Aborts everything in flight; each completes with a connection error at the next poll.
    static void abortAll();
};

}  // namespace engine
