#pragma once
// An HTTPS server on 127.0.0.1 at a free port for tests and scripted runs. Its certificate (for
// the address 127.0.0.1) is generated with OpenSSL when the first server starts and lives in a
// temporary folder; clients trust it through caFile(), so verification stays on.
//
// Routes are raw request targets (query included, "%20" as sent): from a folder (every file below
// it, "{base}" in .json and .txt files replaced by base()), or set one by one. A route can be
// delayed, trickled, dropped mid-body or given a status; every request is logged in order.
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class SSLServer;
}

class TestHttpsServer {
  public:
    struct Route {
        std::string body;
        int status = 200;
        std::string contentType = "application/octet-stream";
        double delaySeconds = 0;    // before the answer starts
        size_t trickleBytes = 0;    // > 0: the body in chunks of this size ...
        double trickleSeconds = 0;  // ... with this pause between them
        bool dropMidBody = false;   // headers and half the body, then the connection closes
        size_t generatedSize = 0;   // > 0: a body of this many bytes of 'x' (answers over the caps)
    };

    TestHttpsServer();
    ~TestHttpsServer();
    TestHttpsServer(const TestHttpsServer&) = delete;
    TestHttpsServer& operator=(const TestHttpsServer&) = delete;

    // "https://127.0.0.1:<port>"
    std::string base() const;
    int port() const { return port_; }
    // The PEM file that makes clients trust this server.
    static std::string caFile();

    // Every file under root served at "/" + its path relative to root.
    void serveFolder(const std::filesystem::path& root);
    void set(const std::string& target, Route route);
    void setBody(const std::string& target, std::string body, int status = 200);
    // Changes a route that exists (no-op otherwise).
    Route* route(const std::string& target);
    void remove(const std::string& target);

    // Raw targets in arrival order.
    std::vector<std::string> requests() const;
    int count(const std::string& target) const;
    void clearLog();

    // Stops answering (connections are refused afterwards); the destructor calls it.
    void stop();

  private:
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::map<std::string, Route> routes_;
    std::vector<std::string> log_;
    std::atomic<bool> stopping_{false};
};
