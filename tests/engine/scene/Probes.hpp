/*
 * Declares small components and records whose only job is to make loading visible: some write
 * their life-cycle hooks to a shared log, some remember which operations were called, others just
 * hold one field of each kind to be read from text. Tests build them from JSON and then inspect
 * the log, the recorded calls or the fields. Default values are mostly distinctive, so that a
 * field missing from the text can be told from one that was read.
 */
#pragma once
// Components and records that the scene tests build from JSON.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/AnimationCurve.hpp"
#include "engine/core/AssetRef.hpp"
#include "engine/core/CallbackList.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Gradient.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/LayerMask.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Types.hpp"

namespace probe {

// Every hook of every probe, in call order: "<label>:<hook>".
std::vector<std::string>& hookLog();
void logHook(const std::string& s);

class ProbeRecorder : public engine::Component {
  public:
    // Set from the scene file before awake runs, so even the first log entry carries it.
    std::string label;
    // Limits the log to the first update; otherwise the entries would grow with every frame and
    // exact comparisons would depend on the frame count.
    bool updated = false;
    void awake() override { logHook(label + ":awake"); }
    void onEnable() override { logHook(label + ":enable"); }
    void start() override { logHook(label + ":start"); }
    void update() override {
        if (!updated) logHook(label + ":update");
        updated = true;
    }
    void onDisable() override { logHook(label + ":disable"); }
    void onDestroy() override { logHook(label + ":destroy"); }
};

// The numbers are part of the written format: a record stores Fast as 2.
enum class ProbeMode { Off = 0, Slow = 1, Fast = 2 };

// Serves the reference, default and callback tests. Most operations append a line to calls, so a
// test can check both which ones ran and in what order.
class ProbeLinker : public engine::Component {
  public:
    engine::Ref<engine::Object> target;
    engine::Ref<ProbeRecorder> recorder;
    std::vector<engine::Ref<engine::Object>> targets;
    // A component whose text gives no value must still read 7 after loading.
    int value = 7;
    float speed = 1.5f;
    std::string text = "default";
    ProbeMode mode = ProbeMode::Off;
    engine::CallbackList<> onFire;
    engine::CallbackList<int> onValue;

    // Compared as a whole by the callback test, so the exact wording of each entry matters.
    std::vector<std::string> calls;
    void Fire() { calls.push_back("Fire"); }
    void SetValue(int v) {
        value = v;
        calls.push_back("SetValue " + std::to_string(v));
    }
    void SetSpeed(float f) {
        speed = f;
        calls.push_back("SetSpeed");
    }
    void Say(std::string s) { calls.push_back("Say " + s); }
    // Logs the number of the mode it receives, so Slow gives "SetMode 1", and leaves the mode
    // field as it was.
    void SetMode(ProbeMode m) { calls.push_back("SetMode " + std::to_string(static_cast<int>(m))); }
    // Accepts a null object and records it as "null".
    void Point(engine::Object* o) { calls.push_back("Point " + (o ? o->name() : std::string("null"))); }
    void Boom() { throw std::runtime_error("boom"); }
};

// Counts frames in a routine started at its first frame.
class ProbeCounter : public engine::Component {
  public:
    int frames = 0;
    // Stays at 1 for a component that survives a scene change, which shows that the load did not
    // run its hooks again.
    int awakes = 0;
    void awake() override { ++awakes; }
    void start() override { startRoutine(count(this)); }
    // The coroutine keeps only the raw pointer it is given, so the component must live as long as
    // the routine is resumed. Counting comes before the wait, so the first run already gives 1.
    static engine::Routine count(ProbeCounter* self) {
        for (;;) {
            ++self->frames;
            co_await engine::nextFrame();
        }
    }
};

class ProbeShapes : public engine::Component {
  public:
    engine::LayerMask mask;
    engine::AnimationCurve curve;
    engine::Gradient gradient;
    engine::Color tint{1, 1, 1, 1};
    engine::Vec3 offset{0, 0, 0};
};

struct ProbeInner {
    int a = 1;
    engine::Color tint{1, 1, 1, 1};
};

struct ProbeSettings {
    std::string title = "untitled";
    float ratio = 0.5f;
    int count = 3;
    bool flag = false;
    std::vector<int> list;
    ProbeInner inner;
    std::vector<ProbeInner> inners;
    engine::Vec3 dir{0, 0, 0};
    ProbeMode mode = ProbeMode::Off;
    // A vector of bool hands out proxy objects instead of references, so it needs handling of its
    // own in code that reads elements generically.
    std::vector<bool> bools;
    std::vector<std::vector<int>> grid;
    double precise = 0;
};

// Pairs a plain field with a reference to a data asset, so that references nested inside a list of
// records are covered.
struct ProbeSound {
    std::string name;
    engine::AssetRef<ProbeSettings> data;
};

class ProbeSounds : public engine::Component {
  public:
    std::vector<ProbeSound> sounds;
};

// A temporary content folder, removed at the end of the test.
struct TempContent {
    std::filesystem::path root;
    TempContent();
    ~TempContent();
    void write(const std::string& relative, const std::string& text) const;
    // Only builds the path; nothing is created on disk.
    std::string path(const std::string& relative) const { return (root / relative).string(); }
};

}  // namespace probe
