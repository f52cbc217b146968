// Damaged clips and controllers: wrongly typed fields are logged with the file and JSON path and keep
// their defaults, out-of-range numbers never reach a conversion, and clip files stay inside the
// controller's folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.hpp"
#include "engine/anim/AnimatorController.hpp"
#include "engine/core/Log.hpp"
#include "support/EngineTest.hpp"
#include "support/TempFolders.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The second argument of fromJson() names the source. It comes first in the log lines and is
// followed by the JSON path of the field, so a content author can find the bad value.
TEST(DamagedAnimationData, WrongTypesAreLoggedByPathAndKeepTheirDefaults) {
    engine::resetAll();
    log::Capture cap;
    // The string "0" as key time, 1e300 as integer and "x" as float each cost only that field. The
    // clip still loads with its event.
    auto clip = AnimationClip::fromJson(nlohmann::json::parse(R"({"name": 5, "loop": "yes",
        "tracks": [{"property": "localPosition.x", "keys": [{"t": "0", "v": 1}, {"t": 1, "v": 2}]}],
        "events": [{"time": 0.5, "function": "Count", "int": 1e300, "float": "x"}]})"),
                                        "clips/w.json");
    ASSERT_TRUE(clip);
    // A clip without a usable name takes the name of its source.
    EXPECT_EQ(clip->name, "clips/w.json");
    EXPECT_FALSE(clip->loop);
    ASSERT_EQ(clip->events().size(), 1u);
    // Converting 1e300 to int is undefined behaviour in C++, so the value has to be refused before
    // the conversion and the field stays 0.
    EXPECT_EQ(clip->events()[0].intParameter, 0);
    for (const char* field : {"clips/w.json: /name: expected a string", "/loop: expected a boolean",
                              "/tracks/0/keys/0/t: expected a finite number",
                              "/events/0/int: expected an integer, found a number 1e+300", "/events/0/float"})
        EXPECT_TRUE(cap.contains(LogLevel::Error, field)) << field;

    cap.clear();
    // Entries that cannot be identified are dropped, while those with a usable name stay and lose
    // only the damaged fields. Of three parameters just Speed remains, and of two states just
    // Idle.
    auto c = AnimatorController::fromJson(nlohmann::json::parse(R"({
        "parameters": [{"name": 3}, "Go", {"name": "Speed", "default": "fast"}],
        "states": [{"name": ["A"]}, {"name": "Idle", "speed": "quick",
                    "transitions": [{"to": "Idle", "exitTime": "late", "duration": 1e300}]}]})"),
                                          "ctl.json");
    ASSERT_TRUE(c);
    ASSERT_EQ(c->parameters.size(), 1u);
    EXPECT_EQ(c->parameters[0].defaultValue, 0.f);
    ASSERT_EQ(c->layers.size(), 1u);
    ASSERT_EQ(c->layers[0].states.size(), 1u);
    // Idle is now state 0, although its errors are logged under /states/1: the paths count
    // positions in the JSON, not in the loaded list.
    EXPECT_EQ(c->layers[0].states[0].speed, 1.f);
    ASSERT_EQ(c->layers[0].states[0].transitions.size(), 1u);
    // An unreadable exit time counts as none at all, rather than as an exit at time 0.
    EXPECT_FALSE(c->layers[0].states[0].transitions[0].hasExitTime);
    for (const char* field : {"ctl.json: /parameters/0", "/parameters/1: expected an object",
                              "/parameters/2/default", "/states/0", "/states/1/speed",
                              "/states/1/transitions/0/exitTime", "/states/1/transitions/0/duration"})
        EXPECT_TRUE(cap.contains(LogLevel::Error, field)) << field;

    // Shapes no lookup can read fail the controller with a line, never an exception.
    for (const char* bad : {R"({"states": {"name": "A"}})", R"({"layers": 3})",
                            R"({"states": [{"name": "A", "transitions": {"to": "A"}}]})",
                            R"({"states": [{"name": "A", "transitions": [{"to": 1}]}]})",
                            R"({"states": [{"name": "A", "clip": {"tracks": [{"property": "x",
                                "keys": [{"t": 0, "v": 1e300}]}]}}]})"}) {
        cap.clear();
        // All inputs are valid JSON, so parse() succeeds and a throw could only come from the
        // controller code. A key value of 1e300 fails the whole controller, whereas the same
        // number as a transition duration above cost only that field.
        EXPECT_NO_THROW(EXPECT_EQ(AnimatorController::fromJson(nlohmann::json::parse(bad), "bad"), nullptr))
            << bad;
        EXPECT_TRUE(cap.contains(LogLevel::Error, "bad")) << bad;
    }
    engine::resetAll();
}

// The files that must be refused exist and hold readable data, so a null result comes from the
// path rule and not from a failed read.
TEST(DamagedAnimationData, ClipFilesAndControllersStayInsideTheirFolders) {
    engine::resetAll();
    TempFolders folders("anim_paths");
    const fs::path pack = folders.content;
    // A readable clip outside the controller's folder, and one outside the content folder.
    const char* clip = R"({"length": 1, "events": [{"time": 0, "function": "Ping"}]})";
    TempFolders::write(pack / "Other/clip.json", clip);
    TempFolders::write(folders.root / "outside.json", clip);
    TempFolders::write(folders.root / "outside.controller.json", R"({"states": [{"name": "A"}]})");
    log::Capture cap;
    // One reference climbs out with "..", the other is absolute. The first stays inside the
    // content folder but leaves Animations, the controller's own folder, and that is enough to
    // refuse it while no content root is set.
    for (const std::string& ref :
         std::vector<std::string>{"../Other/clip.json", (folders.root / "outside.json").string()}) {
        // The braces build {"states": [{"name": "A", "clip": ref}]}, the outer pair around the
        // state making the array. dump() also escapes characters in the path that JSON does not
        // allow as they are.
        TempFolders::write(pack / "Animations/c.json",
                           nlohmann::json{{"states", {{{"name", "A"}, {"clip", ref}}}}}.dump());
        cap.clear();
        EXPECT_EQ(AnimatorController::loadFile((pack / "Animations/c.json").string()), nullptr) << ref;
        EXPECT_TRUE(cap.contains(LogLevel::Error, "leaves the content folder")) << ref;
    }
    // From here load() resolves controller paths against this folder, and the same two ways out
    // are tried on the controller file itself.
    AnimatorController::setContentRoot(pack.string());
    for (const std::string& ref : std::vector<std::string>{
             "../outside.controller.json", (folders.root / "outside.controller.json").string()}) {
        cap.clear();
        EXPECT_EQ(AnimatorController::load(ref), nullptr) << ref;
        EXPECT_TRUE(cap.contains(LogLevel::Error, "leaves the content folder")) << ref;
    }
    // The counterpart that must load: the controller is found from the content root, its clip from
    // the controller's own folder.
    TempFolders::write(pack / "Animations/ok.json", R"({"states": [{"name": "A", "clip": "clip.json"}]})");
    TempFolders::write(pack / "Animations/clip.json", clip);
    EXPECT_TRUE(AnimatorController::load("Animations/ok.json"));
    AnimatorController::setContentRoot("");
    engine::resetAll();
}

}  // namespace
