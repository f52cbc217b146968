/*
 * Records analytics events, writes a report line when the process terminates on an uncaught
 * exception, and serves configuration values by key. The three parts share no data; each keeps its
 * state in function-local statics and registers a reset for it at start-up. Service calls are
 * recorded and take a scripted answer, and their callbacks run when that answer is delivered. An
 * event goes into memory first and then to the log file, so a disk failure costs only the file
 * copy. Configuration moves in two steps: a fetch fills a waiting map, and only activation makes
 * it visible to lookups.
 */
#include "engine/platform/AnalyticsServices.hpp"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/Log.hpp"
#include "engine/core/TextFormat.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/FileSystem.hpp"
#include "engine/platform/Http.hpp"
#include "engine/platform/Paths.hpp"
#include "engine/platform/ServiceStandIn.hpp"

namespace engine::Analytics {
namespace {
// The handle, the path it was opened under and the bytes in that file. close() leaves size and
// warned alone: the next open sets size again, and warned has to outlive the file.
struct Log {
    std::FILE* file = nullptr;
    std::string path;
    uint64_t size = 0;
    bool warned = false;
    void close() {
        if (file) std::fclose(file);
        file = nullptr;
        path.clear();
    }
};
struct State {
    bool collection = false;
    std::vector<Event> events;
    Log log;
};
State& state() {
    static State s;
    return s;
}
// The file is closed first because assigning a fresh State would drop the handle without closing
// it. The warned flag is carried across, which keeps the log warning to one per run instead of one
// per reset.
[[maybe_unused]] const bool kReset = (registerStaticReset([] {
                                          state().log.close();
                                          bool warned = state().log.warned;
                                          state() = State{};
                                          state().log.warned = warned;
                                      }),
                                      true);

void warnOnce(const std::string& text) {
    if (state().log.warned) return;
    state().log.warned = true;
    log::warning(text);
}

// The open log file for the current data folder, or null.
std::FILE* logFile() {
    // The path is resolved again for each event, so a changed data folder shows up as a different
    // path and the log moves there. With an unchanged path the open handle is reused.
    Log& l = state().log;
    auto where = FileSystem::resolve(kEventLog, FileRoot::Persistent, true);
    if (!where) return nullptr;
    if (l.file && l.path == *where) return l.file;
    l.close();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(*where).parent_path(), ec);
    // Append mode keeps the lines of earlier runs.
    l.file = std::fopen(where->c_str(), "ab");
    if (!l.file) {
        warnOnce(std::string(kEventLog) + ": cannot be written; events are kept in memory only");
        return nullptr;
    }
    l.path = *where;
    // Counting starts from what the file already holds, so the roll-over limit applies across
    // runs.
    l.size = std::filesystem::file_size(*where, ec);
    // On an error file_size returns the largest value of its type, which must not stay as the byte
    // count.
    if (ec) l.size = 0;
    return l.file;
}

void rollOver() {
    Log& l = state().log;
    // Copied before close(), which clears the path.
    std::string current = l.path;
    l.close();
    std::error_code ec;
    std::filesystem::path rolled = std::filesystem::path(current).parent_path() / "events.1.jsonl";
    // The rename replaces an older rolled file. The next event finds no open handle and starts a
    // new log; if the rename failed, it appends to the old file and the roll-over is tried again.
    std::filesystem::rename(current, rolled, ec);
    if (ec) warnOnce(std::string(kEventLog) + ": roll-over failed: " + ec.message());
}
}  // namespace

// Parameters become an array of objects, not one object keyed by name, so repeated names survive.
// Each value's key tells its type: int64_t 2 gives {"name":"n","int":2}, while double 2.5 gives
// {"name":"n","double":2.5}.
std::string toJsonLine(const Event& e) {
    // Keys in the order readers expect: time, event, parameters; name before the value.
    nlohmann::ordered_json params = nlohmann::ordered_json::array();
    for (const Parameter& p : e.parameters) {
        nlohmann::ordered_json o;
        o["name"] = p.name;
        if (auto* s = std::get_if<std::string>(&p.value))
            o["string"] = *s;
        else if (auto* i = std::get_if<int64_t>(&p.value))
            o["int"] = *i;
        else
            o["double"] = std::get<double>(p.value);
        params.push_back(std::move(o));
    }
    nlohmann::ordered_json j;
    j["time"] = e.time;
    j["event"] = e.name;
    j["parameters"] = std::move(params);
    // Indent -1 keeps the whole event on one line, as the log format needs. The replace handler
    // swaps invalid UTF-8 for the replacement character; the default handler would throw.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void checkAndFixDependencies(std::function<void(const std::string&)> done) {
    ServiceStandIn::record("Analytics.dependencies");
    ServiceStandIn::Answer a = ServiceStandIn::next("Analytics.dependencies");
    // A scripted value wins in both cases. Without one, a failure reports "UnavailableOther" and a
    // success "available".
    std::string status =
        a.fail ? (a.value.empty() ? "UnavailableOther" : a.value) : (a.value.empty() ? "available" : a.value);
    ServiceStandIn::answer(a, [status, done = std::move(done)] {
        if (done) done(status);
    });
}

void setCollectionEnabled(bool on) {
    ServiceStandIn::record("Analytics.collection", {on ? "true" : "false"});
    state().collection = on;
}
bool collectionEnabled() { return state().collection; }

void logEvent(const std::string& name, const std::vector<Parameter>& parameters) {
    State& s = state();
    // Events logged while collection is off are dropped, not queued for later.
    if (!s.collection) return;
    s.events.push_back({Time::timeAsDouble(), name, parameters});
    std::FILE* f = logFile();
    if (!f) return;
    std::string line = toJsonLine(s.events.back());
    line += '\n';
    // Flushing after each line hands it to the system at once, so a later crash of the process
    // does not lose it.
    if (std::fwrite(line.data(), 1, line.size(), f) != line.size() || std::fflush(f) != 0) {
        warnOnce(std::string(kEventLog) + ": write failed; events are kept in memory only");
        // With the handle closed, the next event tries to open the log again, while the warning is
        // not repeated.
        s.log.close();
        return;
    }
    s.log.size += line.size();
    // Checked after the write, so the line that crosses the limit stays in the old file. With
    // 4194200 bytes present, a line of 150 gives 4194350, over the limit of 4194304, and the next
    // event opens a new file.
    if (s.log.size >= kRollOverBytes) rollOver();
}

const std::vector<Event>& events() { return state().events; }
// Empties the memory copy only; lines already in the log file stay.
void clearEvents() { state().events.clear(); }

}  // namespace engine::Analytics

namespace engine::CrashReporting {
namespace {
bool& fatalFlag() {
    static bool f = false;
    return f;
}
std::terminate_handler& previousHandler() {
    static std::terminate_handler h = nullptr;
    return h;
}

// Runs as the process's terminate handler. It finds a text for the failure, writes it if the fatal
// flag is set, then passes control to the handler that was there before. It must not return, hence
// the abort at the end.
[[noreturn]] void onTerminate() {
    std::string text = "terminate called without an active exception";
    // The pointer is null when terminate was called with no exception in flight, and the default
    // text then stands. Otherwise rethrowing is the way to reach the exception's type and its
    // what().
    if (std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            text = ex.what();
        } catch (...) {
            text = "unknown exception";
        }
    }
    if (fatalFlag()) {
        auto where = FileSystem::resolve(kFileName, FileRoot::Persistent, true);
        if (where) {
            nlohmann::json j = {{"time", Time::timeAsDouble()}, {"fatal", true}, {"text", text}};
            if (std::FILE* f = std::fopen(where->c_str(), "ab")) {
                std::string line = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
                std::fwrite(line.data(), 1, line.size(), f);
                std::fclose(f);
            }
        }
    }
    // Comparing with onTerminate keeps the handler from calling itself without end.
    if (previousHandler() && previousHandler() != &onTerminate) previousHandler()();
    std::abort();
}
}  // namespace

void start() {
    ServiceStandIn::record("Crash.start");
    static bool installed = false;
    // Installed once per process. A second set_terminate would return onTerminate as the previous
    // handler and the original one would be lost.
    if (!installed) {
        installed = true;
        previousHandler() = std::set_terminate(&onTerminate);
    }
}
void setReportUncaughtExceptionsAsFatal(bool on) {
    ServiceStandIn::record("Crash.fatal", {on ? "true" : "false"});
    // Installs the handler if needed, so the flag works without an earlier start(). This also adds
    // a "Crash.start" record.
    start();
    fatalFlag() = on;
}
bool reportUncaughtExceptionsAsFatal() { return fatalFlag(); }

// Only the flag is reset. The handler stays installed and writes nothing while the flag is off.
[[maybe_unused]] const bool kReset = (registerStaticReset([] { fatalFlag() = false; }), true);

}  // namespace engine::CrashReporting

namespace engine::RemoteConfig {
namespace {
// Values pass from fetched to active on activation; defaults are kept apart as the fallback.
// hasFetched tells a successful fetch of an empty object from no fetch at all.
struct State {
    std::string source = "remote-config.json";
    std::map<std::string, std::string> defaults;
    std::map<std::string, std::string> fetched;
    std::map<std::string, std::string> active;
    bool hasFetched = false;
    FetchInfo info;
};
State& state() {
    static State s;
    return s;
}
[[maybe_unused]] const bool kReset = (registerStaticReset([] { state() = State{}; }), true);

std::string nowText(double plusSeconds = 0) {
    text::DateTime t = text::now();
    if (plusSeconds != 0) {
        // Throttling ends a minute on; the text is informative only.
        t.second += static_cast<int>(plusSeconds);
        t.minute += t.second / 60;
        t.second %= 60;
    }
    return text::formatDateTime(t, "yyyy-MM-ddTHH:mm:ss");
}

// Parses the source text into string values; false with one log line naming source and key.
bool parseValues(const std::string& src, const std::string& body, std::map<std::string, std::string>& out) {
    // The last argument turns exceptions off, so bad text comes back as a discarded value.
    nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
    if (j.is_discarded()) {
        log::warning("Remote config " + src + ": not JSON");
        return false;
    }
    if (!j.is_object()) {
        log::warning("Remote config " + src + ": not a JSON object");
        return false;
    }
    // One value that is not a string rejects the whole source. For {"a":"1","b":2}, out already
    // holds "a" when "b" fails, so callers must ignore out when the result is false.
    for (auto& [k, v] : j.items()) {
        if (!v.is_string()) {
            log::warning("Remote config " + src + ": key \"" + k + "\" is not a string");
            return false;
        }
        out[k] = v.get<std::string>();
    }
    return true;
}

void finishFetch(bool ok, std::map<std::string, std::string> values,
                 const std::function<void(TaskOutcome)>& done) {
    State& s = state();
    if (ok) {
        s.fetched = std::move(values);
        s.hasFetched = true;
        // Replaces the whole record, which also clears an earlier throttle time. The failure
        // branch sets only status and reason, so the last fetch time and the values fetched before
        // remain.
        s.info = {FetchStatus::Success, FailureReason::NotFailedYet, "", nowText()};
    } else {
        s.info.status = FetchStatus::Failure;
        s.info.reason = FailureReason::Error;
    }
    if (done) done(ok ? TaskOutcome::Completed : TaskOutcome::Failed);
}
}  // namespace

const char* toString(Source s) {
    switch (s) {
        case Source::Remote:
            return "Remote";
        case Source::Default:
            return "Default";
        default:
            return "Static";
    }
}

void setDefaults(const std::map<std::string, std::string>& defaults, std::function<void()> done) {
    ServiceStandIn::record("RemoteConfig.defaults", {std::to_string(defaults.size())});
    // Replaces the earlier defaults, without merging, and takes effect at once; only the callback
    // waits for the scripted answer.
    state().defaults = defaults;
    ServiceStandIn::answer(ServiceStandIn::next("RemoteConfig.defaults"), [done = std::move(done)] {
        if (done) done();
    });
}

void fetch(double cacheAge, std::function<void(TaskOutcome)> done) {
    ServiceStandIn::record("RemoteConfig.fetch", {text::number(cacheAge), state().source});
    ServiceStandIn::Answer a = ServiceStandIn::next("RemoteConfig.fetch");
    // Nothing is scheduled here, so done is never called and the status stays pending until
    // another fetch or a reset changes it.
    if (a.neverAnswers) {
        state().info.status = FetchStatus::Pending;
        return;
    }
    ServiceStandIn::answer(a, [a, done = std::move(done)] {
        State& s = state();
        if (a.fail) {
            s.info.status = FetchStatus::Failure;
            s.info.reason = FailureReason::Error;
            log::warning("Remote config " + s.source + ": " + a.error);
            if (done) done(TaskOutcome::Failed);
            return;
        }
        if (a.value == "throttled") {
            s.info.status = FetchStatus::Failure;
            s.info.reason = FailureReason::Throttled;
            s.info.throttledEndTime = nowText(60);
            if (done) done(TaskOutcome::Failed);
            return;
        }
        // The task completes although the status says pending, and no values are stored.
        if (a.value == "pending") {
            s.info.status = FetchStatus::Pending;
            if (done) done(TaskOutcome::Completed);
            return;
        }
        // A copy, because setSource() may change the source before the HTTP request ends, and the
        // messages must name the one that was read.
        const std::string src = s.source;
        if (src.rfind("http://", 0) == 0 || src.rfind("https://", 0) == 0) {
            HttpHandle req = Http::getText(src, 10);
            req->onComplete([src, done](const HttpRequest& r) {
                std::map<std::string, std::string> values;
                if (!r.succeeded()) {
                    log::warning("Remote config " + src + ": " +
                                 (r.status() >= 400
                                      ? "HTTP status " + std::to_string(r.status())
                                      : std::string(toString(r.error())) + " " + r.errorText()));
                    finishFetch(false, {}, done);
                    return;
                }
                bool ok = parseValues(src, r.text(), values);
                finishFetch(ok, std::move(values), done);
            });
            return;
        }
        std::map<std::string, std::string> values;
        bool ok = false;
        // The size is checked before reading, so a file over the cap is not loaded. If the size
        // cannot be found, the read is still tried and decides the outcome.
        if (!FileSystem::fileExists(src)) {
            log::warning("Remote config " + src + ": source missing");
        } else if (auto size = FileSystem::fileSize(src); size && size.value > Http::kTextCap) {
            log::warning("Remote config " + src + ": larger than " + std::to_string(Http::kTextCap) +
                         " bytes");
        } else if (auto t = FileSystem::readText(src); !t) {
            log::warning("Remote config " + src + ": unreadable");
        } else {
            ok = parseValues(src, t.value, values);
        }
        finishFetch(ok, std::move(values), done);
    });
}

void activate(std::function<void(bool)> done) {
    ServiceStandIn::record("RemoteConfig.activate");
    ServiceStandIn::answer(ServiceStandIn::next("RemoteConfig.activate"), [done = std::move(done)] {
        State& s = state();
        // Compared before the copy below, which makes the two maps equal. After a fetch brings a
        // new value, the first activation reports true and a second one false.
        bool changed = s.hasFetched && s.active != s.fetched;
        if (s.hasFetched) s.active = s.fetched;
        if (done) done(changed);
    });
}

Value getValue(const std::string& key) {
    const State& s = state();
    // Active values win over defaults. A value that was fetched but not activated is not seen
    // here, and the returned source tells a configured value from an unknown key.
    if (auto it = s.active.find(key); it != s.active.end()) return {it->second, Source::Remote};
    if (auto it = s.defaults.find(key); it != s.defaults.end()) return {it->second, Source::Default};
    return {"", Source::Static};
}

FetchInfo info() { return state().info; }
void setSource(const std::string& src) { state().source = src; }
const std::string& source() { return state().source; }

}  // namespace engine::RemoteConfig
