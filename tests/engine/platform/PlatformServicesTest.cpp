// HTTP restrictions (schemes, hosts, loopback-only, body caps, paths as given), opening URLs, and the
// online-services stand-in.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/core/Log.hpp"
#include "engine/core/MainThread.hpp"
#include "engine/core/WorkerPool.hpp"
#include "engine/platform/Http.hpp"
#include "engine/platform/OnlineServices.hpp"
#include "engine/platform/OpenUrl.hpp"

using namespace engine;

namespace {
// Serves the requests of one test from its own thread on a free local port. The handlers are
// registered before the thread starts, and the constructor waits until the server runs, so url()
// is usable at once.
class Server {
  public:
    Server() {
        server_.Get("/big", [](const httplib::Request&, httplib::Response& r) {
            // Ten bytes over the text cap: enough to fail a text request, while a bytes request
            // must still deliver all of it.
            r.set_content(std::string(Http::kTextCap + 10, 'x'), "text/plain");
        });
        server_.Get(R"(/echo/(.*))", [](const httplib::Request& q, httplib::Response& r) {
            // Answers with the request target as it came over the wire, before any decoding, so a
            // test can see exactly what the client sent.
            r.set_content(q.target, "text/plain");
        });
        server_.Get("/redirect", [](const httplib::Request&, httplib::Response& r) {
            r.set_redirect("https://www.example.org/");
        });
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Server() {
        // Stopping makes the listening call return, which lets the join finish. A thread still
        // joinable at destruction would end the program.
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

// Gives up after 2000 rounds of 2 ms, about 4 seconds, without reporting it; the checks that
// follow reveal an unfinished request.
void pollUntilDone(const HttpHandle& h) {
    for (int i = 0; i < 2000 && !h->done(); ++i) {
        Http::poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Switches the setting for one scope. The member initialiser saves the old value before the
// constructor body changes it, and the destructor puts it back even when a failed assertion leaves
// the test early.
struct LoopbackOnly {
    bool was = Http::loopbackOnly();
    explicit LoopbackOnly(bool on) { Http::setLoopbackOnly(on); }
    ~LoopbackOnly() { Http::setLoopbackOnly(was); }
};
}  // namespace

TEST(HttpRestrictions, SchemesAndHosts) {
    struct Case {
        const char* url;
        bool loopbackOnly;
        bool allowed;
    };
    const Case cases[] = {
        {"https://www.example.org/", false, true},
        {"HTTPS://www.example.org/", false, true},
        {"https://www.example.org/", true, false},
        {"http://www.example.org/", false, false},
        {"http://127.0.0.1:8080/x", true, true},
        {"http://127.10.0.3/x", true, true},
        {"http://localhost/x", true, true},
        {"http://[::1]:99/x", true, true},
        {"http://127.0.0.1.example.org/x", false, false},
        {"http://user@127.0.0.1/x", true, true},
        {"http://127.0.0.1@example.org/x", false, false},
        {"ftp://127.0.0.1/x", false, false},
        {"file:///etc/passwd", false, false},
        {"www.example.org", false, false},
    };
    for (const Case& c : cases) {
        LoopbackOnly guard(c.loopbackOnly);
        EXPECT_EQ(Http::refusalReason(c.url).empty(), c.allowed) << c.url;
    }
}

TEST(HttpRestrictions, ARefusedRequestIsNeverSentAndCompletesAtThePoll) {
    LoopbackOnly guard(true);
    log::Capture cap;
    auto h = Http::head("https://www.example.org/", 3);
    EXPECT_FALSE(h->done());
    Http::poll();
    ASSERT_TRUE(h->done());
    // A refusal shares HttpError::Protocol with bad statuses, so refused() is what tells the two
    // apart.
    EXPECT_TRUE(h->refused());
    EXPECT_EQ(h->error(), HttpError::Protocol);
    EXPECT_TRUE(cap.contains(LogLevel::Error, "www.example.org"));
}

TEST(HttpRestrictions, BodiesAreCappedAndPathsSentAsGiven) {
    LoopbackOnly guard(true);
    Server server;
    auto big = Http::getText(server.url("/big"), 5);
    auto bytes = Http::getBytes(server.url("/big"), 5);
    // The %20 must not be decoded or encoded again, and the ".." must not be collapsed: the server
    // has to see the path character for character.
    auto echo = Http::get(server.url("/echo/a%20b/../c"), 5);
    auto redirect = Http::get(server.url("/redirect"), 5);
    // Http::poll takes no handle, so waiting for one request also moves the others along.
    for (auto& h : {big, bytes, echo, redirect}) pollUntilDone(h);
    EXPECT_EQ(big->error(), HttpError::DataProcessing);
    EXPECT_TRUE(big->text().empty());
    EXPECT_EQ(bytes->error(), HttpError::None);
    EXPECT_EQ(bytes->text().size(), Http::kTextCap + 10);
    EXPECT_EQ(echo->text(), "/echo/a%20b/../c");
    // Loopback-only follows no redirect, so nothing leaves this machine.
    EXPECT_EQ(redirect->status(), 302);
    EXPECT_GE(echo->elapsed(), 0.0);
}

TEST(OpenUrl, AllowedSchemesAreRecorded) {
    OpenUrl::reset();
    struct Case {
        const char* url;
        bool opened;
    };
    const Case cases[] = {
        {"https://www.example.org/privacy", true},
        {"mailto:help@example.org?subject=Hi", true},
        {"market://details?id=com.example", true},
        {"MARKET://details?id=x", true},
        {"http://www.example.org/", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"https://", false},
        {"https://example.org/\nx", false},
        {"", false},
    };
    log::Capture cap;
    for (const Case& c : cases) EXPECT_EQ(OpenUrl::open(c.url), c.opened) << c.url;
    // Four of the ten addresses are opened, and each of the other six logs one error.
    EXPECT_EQ(OpenUrl::opened().size(), 4u);
    EXPECT_EQ(cap.count(LogLevel::Error), 6);
    // Changing the store scheme replaces the old one, so market addresses are refused from here
    // on.
    OpenUrl::setStoreScheme("amzn");
    EXPECT_FALSE(OpenUrl::open("market://details?id=x"));
    EXPECT_TRUE(OpenUrl::open("amzn://apps/android?p=x"));
    OpenUrl::reset();
}

TEST(OnlineServicesStandIn, CompletesOnAWorkerWithTheScriptedOutcome) {
    OnlineServices::reset();
    OnlineServices::Behaviour failing;
    failing.fail = true;
    failing.message = "boom";
    // Behaviours queue up and each start takes the next one: the default succeeds and the second
    // fails, matching the false, true order of the loop.
    OnlineServices::pushBehaviour({});
    OnlineServices::pushBehaviour(failing);
    for (bool expectFailure : {false, true}) {
        // The callback runs on a worker thread, hence the atomics. The plain string needs none,
        // because it is written before done is set and read only after done has been seen.
        std::atomic<bool> done{false}, onWorker{false}, failed{false};
        std::string error;
        ASSERT_TRUE(OnlineServices::start({}, [&](OnlineServices::Outcome o, const std::string& e) {
            onWorker = WorkerPool::onWorkerThread();
            failed = o == OnlineServices::Outcome::Failed;
            error = e;
            done = true;
        }));
        for (int i = 0; i < 1000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(done);
        EXPECT_TRUE(onWorker);
        EXPECT_EQ(failed, expectFailure);
        if (expectFailure) {
            EXPECT_EQ(error, "boom");
        }
    }
    OnlineServices::Behaviour raising;
    raising.raiseOnStart = true;
    OnlineServices::pushBehaviour(raising);
    std::string error;
    // A start that raises returns false and fills in the error text, so the caller learns of it
    // directly and not through a callback.
    EXPECT_FALSE(OnlineServices::start({}, {}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(OnlineServices::lastEnvironment(), "production");
    // The start that raised is counted along with the two that ran.
    EXPECT_EQ(OnlineServices::startCount(), 3);
    OnlineServices::reset();
}
