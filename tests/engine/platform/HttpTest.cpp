/*
 * Runs the HTTP client against a small server on another thread of the same process, and against a
 * port that refuses connections. A request returns a handle at once, but its result and its
 * callbacks appear only when the test's thread calls Http::poll. Tests therefore start a request,
 * poll until the handle is done and then read the outcome. They cover results and errors, the
 * timing of completions, aborting, and callbacks that throw or start further requests.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/core/Log.hpp"
#include "engine/platform/Http.hpp"

using namespace engine;

namespace {

// A server on 127.0.0.1 at a free port, for the duration of one test.
class LocalServer {
  public:
    LocalServer() {
        server_.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Kind", "greeting");
            res.set_content("hello", "text/plain");
        });
        server_.Get("/bytes", [](const httplib::Request&, httplib::Response& res) {
            // The explicit length is needed because the data begins with a zero byte, which would
            // otherwise end the string at once.
            res.set_content(std::string("\x00\x01\xFF", 3), "application/octet-stream");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("nope", "text/plain");
        });
        server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            // Holds the answer back until the test ends (or 5 s).
            for (int i = 0; i < 500 && !release_; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.set_content("late", "text/plain");
        });
        // One request per connection, so stopping never waits for an idle kept-alive connection.
        server_.set_keep_alive_max_count(1);
        // Binding comes before the thread starts, so the port is known and reserved by then. The
        // constructor returns only once the server is running, so a test can use url() straight
        // away.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalServer() {
        // The flag is raised before stopping, so a /slow handler still waiting ends within about
        // 10 ms. Otherwise the join could last for the rest of its 5 seconds.
        release_ = true;
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int port() const { return port_; }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    // Atomic because the test's thread sets it while a server thread reads it.
    std::atomic<bool> release_{false};
};

// A port on 127.0.0.1 that is bound but not listening, so connections are refused.
class RefusingPort {
  public:
    RefusingPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zero-initialising leaves the port at 0, which asks the system for a free one.
        // getsockname then reads back the number chosen. The socket stays open for the object's
        // lifetime, so the port remains taken.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~RefusingPort() { ::close(fd_); }
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

// Polls as the frame loop would, until the request is done (or 10 s pass).
void pollUntilDone(const HttpHandle& h) {
    // Uses the steady clock, so a change of the system time cannot shorten or stretch the wait.
    // Running out of time is not reported here, and callers check done() themselves.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!h->done() && std::chrono::steady_clock::now() < end) {
        Http::poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

TEST(Http, OutcomesOfRequests) {
    LocalServer server;
    RefusingPort refusing;
    struct Case {
        std::string url;
        bool head;
        double timeout;
        HttpError error;
        int status;
        std::string body;
    };
    // Status 0 marks outcomes without a response: time-out, refused connection and unsupported
    // scheme. The 404 is an error as well but keeps its status and body. A HEAD request succeeds
    // with an empty body, and the 0.2 limit expires long before /slow answers.
    const Case cases[] = {
        {server.url("/ok"), false, 5, HttpError::None, 200, "hello"},
        {server.url("/ok"), true, 5, HttpError::None, 200, ""},
        {server.url("/bytes"), false, 5, HttpError::None, 200, std::string("\x00\x01\xFF", 3)},
        {server.url("/missing"), false, 5, HttpError::Protocol, 404, "nope"},
        {server.url("/slow"), false, 0.2, HttpError::Timeout, 0, ""},
        {"http://127.0.0.1:" + std::to_string(refusing.port()) + "/x", false, 5, HttpError::Connection, 0,
         ""},
        {"ftp://127.0.0.1/x", false, 5, HttpError::Protocol, 0, ""},
    };
    log::Capture capture;
    for (const auto& c : cases) {
        auto h = c.head ? Http::head(c.url, c.timeout) : Http::get(c.url, c.timeout);
        pollUntilDone(h);
        ASSERT_TRUE(h->done()) << c.url;
        EXPECT_EQ(h->error(), c.error) << c.url << " " << h->errorText();
        EXPECT_EQ(h->status(), c.status) << c.url;
        EXPECT_EQ(h->text(), c.body) << c.url;
        EXPECT_EQ(h->succeeded(), c.error == HttpError::None);
        // The error text must be present exactly when there is an error, so callers can rely on
        // either one.
        EXPECT_EQ(h->errorText().empty(), c.error == HttpError::None) << c.url;
    }
    EXPECT_EQ(Http::inFlight(), 0u);
}

TEST(Http, CompletionsHappenOnlyInPoll) {
    LocalServer server;
    auto h = Http::get(server.url("/ok"), 5);
    int calls = 0;
    std::string seen;
    h->onComplete([&](const HttpRequest& r) {
        ++calls;
        seen = r.text();
    });
    // However long the response has been ready, nothing completes without a poll.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(h->done());
    // The status too stays 0 until the poll, so a caller never sees a half-filled result.
    EXPECT_EQ(h->status(), 0);
    pollUntilDone(h);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, "hello");
    // The server sent X-Kind, so header names are looked up without regard to case.
    EXPECT_EQ(h->header("x-kind"), "greeting");
    EXPECT_EQ(h->bytes(), (std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}));

    // Subscribing after completion: called at the next poll, not inside onComplete.
    h->onComplete([&](const HttpRequest&) { ++calls; });
    EXPECT_EQ(calls, 1);
    Http::poll();
    EXPECT_EQ(calls, 2);
    // A late listener is called once as well: the count goes from 1 to 2 at the first poll and
    // stays there.
    Http::poll();
    EXPECT_EQ(calls, 2);
}

TEST(Http, AFailedUrlStillCompletesInPoll) {
    // A malformed address neither throws nor fails inside the call. It takes the same path as
    // other requests, so callers need one way of handling errors.
    auto h = Http::get("not a url", 1);
    EXPECT_FALSE(h->done());
    pollUntilDone(h);
    EXPECT_TRUE(h->done());
    EXPECT_NE(h->error(), HttpError::None);
}

TEST(Http, AbortAndCallbacksThatStartNewRequests) {
    LocalServer server;
    auto slow = Http::get(server.url("/slow"), 5);
    Http::poll();
    // Aborting does not complete the request on the spot, so the listener added afterwards is
    // still called at the next poll.
    slow->abort();
    EXPECT_FALSE(slow->done());
    HttpHandle second;
    // The new request is started while Http::poll is delivering this completion, so the poll must
    // cope with its set of requests growing meanwhile.
    slow->onComplete([&](const HttpRequest&) { second = Http::get(server.url("/ok"), 5); });
    Http::poll();
    EXPECT_TRUE(slow->done());
    EXPECT_EQ(slow->error(), HttpError::Connection);
    ASSERT_TRUE(second);
    pollUntilDone(second);
    EXPECT_EQ(second->text(), "hello");
}

TEST(Http, ACallbackThatThrowsIsLoggedAndOthersStillRun) {
    LocalServer server;
    auto h = Http::get(server.url("/ok"), 5);
    bool second = false;
    h->onComplete([](const HttpRequest&) { throw std::runtime_error("listener broke"); });
    h->onComplete([&](const HttpRequest&) { second = true; });
    // Set up before polling, since the listeners run, and the exception is logged, inside the
    // poll.
    log::Capture capture;
    pollUntilDone(h);
    EXPECT_TRUE(second);
    EXPECT_TRUE(capture.contains(LogLevel::Error, "listener broke"));
}
