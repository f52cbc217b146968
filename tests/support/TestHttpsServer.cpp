/*
 * Runs an httplib TLS server on a thread of its own and answers GET requests from a table of
 * routes. One catch-all handler logs the target and copies the matching route under the mutex,
 * then waits and answers without the lock, so a slow route does not block a test that edits routes
 * or reads the log. The certificate and key are made on first use and shared by the servers of the
 * process. Stopping raises an atomic flag, which the waiting loops poll, before the listener is
 * shut down and its thread joined.
 */
#include "support/TestHttpsServer.hpp"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Paths of the folder and the two PEM files, not their contents.
struct Credentials {
    std::string folder, cert, key;
};

// Builds an extension from its text form. The certificate is passed as both issuer and subject
// because it signs itself. The "hash" value is computed from the public key, so the key must be
// set before that extension is added.
void addExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    if (X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value)) {
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
}

// A self-signed certificate for 127.0.0.1, made once per process.
const Credentials& credentials() {
    static const Credentials c = [] {
        Credentials out;
        out.folder = (fs::temp_directory_path() / ("test_https_" + std::to_string(::getpid()))).string();
        fs::create_directories(out.folder);
        out.cert = out.folder + "/cert.pem";
        out.key = out.folder + "/key.pem";
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* cert = X509_new();
        // X.509 counts versions from zero: 2 means version 3, the one that allows extensions.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from an hour ago, so a clock slightly behind still accepts it, until seven days
        // ahead (604800 seconds).
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 7 * 24 * 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Issuer and subject are the same name, as a self-signed certificate requires; this lets
        // the one PEM file act as the clients' trust anchor.
        X509_set_issuer_name(cert, name);
        addExtension(cert, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert, NID_key_usage, "critical,digitalSignature,keyCertSign");
        addExtension(cert, NID_subject_alt_name, "IP:127.0.0.1");
        addExtension(cert, NID_subject_key_identifier, "hash");
        // The signature covers the fields set above, so signing comes last.
        X509_sign(cert, key, EVP_sha256());
        if (FILE* f = std::fopen(out.cert.c_str(), "wb")) {
            PEM_write_X509(f, cert);
            std::fclose(f);
        }
        if (FILE* f = std::fopen(out.key.c_str(), "wb")) {
            PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
            std::fclose(f);
        }
        X509_free(cert);
        EVP_PKEY_free(key);
        return out;
    }();
    // Registered once the credentials exist, so it runs before they are destroyed at exit.
    static const bool removedAtExit = [] {
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(credentials().folder, ec);
        });
        return true;
    }();
    (void)removedAtExit;
    return c;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Continues behind the inserted text, so a replacement that itself contains the search text is not
// replaced again. The search text must not be empty, since that matches at every position.
void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    for (size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size())
        s.replace(p, from.size(), to);
}
}  // namespace

std::string TestHttpsServer::caFile() { return credentials().cert; }

TestHttpsServer::TestHttpsServer() {
    const Credentials& c = credentials();
    server_ = std::make_unique<httplib::SSLServer>(c.cert.c_str(), c.key.c_str());
    if (!server_->is_valid()) throw std::runtime_error("test HTTPS server: certificate not usable");
    server_->set_keep_alive_max_count(1);
    server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        Route r;
        bool found = false;
        {
            std::lock_guard lock(mutex_);
            // Logged before the look-up, so targets that end in a 404 are counted too.
            log_.push_back(req.target);
            if (auto it = routes_.find(req.target); it != routes_.end()) {
                r = it->second;
                found = true;
            }
        }
        if (!found) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        // Sleeps in steps of 10 ms instead of once, so that stop() can cut a long delay short; a
        // delay of 0.5 seconds takes about 50 steps.
        for (double waited = 0; waited < r.delaySeconds && !stopping_; waited += 0.01)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        res.status = r.status;
        if (r.generatedSize > 0) r.body.assign(r.generatedSize, 'x');
        if (r.trickleBytes == 0 && !r.dropMidBody) {
            res.set_content(r.body, r.contentType.c_str());
            return;
        }
        // The provider is called after this handler has returned, so the body moves into a shared
        // pointer that the lambda keeps alive. From here on its size and bytes come from there,
        // not from r.body.
        auto body = std::make_shared<std::string>(std::move(r.body));
        const size_t total = body->size();
        res.set_content_provider(
            total, r.contentType.c_str(),
            [this, body, r](size_t offset, size_t length, httplib::DataSink& sink) {
                // The full size was announced in advance, so ending at the half leaves the client
                // with a truncated answer. Of 1000 bytes, 500 are sent, and the call at offset 500
                // returns false.
                if (r.dropMidBody && offset >= body->size() / 2) return false;  // closes the connection
                size_t n = std::min(length, r.trickleBytes > 0 ? r.trickleBytes : length);
                if (r.dropMidBody) n = std::min(n, body->size() / 2 - offset);
                if (r.trickleBytes > 0)
                    for (double waited = 0; waited < r.trickleSeconds && !stopping_; waited += 0.01)
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                if (stopping_) return false;
                sink.write(body->data() + offset, n);
                return true;
            });
    });
    // Binding before the thread starts means the port is known when the constructor returns; the
    // wait below makes sure the listener is running by then.
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestHttpsServer::~TestHttpsServer() { stop(); }

void TestHttpsServer::stop() {
    if (!server_) return;
    // Set before the join, so handlers still in a delay or between chunks finish early. A repeated
    // call finds the thread no longer joinable, which lets the destructor follow an explicit
    // stop().
    stopping_ = true;
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string TestHttpsServer::base() const { return "https://127.0.0.1:" + std::to_string(port_); }

// Reads the files once, so later changes on disk do not show. A root that cannot be opened yields
// the end iterator and adds no routes.
void TestHttpsServer::serveFolder(const fs::path& root) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
         ++it) {
        if (!it->is_regular_file()) continue;
        const fs::path rel = fs::relative(it->path(), root);
        std::string body = readFile(it->path());
        const std::string ext = it->path().extension().string();
        Route r;
        if (ext == ".json" || ext == ".txt") {
            replaceAll(body, "{base}", base());
            r.contentType = ext == ".json" ? "application/json" : "text/plain";
        }
        r.body = std::move(body);
        set("/" + rel.generic_string(), std::move(r));
    }
}

void TestHttpsServer::set(const std::string& target, Route route) {
    std::lock_guard lock(mutex_);
    routes_[target] = std::move(route);
}

// Unlike set(), keeps the other settings of an existing route, such as its delay; an unknown
// target gets a new route with the defaults.
void TestHttpsServer::setBody(const std::string& target, std::string body, int status) {
    std::lock_guard lock(mutex_);
    Route& r = routes_[target];
    r.body = std::move(body);
    r.status = status;
}

// Map entries stay in place when others are added or erased, so the pointer holds until its own
// target is removed.
TestHttpsServer::Route* TestHttpsServer::route(const std::string& target) {
    std::lock_guard lock(mutex_);
    auto it = routes_.find(target);
    return it == routes_.end() ? nullptr : &it->second;
}

void TestHttpsServer::remove(const std::string& target) {
    std::lock_guard lock(mutex_);
    routes_.erase(target);
}

std::vector<std::string> TestHttpsServer::requests() const {
    std::lock_guard lock(mutex_);
    return log_;
}

int TestHttpsServer::count(const std::string& target) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (auto& t : log_) n += t == target;
    return n;
}

void TestHttpsServer::clearLog() {
    std::lock_guard lock(mutex_);
    log_.clear();
}
