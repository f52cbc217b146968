/*
 * Runs a text of JSON objects, one per line, as a sequence of actions and checks against the
 * running app. Loading parses and checks the lines into lines_; after that the owner calls step()
 * once per frame. step() starts lines through startLine() until one leaves a condition in
 * waitFor_, and tests that condition again on later calls. The position next_, the pending wait
 * and state_ carry the progress between frames, and the first failure stops the script for good.
 */
#include "ScriptRunner.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "HandOverLine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/Time.hpp"
#include "engine/platform/Gallery.hpp"
#include "engine/platform/OpenUrl.hpp"
#include "foundation/HandOver.hpp"
#include "foundation/PluginManager.hpp"

using namespace engine;

// The log capture is created with the runner, before a script is loaded, so "expect log" can also
// find lines written before the first step().
ScriptRunner::ScriptRunner(Hooks hooks, std::string captureDir)
    : hooks_(std::move(hooks)), captureDir_(std::move(captureDir)), log_(std::make_unique<log::Capture>()) {}

ScriptRunner::~ScriptRunner() = default;

// On failure the state is already Failed and the reason logged, so the caller only has to look at
// the result.
bool ScriptRunner::load(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        fail("cannot read script " + path);
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return loadText(ss.str(), path);
}

namespace {
// Every field a line uses, typed and range-checked before the script runs, so no conversion later
// sees a value it cannot represent. Empty when the line is fine; otherwise what is wrong with which field.
std::string checkNumber(const nlohmann::json& line, const char* key, double lo, double hi) {
    auto it = line.find(key);
    if (it == line.end()) return {};
    // The test asks for "not within the range" so that a value for which both comparisons are
    // false, such as NaN, would be refused too. Both bounds are allowed.
    if (!it->is_number() || !(it->get<double>() >= lo && it->get<double>() <= hi))
        return format("field \"{0}\": expected a number from {1} to {2}, found {3}", key, lo, hi, it->dump());
    return {};
}
std::string checkString(const nlohmann::json& line, const char* key) {
    auto it = line.find(key);
    if (it == line.end() || it->is_string()) return {};
    return format("field \"{0}\": expected a string, found {1}", key, it->dump());
}
bool pointOk(const nlohmann::json& j, double lo, double hi) {
    if (!j.is_array() || j.size() != 2) return false;
    for (auto& v : j)
        if (!v.is_number() || !(v.get<double>() >= lo && v.get<double>() <= hi)) return false;
    return true;
}
// The limits keep the later conversions defined: a million fits an int as a scene index, and a
// billion frames can be added to the frame counter in int64_t.
constexpr double kMaxCoordinate = 1e6;
constexpr double kMaxSeconds = 86400;
constexpr double kMaxFrames = 1e9;
constexpr double kMaxSceneIndex = 1e6;

// Returns the first problem found. The keys not looked at here, such as "pause", "safeArea",
// "gallery" and "handOver", are checked by startLine() when their line is reached, so a mistake in
// them shows up only during the run.
std::string checkLine(const nlohmann::json& line) {
    std::string why;
    // The unary plus turns each lambda into a plain function pointer; without it the list would
    // hold different types and could not be looped over.
    for (auto* check : {+[](const nlohmann::json& l) { return checkNumber(l, "wait", 0, kMaxSeconds); },
                        +[](const nlohmann::json& l) { return checkNumber(l, "frames", 0, kMaxFrames); },
                        +[](const nlohmann::json& l) { return checkNumber(l, "scene", -1, kMaxSceneIndex); },
                        +[](const nlohmann::json& l) { return checkNumber(l, "seconds", 0, kMaxSeconds); },
                        +[](const nlohmann::json& l) { return checkString(l, "capture"); }})
        if (why = check(line); !why.empty()) return why;
    // "load" is either a scene file as text or a build index, so the range applies only when it is
    // not text.
    if (auto it = line.find("load"); it != line.end() && !it->is_string())
        if (why = checkNumber(line, "load", -1, kMaxSceneIndex); !why.empty()) return why;
    if (auto it = line.find("screen"); it != line.end() && !pointOk(*it, 1, 16384))
        return "field \"screen\": expected [w, h] from 1 to 16384, found " + it->dump();
    if (auto it = line.find("tap");
        it != line.end() && !it->is_string() && !pointOk(*it, -kMaxCoordinate, kMaxCoordinate))
        return "field \"tap\": expected [x, y] or an object path, found " + it->dump();
    if (auto it = line.find("drag"); it != line.end()) {
        bool ok = it->is_array();
        // An empty list or a single point passes here; startLine() demands at least two.
        for (size_t i = 0; ok && i < it->size(); ++i) ok = pointOk((*it)[i], -kMaxCoordinate, kMaxCoordinate);
        if (!ok) return "field \"drag\": expected a list of [x, y], found " + it->dump();
    }
    if (auto it = line.find("direct"); it != line.end() && !it->is_boolean())
        return "field \"direct\": expected a boolean, found " + it->dump();
    if (auto it = line.find("expect"); it != line.end()) {
        if (!it->is_object()) return "field \"expect\": expected an object, found " + it->dump();
        for (auto* key : {"opened", "log", "file"})
            if (why = checkString(*it, key); !why.empty()) return "expect " + why;
        if (why = checkNumber(*it, "scene", -1, kMaxSceneIndex); !why.empty()) return "expect " + why;
    }
    return {};
}
}  // namespace

// Blank lines are skipped but still counted, so the number in an error matches the text. Lines
// before a bad one stay in lines_, yet none of them runs because the state is Failed.
bool ScriptRunner::loadText(const std::string& text, const std::string& name) {
    name_ = name;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            fail(format("{0}:{1}: not a JSON object: {2}", name, number, line));
            return false;
        }
        if (std::string why = checkLine(j); !why.empty()) {
            fail(format("{0}:{1}: {2}", name, number, why));
            return false;
        }
        lines_.push_back(std::move(j));
    }
    return true;
}

// Returns nothing, so callers write "return fail(...), false" to report and leave in one
// statement.
void ScriptRunner::fail(const std::string& why) {
    state_ = State::Failed;
    failure_ = why;
    log::error("Script failed: " + why);
}

namespace {
bool readPoint(const nlohmann::json& j, Vec2& out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>()};
    return true;
}
}  // namespace

// Starts one line and returns false only after fail(). The first matching key in the order below
// decides, so {"wait": 1, "tap": [5, 5]} waits and never taps. A branch that needs time sets a
// wait and returns true at once.
bool ScriptRunner::startLine(const nlohmann::json& line) {
    double now = Time::realtimeAsDouble();
    // A timeout of 0 means no deadline. The condition is called in later frames, after this
    // function has returned, so it must hold its values by copy and not refer to locals.
    auto waitUntil = [&](std::function<bool()> cond, double timeout, std::string what) {
        waitFor_ = std::move(cond);
        waitDeadline_ = timeout > 0 ? now + timeout : 0;
        waitWhat_ = std::move(what);
    };
    if (line.contains("wait")) {
        double s = line["wait"].is_number() ? line["wait"].get<double>() : 0;
        double until = now + s;
        // The small allowance absorbs rounding in the clock: if sixty steps of 1/60 s add up to
        // slightly less than 1, a wait of 1 s does not cost another frame.
        waitUntil([until] { return Time::realtimeAsDouble() + 1e-9 >= until; }, 0, "wait");
    } else if (line.contains("frames")) {
        // At frame 100, {"frames": 5} holds the script until frame 105. A fraction is cut, so 2.7
        // counts as 2.
        int64_t target =
            Time::frameCount() + (line["frames"].is_number() ? line["frames"].get<int64_t>() : 0);
        waitUntil([target] { return Time::frameCount() >= target; }, 0, "frames");
    } else if (line.contains("scene")) {
        int n = line["scene"].is_number() ? line["scene"].get<int>() : -1;
        if (!hooks_.sceneReady) return fail("no scene manager"), false;
        auto ready = hooks_.sceneReady;
        // This is the wait with a deadline: a scene not ready after 30 s fails the script and is
        // named in the message.
        waitUntil([ready, n] { return ready(n); }, 30.0, format("scene {0}", n));
    } else if (line.contains("load") && line["load"].is_string()) {
        std::string file = line["load"].get<std::string>();
        // A name containing ".." is refused before the hook is asked.
        if (file.find("..") != std::string::npos || !hooks_.switchSceneFile || !hooks_.switchSceneFile(file))
            return fail("cannot load scene file " + file), false;
    } else if (line.contains("pause") || line.contains("focus")) {
        const char* key = line.contains("pause") ? "pause" : "focus";
        if (!line[key].is_boolean()) return fail(std::string(key) + " needs true or false"), false;
        auto& hook = line.contains("pause") ? hooks_.pause : hooks_.focus;
        if (!hook) return fail(std::string(key) + " is not available"), false;
        hook(line[key].get<bool>());
    } else if (line.contains("load")) {
        // Only numbers get here, as text was taken by the earlier "load" branch. The switch is not
        // waited for; a following "scene" line does that.
        int n = line["load"].is_number() ? line["load"].get<int>() : -1;
        if (!hooks_.switchScene || !hooks_.switchScene(n))
            return fail(format("cannot switch to scene {0}", n)), false;
    } else if (line.contains("safeArea")) {
        const auto& a = line["safeArea"];
        if (!a.is_array() || a.size() != 4 ||
            !std::all_of(a.begin(), a.end(), [](auto& v) { return v.is_number(); }))
            return fail("safeArea needs [x, y, w, h]"), false;
        Screen::setSafeArea({a[0].get<float>(), a[1].get<float>(), a[2].get<float>(), a[3].get<float>()});
    } else if (line.contains("screen")) {
        Vec2 size;
        if (!readPoint(line["screen"], size)) return fail("screen needs [w, h]"), false;
        // Unlike the other actions, a missing hook is ignored here and the line still succeeds.
        if (hooks_.setScreen) hooks_.setScreen(static_cast<int>(size.x), static_cast<int>(size.y));
    } else if (line.contains("tap")) {
        Vec2 p;
        if (line["tap"].is_string()) {
            // The point found for a path is in the script's top-left system, so it goes to the tap
            // hook just like a written one.
            auto where = hooks_.objectScreenPoint ? hooks_.objectScreenPoint(line["tap"].get<std::string>())
                                                  : std::nullopt;
            if (!where) return fail("no object to tap at " + line["tap"].get<std::string>()), false;
            p = *where;
        } else if (!readPoint(line["tap"], p)) {
            return fail("tap needs [x, y] or an object path"), false;
        }
        if (!hooks_.tap || !hooks_.tap(p)) return fail("tap is not available"), false;
        // A tap at frame 100 lets the next line start at frame 102 at the earliest.
        waitUntil([t = Time::frameCount() + 2] { return Time::frameCount() >= t; }, 0, "tap");
    } else if (line.contains("drag")) {
        std::vector<Vec2> points;
        if (line["drag"].is_array())
            for (auto& pt : line["drag"]) {
                Vec2 p;
                if (!readPoint(pt, p)) return fail("drag needs a list of [x, y]"), false;
                points.push_back(p);
            }
        float seconds = line.value("seconds", 0.5f);
        if (points.size() < 2) return fail("drag needs at least two points"), false;
        if (!hooks_.drag || !hooks_.drag(points, seconds)) return fail("drag is not available"), false;
        // Waits for the drag plus two frames at 60 per second, about 0.533 s for the default 0.5
        // s, so that the next line does not start in the middle of it.
        double until = now + seconds + 2.0 / 60.0;
        waitUntil([until] { return Time::realtimeAsDouble() >= until; }, 0, "drag");
    } else if (line.contains("back")) {
        if (!hooks_.back || !hooks_.back()) return fail("the back key is not available"), false;
        waitUntil([t = Time::frameCount() + 1] { return Time::frameCount() >= t; }, 0, "back");
    } else if (line.contains("capture")) {
        std::string file = line["capture"].is_string() ? line["capture"].get<std::string>() : "";
        // Slashes and ".." are refused, so the file lands directly in the capture folder. The
        // picture is taken at once, within this step().
        if (file.empty() || file.find("..") != std::string::npos || file.find('/') != std::string::npos)
            return fail("capture needs a plain file name"), false;
        if (!hooks_.capture || !hooks_.capture(captureDir_ + "/" + file))
            return fail("capture failed: " + file), false;
    } else if (line.contains("expect")) {
        // The fields are checked at once, without waiting, and all those given must hold. A script
        // that expects something later has to put a wait before this line.
        const auto& e = line["expect"];
        if (e.contains("scene")) {
            int want = e["scene"].is_number() ? e["scene"].get<int>() : -1;
            // With no active scene this is -1, so {"scene": -1} expects exactly that.
            int got = hooks_.activeScene ? hooks_.activeScene() : -1;
            if (want != got)
                return fail(format("expected scene {0}, the active scene is {1}", want, got)), false;
        }
        if (e.contains("opened")) {
            // That exact link was opened since the start or the last such line.
            std::string want = e["opened"].is_string() ? e["opened"].get<std::string>() : "";
            const auto& opened = OpenUrl::opened();
            bool found = false;
            for (size_t i = openedMark_; i < opened.size() && !found; ++i) found = opened[i] == want;
            if (!found) return fail("expected the link " + want + " to be opened"), false;
            // The mark moves to the end of the list, not just past the match. After links A, B and
            // C, expecting A uses up all three, and B can no longer be matched.
            openedMark_ = opened.size();
        }
        if (e.contains("log")) {
            // Any level, debug included, written since the script started.
            std::string text = e["log"].is_string() ? e["log"].get<std::string>() : "";
            // An empty text would be found in any log line, so the check would prove nothing.
            if (text.empty()) return fail("expect log needs a text"), false;
            if (!log_->contains(text)) return fail("expected a log line containing \"" + text + "\""), false;
        }
        if (e.contains("file")) {
            std::string f = e["file"].is_string() ? e["file"].get<std::string>() : "";
            if (!hooks_.fileExists || !hooks_.fileExists(f))
                return fail("expected file " + f + " does not exist"), false;
        }
    } else if (line.contains("play")) {
        // The hand-over as the sub-selection screen writes it (with "direct": as the selection
        // screen does), then the waited switch to the game scene.
        const auto& p = line["play"];
        if (!p.is_string() || p.get<std::string>().empty())
            return fail("play needs the activity's name as a non-empty string"), false;
        PluginManager* pm = PluginManager::Instance();
        if (!pm) return fail("play needs the services object of the start-up scene"), false;
        const bool direct =
            line.contains("direct") && line["direct"].is_boolean() && line["direct"].get<bool>();
        // The two forms differ in GameIndex, -1 or 0, and in which name is written. The other name
        // keeps its earlier value.
        if (direct) {
            SubSelectionScenePreference::GameIndex = -1;
            SelectionScenePreference::CategoryData.categoryName = p.get<std::string>();
        } else {
            SubSelectionScenePreference::GameIndex = 0;
            SubSelectionScenePreference::GameData.gamePrefabName = p.get<std::string>();
        }
        // No wait is set here, so the script goes on in the same step(); a "scene" line has to
        // follow if the game scene must be ready.
        pm->SwitchSceneAndWait(GameScenes::GameScene, true, {});
    } else if (line.contains("gallery")) {
        // {"gallery": {"permission": "granted"|"denied"|"ask"|"unknown", "answer": "granted"|"denied"}}
        const auto& g = line["gallery"];
        if (!g.is_object()) return fail("gallery needs an object"), false;
        // Settings take effect one by one, so those handled before an unknown one stay applied
        // when the line fails. "answer" accepts only granted or denied, while "permission" takes
        // each state that has a name.
        for (auto it = g.begin(); it != g.end(); ++it) {
            const auto state = it.value().is_string()
                                   ? galleryPermissionFromName(it.value().get<std::string>())
                                   : std::nullopt;
            if (it.key() == "permission" && state)
                Gallery::get().setPermission(*state);
            else if (it.key() == "answer" && state &&
                     (*state == GalleryPermission::Granted || *state == GalleryPermission::Denied))
                Gallery::get().setNextAnswer(*state);
            else
                return fail("unknown gallery setting " + it.key() + ": " + it.value().dump()), false;
        }
    } else if (line.contains("handOver")) {
        std::string why;
        if (!applyHandOverLine(line["handOver"], why)) return fail(why), false;
    } else if (line.contains("quit")) {
        if (hooks_.quit) hooks_.quit();
        // Lines after "quit" are never started. Without a quit hook the script still finishes, and
        // the caller sees that from the state.
        next_ = lines_.size();
        state_ = State::Finished;
    } else {
        return fail("unknown script line " + line.dump()), false;
    }
    return true;
}

// Lines that need no wait run one after another within a single call, so a tap followed by an
// expect takes frames only for the tap. Once finished or failed, further calls just return the
// state.
ScriptRunner::State ScriptRunner::step() {
    while (state_ == State::Running) {
        if (waitFor_) {
            if (!waitFor_()) {
                // The deadline is looked at only when the condition is still false, so one that
                // comes true late but before this test still succeeds.
                if (waitDeadline_ > 0 && Time::realtimeAsDouble() > waitDeadline_)
                    fail("timed out waiting for " + waitWhat_);
                return state_;
            }
            // Cleared before the next line starts, as a line without a wait would otherwise be
            // held by the old condition.
            waitFor_ = nullptr;
        }
        if (next_ >= lines_.size()) {
            state_ = State::Finished;
            break;
        }
        // next_ moves on before the line runs, which lets a "quit" line set it to the end without
        // being overwritten. A wait the line sets is tested at once in the next round, so a wait
        // of 0 costs no frame.
        if (!startLine(lines_[next_++])) break;
    }
    return state_;
}
