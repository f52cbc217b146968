/*
 * Runs HTTP transfers on one libcurl multi handle, advanced by repeated calls to Http::poll.
 * Starting a request checks its URL and queues a Transfer, which owns the curl handle and gathers
 * headers and body. A poll takes out refused and aborted transfers, lets curl move the others,
 * copies the results into the shared HttpRequest and only then runs callbacks. The active and late
 * lists have no lock, so starting, polling and registering callbacks belong on one thread.
 */
#include "engine/platform/Http.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <mutex>

#include "engine/core/Log.hpp"

namespace engine {

const char* toString(HttpError e) {
    switch (e) {
        case HttpError::None:
            return "none";
        case HttpError::Connection:
            return "connection error";
        case HttpError::Protocol:
            return "protocol error";
        case HttpError::Timeout:
            return "time-out";
        case HttpError::DataProcessing:
            return "data processing error";
    }
    // Reached only by a value outside the enum; with no default above, a compiler can warn about
    // an enumerator without a text.
    return "?";
}

namespace {
bool sameNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}
// The steady clock does not jump when the system time is changed. Its values are useful only as
// differences.
double nowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The environment is read once, at first use; unset, empty and "0" all mean off. After that only
// setLoopbackOnly changes the flag.
std::atomic<bool>& loopbackOnlyFlag() {
    static std::atomic<bool> on{[] {
        const char* v = std::getenv("ENGINE_HTTP_LOOPBACK_ONLY");
        return v && *v && std::string(v) != "0";
    }()};
    return on;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool isLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "::1" || host == "[::1]") return true;
    // 127.0.0.0/8 written as four decimal parts.
    if (host.rfind("127.", 0) != 0) return false;
    int parts = 0;
    size_t i = 0;
    // Running up to and including size() makes a trailing dot yield an empty part, so "127.0.0.1."
    // is refused. "127.1" fails as well, having two parts instead of four.
    while (i <= host.size()) {
        size_t j = host.find('.', i);
        if (j == std::string::npos) j = host.size();
        if (j == i || j - i > 3) return false;
        for (size_t k = i; k < j; ++k)
            if (!std::isdigit(static_cast<unsigned char>(host[k]))) return false;
        // At most three characters, all digits, get here, so stoi cannot throw.
        if (std::stoi(host.substr(i, j - i)) > 255) return false;
        ++parts;
        i = j + 1;
    }
    return parts == 4;
}

// Scheme and host of a URL, lower case; false when it has no "scheme://host".
bool splitUrl(const std::string& url, std::string& scheme, std::string& host) {
    size_t sep = url.find("://");
    if (sep == std::string::npos || sep == 0) return false;
    scheme = lower(url.substr(0, sep));
    size_t start = sep + 3;
    size_t end = url.find_first_of("/?#", start);
    // The authority ends at the first '/', '?' or '#', so an '@' or ':' later in the URL plays no
    // part in finding the host.
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    // An IPv6 address contains colons, so it is taken up to its bracket; cutting at the first
    // colon would leave "[" of "[::1]:8080".
    if (!authority.empty() && authority.front() == '[') {
        size_t close = authority.find(']');
        if (close == std::string::npos) return false;
        host = authority.substr(0, close + 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    host = lower(host);
    return !host.empty();
}
}  // namespace

std::string Http::refusalReason(const std::string& url) {
    std::string scheme, host;
    if (!splitUrl(url, scheme, host)) return "not an absolute URL";
    const bool loopback = isLoopbackHost(host);
    if (scheme != "https" && scheme != "http") return "scheme '" + scheme + "' is not allowed";
    if (scheme == "http" && !loopback) return "plain http is allowed only to this machine";
    if (loopbackOnly() && !loopback) return "only this machine may be reached (loopback-only is on)";
    return {};
}

namespace {
std::mutex caMutex;
std::string& caPath() {
    static std::string p;
    return p;
}
}  // namespace
void Http::setCaFile(const std::string& path) {
    std::lock_guard lock(caMutex);
    caPath() = path;
}
// Returns a copy, so the caller holds no reference into the string once the lock is released.
std::string Http::caFile() {
    std::lock_guard lock(caMutex);
    return caPath();
}

// Takes effect for requests started afterwards; transfers already under way keep the settings they
// began with.
void Http::setLoopbackOnly(bool on) { loopbackOnlyFlag().store(on); }
bool Http::loopbackOnly() { return loopbackOnlyFlag().load(); }

// finishedAt_ is negative until completion, and so marks a request whose time is still running.
double HttpRequest::elapsed() const { return (finishedAt_ >= 0 ? finishedAt_ : nowSeconds()) - startedAt_; }

// When a header occurs several times, the first one received is returned.
std::string HttpRequest::header(const std::string& name) const {
    for (auto& [k, v] : headers_)
        if (sameNoCase(k, name)) return v;
    return {};
}

struct HttpInternals {
    struct Transfer {
        HttpHandle request;
        // Stays null for a refused request and when no curl handle could be set up.
        CURL* easy = nullptr;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
        size_t maxBytes = Http::kTextCap;
        bool overCap = false;
        // Text here marks a transfer that poll must complete without sending it.
        std::string refusal;
    };

    CURLM* multi = nullptr;
    // curl keeps raw pointers to the Transfer objects, so they live on the heap: the vector may
    // grow or erase elements without moving them.
    std::vector<std::unique_ptr<Transfer>> active;
    std::vector<HttpHandle> late;  // done requests with callbacks added afterwards

    static HttpInternals& instance() {
        static HttpInternals h;
        return h;
    }

    ~HttpInternals() { release(); }

    // The easy handles go before the multi handle, the order curl asks for. Requests still active
    // are dropped without being marked done, and their callbacks do not run.
    void release() {
        for (auto& t : active) {
            if (multi) curl_multi_remove_handle(multi, t->easy);
            curl_easy_cleanup(t->easy);
        }
        active.clear();
        if (multi) curl_multi_cleanup(multi);
        multi = nullptr;
    }

    static size_t onBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        // Tested before appending, so the body never grows past the cap; reaching it exactly is
        // allowed. With a cap of 1048576 and 1048000 bytes held, a block of 1000 would make
        // 1049000 and stops the transfer. overCap later tells poll why.
        if (t->body.size() + size * count > t->maxBytes) {
            t->overCap = true;
            return 0;  // ends the transfer with a write error
        }
        t->body.append(data, size * count);
        return size * count;
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        std::string line(data, size * count);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (line.rfind("HTTP/", 0) == 0) {
            t->headers.clear();  // a new response (after a redirect or a 100 Continue)
        } else if (auto colon = line.find(':'); colon != std::string::npos) {
            std::string value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') value.erase(0, 1);
            t->headers.emplace_back(line.substr(0, colon), std::move(value));
        }
        // Any other count would make curl end the transfer.
        return size * count;
    }

    // Every path queues a Transfer and returns a request that is not done yet. Callers thus see
    // refusals and set-up failures through poll, in the same way as network errors, and have time
    // to register callbacks.
    HttpHandle start(const std::string& url, const HttpOptions& options, bool head) {
        auto request = std::make_shared<HttpRequest>();
        request->url_ = url;
        request->startedAt_ = nowSeconds();
        auto t = std::make_unique<Transfer>();
        t->request = request;
        t->maxBytes = options.maxBytes > 0 ? options.maxBytes : Http::kTextCap;
        if (std::string why = Http::refusalReason(url); !why.empty()) {
            log::error(format("HTTP request '{0}' refused: {1}", url, why));
            request->refused_ = true;
            t->refusal = "refused: " + why;
            active.push_back(std::move(t));
            return request;
        }
        if (!multi) {
            // The static makes global initialisation happen once, ahead of the first multi handle.
            // Refused requests return earlier and do not trigger it.
            static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
            (void)initialised;
            multi = curl_multi_init();
        }
        t->easy = curl_easy_init();
        if (!multi || !t->easy) {
            // Completes like any other failure, at the next poll.
            if (t->easy) curl_easy_cleanup(t->easy);
            request->abortRequested_ = true;
            t->easy = nullptr;
            active.push_back(std::move(t));
            return request;
        }
        CURL* e = t->easy;
        curl_easy_setopt(e, CURLOPT_URL, url.c_str());
        // poll gets this pointer back from a finished handle to find the Transfer it belongs to.
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpInternals::onBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &HttpInternals::onHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
        // Keeps curl from using signals for its time-outs, which could disturb the rest of the
        // program.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        // Redirects may only lead to https (never to plain http elsewhere); with loopback-only on
        // none is followed, so no answer can send a request off this machine.
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, Http::loopbackOnly() ? 0L : 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        curl_easy_setopt(e, CURLOPT_PATH_AS_IS, 1L);
        // Requests to this machine never go through a proxy from the environment.
        curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        if (head) curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
        if (std::string ca = Http::caFile(); !ca.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, ca.c_str());
        // curl reads 0 as "use the default", so a tiny limit such as 0.0004 s is raised to 1 ms.
        auto millis = [](double s) { return std::max(1L, static_cast<long>(s * 1000.0)); };
        if (options.timeoutSeconds > 0)
            curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, millis(options.timeoutSeconds));
        double connect =
            options.connectTimeoutSeconds > 0 ? options.connectTimeoutSeconds : options.timeoutSeconds;
        // Connecting may not take longer than the whole: a total of 5 with a connect limit of 10
        // gives 5. A connect limit of 0 with a total of 30 gives 30, and if neither is positive
        // curl's own default applies.
        if (options.timeoutSeconds > 0 && connect > options.timeoutSeconds) connect = options.timeoutSeconds;
        if (connect > 0) curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, millis(connect));
        // A handle curl did not accept would never report completion, so the abort path finishes
        // the request.
        if (curl_multi_add_handle(multi, e) != CURLM_OK) request->abortRequested_ = true;
        active.push_back(std::move(t));
        return request;
    }

    // curl reports CURLE_OK for a 404 as well, since the exchange itself worked, so the status
    // must be looked at too. Codes not listed, among them failed certificate checks and too many
    // redirects, become Protocol.
    static HttpError classify(CURLcode code, int status) {
        switch (code) {
            case CURLE_OK:
                // Only a 2xx answer is a success: an unfollowed redirect delivered nothing.
                return status >= 200 && status < 300 ? HttpError::None : HttpError::Protocol;
            case CURLE_OPERATION_TIMEDOUT:
                return HttpError::Timeout;
            case CURLE_COULDNT_CONNECT:
            case CURLE_COULDNT_RESOLVE_HOST:
            case CURLE_COULDNT_RESOLVE_PROXY:
            case CURLE_SEND_ERROR:
            case CURLE_RECV_ERROR:
            case CURLE_GOT_NOTHING:
            case CURLE_SSL_CONNECT_ERROR:
            case CURLE_PARTIAL_FILE:
                return HttpError::Connection;
            default:
                return HttpError::Protocol;
        }
    }

    static void runCallbacks(HttpRequest& r) {
        // Moving the list out first lets a callback call onComplete on the same request without
        // changing the vector being walked.
        auto callbacks = std::move(r.callbacks_);
        r.callbacks_.clear();
        for (auto& fn : callbacks) {
            // Each callback has its own try block, so one that throws neither stops the remaining
            // ones nor breaks out of poll.
            try {
                fn(r);
            } catch (const std::exception& ex) {
                log::error(format("HTTP completion for '{0}' threw: {1}", r.url_, ex.what()));
            } catch (...) {
                log::error(format("HTTP completion for '{0}' threw an unknown exception", r.url_));
            }
        }
    }

    // Stores the outcome but runs no callback; poll does that once its work on the lists is over.
    // The body is handed over for error statuses too.
    void finish(Transfer& t, HttpError error, int status, std::string errorText) {
        HttpRequest& r = *t.request;
        r.status_ = status;
        r.error_ = error;
        r.errorText_ = std::move(errorText);
        r.body_ = std::move(t.body);
        r.headers_ = std::move(t.headers);
        r.finishedAt_ = nowSeconds();
        r.done_ = true;
        if (error != HttpError::None)
            log::warning(
                format("HTTP request '{0}' failed: {1} ({2})", r.url_, toString(error), r.errorText_));
    }

    // Gives up the list's ownership and takes the handle out of the multi handle, but does not
    // free it: poll still asks it for the response code. Returns null if the transfer is not in
    // the list.
    std::unique_ptr<Transfer> detach(Transfer* t) {
        auto it = std::find_if(active.begin(), active.end(), [&](auto& p) { return p.get() == t; });
        if (it == active.end()) return nullptr;
        auto owned = std::move(*it);
        active.erase(it);
        if (owned->easy) {
            curl_multi_remove_handle(multi, owned->easy);
        }
        return owned;
    }

    void poll() {
        std::vector<std::unique_ptr<Transfer>> finished;
        // Aborted transfers first, so they never complete normally.
        for (size_t i = 0; i < active.size();) {
            if (!active[i]->refusal.empty()) {
                // i stays put after a detach, because the next transfer has moved into this
                // position.
                auto t = detach(active[i].get());
                std::string why = t->refusal;
                // Never sent: not a connection problem but a request this client will not make.
                finish(*t, HttpError::Protocol, 0, std::move(why));
                finished.push_back(std::move(t));
            } else if (active[i]->request->abortRequested_) {
                auto t = detach(active[i].get());
                finish(*t, HttpError::Connection, 0, "aborted");
                finished.push_back(std::move(t));
            } else {
                ++i;
            }
        }
        if (multi && !active.empty()) {
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                Transfer* raw = nullptr;
                curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
                // The message is no longer valid once its handle leaves the multi handle, so the
                // result is copied before detach.
                const CURLcode code = msg->data.result;
                auto t = detach(raw);
                if (!t) continue;
                long status = 0;
                curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
                HttpError err = classify(code, static_cast<int>(status));
                std::string text;
                // Checked ahead of the curl code: a transfer stopped by onBody ends as a write
                // error, which classify would call a protocol error.
                if (t->overCap) {
                    // A cut-off body is of no use to anyone: none is kept.
                    t->body.clear();
                    err = HttpError::DataProcessing;
                    text = format("body larger than {0} bytes", t->maxBytes);
                } else if (code != CURLE_OK)
                    text = curl_easy_strerror(code);
                else if (err != HttpError::None)
                    text = format("HTTP status {0}", status);
                finish(*t, err, static_cast<int>(status), std::move(text));
                finished.push_back(std::move(t));
            }
        }
        // Taken before any callback runs, so a callback added to a done request during this poll
        // waits for the next one.
        auto late = std::move(this->late);
        this->late.clear();
        // Callbacks may start new requests; nothing above is iterated any more.
        for (auto& t : finished) {
            // The curl handle is freed before the callbacks, which need only the request.
            if (t->easy) curl_easy_cleanup(t->easy);
            t->easy = nullptr;
            runCallbacks(*t->request);
        }
        for (auto& r : late) runCallbacks(*r);
    }
};

void HttpRequest::onComplete(std::function<void(const HttpRequest&)> fn) {
    if (!fn) return;
    callbacks_.push_back(std::move(fn));
    if (done_) {
        // One entry per request is enough, as runCallbacks empties its whole callback list. The
        // entry also keeps the request alive if the caller lets go of its handle.
        auto& late = HttpInternals::instance().late;
        auto self = shared_from_this();
        if (std::find(late.begin(), late.end(), self) == late.end()) late.push_back(std::move(self));
    }
}

// Only sets a mark, and has no effect on a request that is done. Until the next poll the transfer
// stays in the active list, so this may be called while that list is being walked.
void HttpRequest::abort() {
    if (!done_) abortRequested_ = true;
}

namespace {
HttpOptions optionsFor(double timeoutSeconds, size_t cap) {
    HttpOptions o;
    o.timeoutSeconds = timeoutSeconds;
    // Replaces the default connect limit, so the caller's time-out covers both phases.
    o.connectTimeoutSeconds = timeoutSeconds;
    o.maxBytes = cap;
    return o;
}
}  // namespace

HttpHandle Http::request(const std::string& url, const HttpOptions& options, bool head) {
    return HttpInternals::instance().start(url, options, head);
}

HttpHandle Http::get(const std::string& url, double timeoutSeconds) { return getText(url, timeoutSeconds); }

HttpHandle Http::getText(const std::string& url, double timeoutSeconds) {
    return request(url, optionsFor(timeoutSeconds, kTextCap), false);
}

HttpHandle Http::getBytes(const std::string& url, double timeoutSeconds) {
    return request(url, optionsFor(timeoutSeconds, kBytesCap), false);
}

HttpHandle Http::head(const std::string& url, double timeoutSeconds) {
    return request(url, optionsFor(timeoutSeconds, kTextCap), true);
}

void Http::poll() { HttpInternals::instance().poll(); }

// Refused and aborted requests count until a poll completes them; done requests waiting for late
// callbacks do not.
size_t Http::inFlight() { return HttpInternals::instance().active.size(); }

void Http::abortAll() {
    auto& h = HttpInternals::instance();
    for (auto& t : h.active) t->request->abort();
}

}  // namespace engine
