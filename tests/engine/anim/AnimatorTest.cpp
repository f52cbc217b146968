/*
 * Drives an Animator through one small JSON controller and checks the state it plays, the pose it
 * writes, the events it raises and the moments its transitions start and end. The fixture gives
 * every test that uses it a fresh object with a child and a component that logs events, so a test
 * plays a state, sets a parameter or lets time pass, then reads back the transform and the shared
 * log. Time moves in frames, or in larger steps through tick() where an event or a loop end must
 * fall inside one step. The test of damaged controllers works without the fixture and resets the
 * engine itself.
 */
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/Animator.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "support/EngineTest.hpp"

using namespace engine;

namespace {

// Records the animation events it receives.
class EventProbe : public Component {
  public:
    // One list serves all probes and lives until the program ends, so entries of an earlier test
    // would still be there if SetUp did not clear it.
    static std::vector<std::string>& log() {
        static std::vector<std::string> l;
        return l;
    }
    void Mark(std::string s) { log().push_back(s); }
    // The prefix tells integer events from string events in the log: an event with int 7 is logged
    // as "n7".
    void Count(int i) { log().push_back("n" + std::to_string(i)); }
    void Ping() { log().push_back("ping"); }
    // Takes the whole event instead of one parameter, so a single entry shows that both values
    // arrived: "id" with 3 gives "id3".
    void Both(const AnimationEvent& e) {
        log().push_back(e.stringParameter + std::to_string(e.intParameter));
    }
};

// Idle loops for 1 s and moves x from 0 to 1. Close lasts 0.5 s and returns to Idle at its end
// without a blend. Reveal has no transition of its own, so once entered it stays. Idle and Reveal
// write x in separate ranges (0 to 1 and 10 to 20), which lets x show which clip made the pose.
const char* kController = R"({
  "name": "Overlay",
  "parameters": [{"name": "Go", "type": "trigger"}, {"name": "Speed", "type": "float"}],
  "clips": {
    "Idle": {"length": 1, "loop": true,
             "tracks": [{"property": "localPosition.x", "keys": [{"t": 0, "v": 0}, {"t": 1, "v": 1}]}],
             "events": [{"time": 0, "function": "Mark", "string": "idle0"},
                        {"time": 1, "function": "Mark", "string": "idle1"}]},
    "Close": {"length": 0.5,
              "tracks": [{"property": "localScale", "keys": [{"t": 0, "v": [1, 1, 1]}, {"t": 0.5, "v": [2, 2, 2]}]},
                         {"path": "Panel", "property": "active", "keys": [{"t": 0, "v": 0}, {"t": 0.25, "v": 1}]}],
              "events": [{"time": 0, "function": "Mark", "string": "start"},
                         {"time": 0.2, "function": "Count", "int": 7},
                         {"time": 0.5, "function": "Mark", "string": "end"}]},
    "Reveal": {"length": 0.5,
               "tracks": [{"property": "localPosition.x", "keys": [{"t": 0, "v": 10}, {"t": 0.5, "v": 20}]}]}
  },
  "defaultState": "Idle",
  "states": [
    {"name": "Idle", "clip": "Idle",
     "transitions": [{"to": "Reveal", "conditions": [{"parameter": "Go", "mode": "if"}], "duration": 0.5}]},
    {"name": "Close", "clip": "Close",
     "transitions": [{"to": "Idle", "exitTime": 1, "duration": 0}]},
    {"name": "Reveal", "clip": "Reveal"}
  ],
  "anyState": [{"to": "Close", "conditions": [{"parameter": "Speed", "mode": "greater", "threshold": 5}]}]
})";

class AnimatorTest : public EngineTest {
  protected:
    Object* obj = nullptr;
    Object* panel = nullptr;
    Animator* anim = nullptr;
    // The controller must be registered before awake(), because the animator only holds the name
    // "overlay". The panel is a child with the name that the "Panel" track path in Close refers
    // to.
    void SetUp() override {
        EngineTest::SetUp();
        EventProbe::log().clear();
        auto c = AnimatorController::fromJson(nlohmann::json::parse(kController), "test");
        ASSERT_TRUE(c);
        AnimatorController::registerNamed("overlay", c);
        obj = Object::create("Overlay");
        panel = Object::create("Panel", &obj->transform());
        obj->addComponent<EventProbe>();
        anim = obj->addComponent<Animator>();
        anim->controllerPath = "overlay";
        anim->awake();  // the field was set after creation, as the scene loader would before it
    }
    float x() const { return obj->transform().localPosition().x; }
};

}  // namespace

// The "function" strings of clip events are matched against these op names. "Nobody", used further
// down, is left out so that it has no receiver.
ENGINE_COMPONENT(EventProbe, "Tests.EventProbe") {
    t.op("Mark", &EventProbe::Mark);
    t.op("Count", &EventProbe::Count);
    t.op("Ping", &EventProbe::Ping);
    t.op("Both", &EventProbe::Both);
}

// The three expected values have their top bit set, so as int32_t they are negative.
TEST(StateNameHash, IsFnv1aReadAsSigned) {
    struct Case {
        const char* s;
        uint32_t h;
    };
    for (const Case& c : {Case{"", 0x811c9dc5u}, Case{"a", 0xe40c292cu}, Case{"foobar", 0xbf9cf968u}})
        EXPECT_EQ(stateNameHash(c.s), static_cast<int32_t>(c.h)) << c.s;
}

TEST_F(AnimatorTest, PlayTakesEffectAtOnceWithPoseAndClipLength) {
    EXPECT_TRUE(anim->isPlaying(stateNameHash("Idle")));
    // Normalized time 0.5 of a 0.5 s clip is 0.25 s. The scale is then half-way from 1 to 2, and
    // the panel's "active" track has just reached its key with value 1.
    ASSERT_TRUE(anim->play("Close", -1, 0.5f));
    EXPECT_TRUE(anim->isPlaying("Close"));
    EXPECT_EQ(anim->currentClipLength(), 0.5f);
    EXPECT_EQ(anim->currentClipInfo().name, "Close");
    EXPECT_NEAR(obj->transform().localScale().x, 1.5f, 1e-5f);  // applied in the call
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FALSE(anim->play("Missing"));
}

TEST_F(AnimatorTest, PlayWhileDisabledKeepsThatPose) {
    anim->setEnabled(false);
    // Normalized time 1 is the last key of Reveal, x = 20. The pose is written although the
    // animator is disabled, and the half second that follows does not change it.
    anim->play("Reveal", -1, 1.f);
    EXPECT_EQ(x(), 20.f);
    seconds(0.5);
    EXPECT_EQ(x(), 20.f);
    EXPECT_TRUE(anim->isPlaying("Reveal"));
}

TEST_F(AnimatorTest, EventsFireAtTheirTimesIncludingStartSkippedAndEnd) {
    anim->play("Close");
    frames(1);  // the event at 0 fires when the state starts
    EXPECT_EQ(EventProbe::log(), (std::vector<std::string>{"start"}));
    // One frame has already passed, so this step runs from about 0.017 s to 0.417 s and crosses
    // the event at 0.2. The next one would reach 0.617 s, past the clip's end at 0.5.
    anim->tick(0.4f);  // 0.2 skipped inside one step
    anim->tick(0.2f);  // reaches the end
    EXPECT_EQ(EventProbe::log(), (std::vector<std::string>{"start", "n7", "end"}));
    anim->tick(0.2f);
    // No second "end": the state left at its exit time, and the next state's event at 0 fired.
    EXPECT_EQ(EventProbe::log(), (std::vector<std::string>{"start", "n7", "end", "idle0"}));
}

TEST_F(AnimatorTest, LoopWrapFiresEndThenStartEvents) {
    frames(1);
    EventProbe::log().clear();
    // Goes from 1/60 s to about 0.917 s, still short of the loop end, so that the following step
    // alone crosses 1.0.
    anim->tick(0.9f);
    anim->tick(0.2f);  // passes 1.0: the end event then the next loop's 0 event
    EXPECT_EQ(EventProbe::log(), (std::vector<std::string>{"idle1", "idle0"}));
    // Normalized time keeps counting whole loops instead of wrapping: 1/60 + 0.9 + 0.2 is about
    // 1.117.
    EXPECT_NEAR(anim->currentStateInfo().normalizedTime, 1.1f + 1.f / 60.f, 1e-4f);
}

TEST_F(AnimatorTest, TriggerTransitionReportsSourceStateUntilDone) {
    frames(1);
    anim->setTrigger("Go");
    frames(1);
    EXPECT_TRUE(anim->isInTransition());
    EXPECT_TRUE(anim->isPlaying("Idle"));  // the source state during the transition
    EXPECT_EQ(anim->nextStateInfo().shortNameHash, stateNameHash("Reveal"));
    EXPECT_FALSE(anim->getBool("Go"));  // consumed
    // About half of the 0.5 s blend is over. Idle alone cannot give more than 1 and Reveal ends at
    // 20, so a value strictly between the two can only come from mixing them.
    seconds(0.25);
    EXPECT_TRUE(anim->isPlaying("Idle"));
    float blended = x();
    EXPECT_GT(blended, 1.f);
    EXPECT_LT(blended, 20.f);
    seconds(0.3);
    EXPECT_FALSE(anim->isInTransition());
    EXPECT_TRUE(anim->isPlaying("Reveal"));
}

TEST_F(AnimatorTest, AnyStateConditionAndExitTime) {
    frames(1);
    // 10 is above the threshold of 5, so the any-state transition leads to Close whatever state is
    // playing.
    anim->setFloat("Speed", 10);
    frames(1);
    EXPECT_TRUE(anim->isPlaying("Close"));
    // Speed goes back below the threshold before Close ends. Otherwise the any-state condition
    // would hold again in Idle and lead straight back to Close.
    anim->setFloat("Speed", 0);
    // Close lasts 0.5 s, so 0.45 s is still inside it and the further 0.1 s takes it past exit
    // time 1.
    seconds(0.45);
    EXPECT_TRUE(anim->isPlaying("Close"));
    seconds(0.1);
    EXPECT_TRUE(anim->isPlaying("Idle"));  // left at exit time 1
}

TEST_F(AnimatorTest, DeactivationFreezesAndReturnRestartsAtDefault) {
    frames(1);
    anim->play("Reveal");
    seconds(0.2);
    float frozen = x();
    // Deactivating the object stops the pose where it is. The restart at the default state comes
    // with the first update after reactivation, not inside setActive().
    obj->setActive(false);
    seconds(0.2);
    EXPECT_EQ(x(), frozen);
    obj->setActive(true);
    EXPECT_TRUE(anim->isPlaying("Reveal"));  // until the next animation update
    frames(1);
    EXPECT_TRUE(anim->isPlaying("Idle"));

    // A play request right after activation wins over the restart.
    obj->setActive(false);
    obj->setActive(true);
    anim->play("Close");
    frames(1);
    EXPECT_TRUE(anim->isPlaying("Close"));
}

// Disabling the component differs from deactivating its object: the state survives, and enabling
// it again does not restart at Idle. Only about 0.1 s of Reveal has played by then.
TEST_F(AnimatorTest, DisabledAnimatorKeepsItsState) {
    anim->play("Reveal");
    seconds(0.1);
    anim->setEnabled(false);
    seconds(0.2);
    anim->setEnabled(true);
    frames(1);
    EXPECT_TRUE(anim->isPlaying("Reveal"));
}

TEST_F(AnimatorTest, RuntimeEventsGoToTheSharedClipAndMissingReceiverWarnsOnce) {
    // State 0 is Idle. The clip is the one the running animator plays, so events added here fire
    // without playing the state again.
    auto clip = anim->controller()->layers[0].states[0].clip;
    clip->addEvent({0.5f, "Nobody"});
    clip->addEvent({0.5f, "Ping"});
    clip->addEvent({0.75f, "Both", 3, 0, "id"});
    ASSERT_EQ(clip->events().size(), 5u);
    // Events are kept in time order, and those with equal times in the order they were added. The
    // list is idle0 at 0, Nobody and Ping at 0.5, Both at 0.75 and idle1 at 1.
    EXPECT_EQ(clip->events()[1].function, "Nobody");
    log::Capture cap;
    // 2.1 s of a 1 s loop passes 0.5 and 0.75 twice each, so Nobody also comes up twice yet must
    // give a single warning.
    seconds(2.1);
    EXPECT_EQ(std::count(EventProbe::log().begin(), EventProbe::log().end(), "ping"), 2);
    EXPECT_EQ(std::count(EventProbe::log().begin(), EventProbe::log().end(), "id3"),
              2);  // int and string together
    EXPECT_EQ(cap.count(LogLevel::Warning), 1);
}

TEST_F(AnimatorTest, OpsFromContentAndBoundProperties) {
    float bound = 0;
    // The outer function is asked for a setter for the named property, and the setter it returns
    // then receives the sampled values.
    registerAnimatableFloat("Tests.probe", [&bound](Object&, std::string_view) -> AnimFloatSetter {
        return [&bound](const float* v, int) { bound = v[0]; };
    });
    auto clip = AnimationClip::fromJson(nlohmann::json::parse(R"({"length": 1,
        "tracks": [{"property": "Tests.probe", "keys": [{"t": 0, "v": 2}, {"t": 1, "v": 4}]}]})"),
                                        "probe");
    ASSERT_TRUE(clip);
    // Replaces the clip of the existing Reveal state. The values read below therefore come from
    // the probe track, 2 at the start and 3 half-way to 4.
    ASSERT_TRUE(anim->overrideClip("Reveal", clip));
    OpArg a;
    a.kind = ArgKind::String;
    a.s = "Reveal";
    EXPECT_TRUE(TypeRegistry::get().invoke(*obj, "Animator", "Play", a));
    EXPECT_EQ(bound, 2.f);
    seconds(0.5);
    EXPECT_NEAR(bound, 3.f, 0.03f);
}

TEST(AnimatorData, BadControllersAndClipsFailWithALogLine) {
    engine::resetAll();
    log::Capture cap;
    // In order: not an object, no states, an unknown default state, a transition to an unknown
    // state, a condition on an undeclared parameter, a track without keys and an unknown parameter
    // type.
    const char* bad[] = {
        R"([])",
        R"({"states": []})",
        R"({"states": [{"name": "A"}], "defaultState": "B"})",
        R"({"states": [{"name": "A", "transitions": [{"to": "Z"}]}]})",
        R"({"states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "P"}]}]}]})",
        R"({"states": [{"name": "A", "clip": {"tracks": [{"property": "x"}]}}]})",
        R"({"parameters": [{"name": "P", "type": "colour"}], "states": [{"name": "A"}]})",
    };
    for (const char* b : bad) {
        // Cleared for each case, so the error of an earlier one cannot satisfy the check.
        cap.clear();
        EXPECT_EQ(AnimatorController::fromJson(nlohmann::json::parse(b), "bad"), nullptr) << b;
        EXPECT_TRUE(cap.contains(LogLevel::Error, "bad")) << b;
    }
    EXPECT_EQ(AnimatorController::loadFile("/nonexistent/controller.json"), nullptr);

    // A controller file with a clip file beside it.
    std::string dir = std::string(ENGINE_BIN_DIR) + "/anim_test_data";
    std::system(("mkdir -p " + dir).c_str());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before loadFile() reads it.
    std::ofstream(dir + "/wave.json") << R"({"length": 2, "loop": true, "frameRate": 30,
        "events": [{"frame": 15, "function": "Ping"}]})";
    std::ofstream(dir + "/c.json") << R"({"states": [{"name": "Wave", "clip": "wave.json"}]})";
    auto c = AnimatorController::loadFile(dir + "/c.json");
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->layers[0].states[0].clip);
    // The event is given as a frame: 15 at 30 frames per second is 0.5 s.
    EXPECT_EQ(c->layers[0].states[0].clip->events()[0].time, 0.5f);
    engine::resetAll();
}

TEST_F(AnimatorTest, RootMotionMovesTheObjectByTheClipsTravel) {
    auto walk = AnimationClip::fromJson(nlohmann::json::parse(R"({"length": 1, "loop": true,
        "tracks": [{"property": "localPosition", "keys": [{"t": 0, "v": [0, 0, 0]}, {"t": 1, "v": [2, 0, 0]}]}]})"),
                                        "walk");
    ASSERT_TRUE(anim->overrideClip("Idle", walk));
    anim->applyRootMotion = true;
    // Starts away from the clip's own values. Without root motion the track would write x between
    // 0 and 2 and y = 0 over this position.
    obj->transform().setLocalPosition(Vec3(10, 1, 0));
    anim->play("Idle", -1, 0.f);
    seconds(2.5);
    EXPECT_NEAR(x(), 15.f, 0.05f);  // 2.5 loops of 2 units, across two wraps
    EXPECT_EQ(obj->transform().localPosition().y, 1.f);
}
