/*
 * Keeps a schedule of notifications in a JSON file and simulates the system side: permission
 * answers, channels and the notification that opened the app. The functions that change the
 * schedule load the whole file, edit the list and write it back, so notifications outlast the
 * process while State lasts only until reset() or exit. Nothing is marked as displayed; a
 * notification counts as fired once its time, compared by the minute, has come.
 */
#include "engine/platform/Notifications.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/FileSystem.hpp"

namespace engine::Notifications {

namespace {
// The in-memory side. By default a permission request is answered with Allowed after two frames.
struct State {
    std::vector<Channel> channels;
    PermissionStatus answer = PermissionStatus::Allowed;
    int pendingFrames = 2;
    std::optional<int> opened;
    std::vector<std::string> calls;
};
State& state() {
    static State s;
    return s;
}

// Records the line for calls() without the prefix that the log adds.
void note(const std::string& line) {
    state().calls.push_back(line);
    log::info("Notifications: " + line);
}

// Minutes since 1970-01-01 00:00 of a wall-clock time; compares and orders fire times.
int64_t minutesOf(const text::DateTime& t) {
    // Days from the civil date (proleptic Gregorian).
    int y = t.year - (t.month <= 2 ? 1 : 0);
    // Division truncates toward zero, so negative years are shifted to round down: year -1 gives
    // era -1 and, below, year 399 of that era.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    // Months are counted from March (March is 0, February 11), which puts the leap day at the end
    // of the counted year.
    const int mp = (t.month + 9) % 12;
    const int doy = (153 * mp + 2) / 5 + t.day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 the year counts as 1969: era 4, year 369, day of year 306, so doe is 135080
    // and 584388 + 135080 - 719468 gives day 0.
    const int64_t days = static_cast<int64_t>(era) * 146097 + doe - 719468;
    // Seconds are left out, so a time of 12:00:30 already counts as reached at 12:00:00.
    return days * 1440 + t.hour * 60 + t.minute;
}

std::string stamp(const text::DateTime& t) { return text::formatDateTime(t, "yyyy-MM-ddTHH:mm:ss"); }

// Reads the form stamp() writes. All six numbers must be found; on failure t may be partly filled,
// and load() then discards it.
bool parseStamp(const std::string& s, text::DateTime& t) {
    return std::sscanf(s.c_str(), "%d-%d-%dT%d:%d:%d", &t.year, &t.month, &t.day, &t.hour, &t.minute,
                       &t.second) == 6;
}

struct Schedule {
    int nextId = 1;
    std::vector<Notification> items;
};

// A missing file is an empty schedule and no error. A damaged required field empties the whole
// schedule, not just one entry.
Schedule load() {
    Schedule s;
    if (!FileSystem::fileExists(kFileName)) return s;
    auto text = FileSystem::readText(kFileName);
    auto bad = [&](const std::string& field) {
        log::error(std::string(kFileName) + ": damaged field \"" + field + "\"; treated as empty");
        // Returns a fresh Schedule rather than s, so entries read before the damaged one are
        // dropped and nextId is 1 again.
        return Schedule{};
    };
    if (!text) return bad("(file)");
    auto j = nlohmann::json::parse(text.value, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return bad("(file)");
    if (!j.contains("nextId") || !j["nextId"].is_number_integer()) return bad("nextId");
    // Keeps generated ids positive even if the file holds zero or a negative number.
    s.nextId = std::max(1, j["nextId"].get<int>());
    if (!j.contains("notifications") || !j["notifications"].is_array()) return bad("notifications");
    for (const auto& e : j["notifications"]) {
        Notification n;
        if (!e.is_object() || !e.contains("id") || !e["id"].is_number_integer())
            return bad("notifications.id");
        n.id = e["id"].get<int>();
        if (!e.contains("fireTime") || !e["fireTime"].is_string() ||
            !parseStamp(e["fireTime"].get<std::string>(), n.fireTime))
            return bad("notifications.fireTime");
        // From here on the fields are optional: an absent key takes the given default.
        n.channelId = e.value("channel", "");
        n.title = e.value("title", "");
        n.body = e.value("body", "");
        n.smallIcon = e.value("smallIcon", "");
        n.largeIcon = e.value("largeIcon", "");
        n.style = static_cast<Style>(e.value("style", 0));
        n.autoCancel = e.value("autoCancel", true);
        s.items.push_back(std::move(n));
    }
    return s;
}

// Writes the field names that load() reads, so the two must change together. The style is stored
// as its number, so renumbering Style would change the meaning of saved files.
void save(const Schedule& s) {
    nlohmann::ordered_json j;
    j["nextId"] = s.nextId;
    j["notifications"] = nlohmann::ordered_json::array();
    for (const Notification& n : s.items) {
        j["notifications"].push_back({{"id", n.id},
                                      {"channel", n.channelId},
                                      {"title", n.title},
                                      {"body", n.body},
                                      {"fireTime", stamp(n.fireTime)},
                                      {"smallIcon", n.smallIcon},
                                      {"largeIcon", n.largeIcon},
                                      {"style", static_cast<int>(n.style)},
                                      {"autoCancel", n.autoCancel}});
    }
    if (auto st = FileSystem::writeText(kFileName, j.dump(2) + "\n"); !st)
        log::error(std::string("Cannot write ") + kFileName + ": " + st.message);
}

bool hasFired(const Notification& n) { return minutesOf(n.fireTime) <= minutesOf(text::now()); }
}  // namespace

const char* toString(PermissionStatus s) {
    switch (s) {
        case PermissionStatus::RequestPending:
            return "RequestPending";
        case PermissionStatus::NotRequested:
            return "NotRequested";
        case PermissionStatus::Allowed:
            return "Allowed";
        case PermissionStatus::Denied:
            return "Denied";
        case PermissionStatus::DeniedAndDontAskAgain:
            return "DeniedAndDontAskAgain";
        case PermissionStatus::NotificationsBlockedForApp:
            return "NotificationsBlockedForApp";
    }
    return "Unknown";
}

void registerChannel(const Channel& c) {
    auto& list = state().channels;
    // Registering an id again replaces the old channel and moves it to the end of the list.
    std::erase_if(list, [&](const Channel& o) { return o.id == c.id; });
    list.push_back(c);
    note(format("register channel {0} \"{1}\" importance {2} \"{3}\"", c.id, c.name,
                static_cast<int>(c.importance), c.description));
}
const std::vector<Channel>& channels() { return state().channels; }

// Nothing updates the request; the status follows from the frame counter. Requested in frame 100
// with two pending frames, it is pending in 100 and 101 and answered from 102 on.
PermissionStatus PermissionRequest::status() const {
    return Time::frameCount() < answerFrame ? PermissionStatus::RequestPending : answer;
}
PermissionRequest requestPermission() {
    note("request permission");
    // The answer is copied into the request, so a later setPermissionAnswer() affects only later
    // requests.
    return {Time::frameCount() + state().pendingFrames, state().answer};
}
void setPermissionAnswer(PermissionStatus answer, int pendingFrames) {
    state().answer = answer;
    // With 0, or a negative value raised to 0, the answer is there in the frame of the request.
    state().pendingFrames = std::max(0, pendingFrames);
}

std::optional<int> openedFromNotification() { return state().opened; }
void setOpenedFromNotification(std::optional<int> id) { state().opened = id; }

// Stores the notification and returns its id. The id already in n is ignored: it comes from a
// positive explicitId, or else from nextId.
int schedule(Notification n, std::optional<int> explicitId) {
    Schedule s = load();
    if (explicitId && *explicitId > 0) {
        n.id = *explicitId;
        // An explicit id replaces the stored notification that has it, fired or not.
        std::erase_if(s.items, [&](const Notification& o) { return o.id == n.id; });
        // Keeps later generated ids clear of this one: with nextId 3, explicit id 10 moves it to
        // 11, while id 2 leaves it at 3.
        s.nextId = std::max(s.nextId, n.id + 1);
    } else {
        n.id = s.nextId++;
    }
    s.items.push_back(n);
    save(s);
    note(format("schedule {0} on {1} at {2}: \"{3}\" / \"{4}\"", n.id, n.channelId, stamp(n.fireTime),
                n.title, n.body));
    return n.id;
}

void cancelAllScheduled() {
    Schedule s = load();
    // Removes what is still waiting; fired entries stay in the file until cancelAllDisplayed()
    // removes them or their id is reused.
    std::erase_if(s.items, [](const Notification& n) { return !hasFired(n); });
    save(s);
    note("cancel all scheduled");
}

void cancelAllDisplayed() {
    Schedule s = load();
    std::erase_if(s.items, [](const Notification& n) { return hasFired(n); });
    save(s);
    note("cancel all displayed");
}

// Reads the file at each call and includes fired notifications that have not been removed.
std::vector<Notification> scheduled() { return load().items; }

const std::vector<std::string>& calls() { return state().calls; }

// Resets the in-memory state only; the schedule file stays as it is.
void reset() { state() = State{}; }

// The comma expression runs the registration while this constant is initialised and then yields
// true as its value.
[[maybe_unused]] static const bool kReset = (registerStaticReset([] { reset(); }), true);

}  // namespace engine::Notifications
