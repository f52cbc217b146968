/*
 * Registers the probe types with the engine's type registry, so that scene and record text can
 * name them, their fields and their operations, and implements the shared hook log and the
 * temporary content folder. Registration happens during static initialization, before any test
 * runs. The hook log is one list for the whole process, emptied by a registered reset. TempContent
 * redirects the scene manager's content root while it lives.
 */
#include "Probes.hpp"

#include <unistd.h>

#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/scene/SceneManager.hpp"

namespace probe {

// A function-local static is built on first use, so the log can be reached from other static
// initializers whatever order they run in.
std::vector<std::string>& hookLog() {
    static std::vector<std::string> log;
    return log;
}
void logHook(const std::string& s) { hookLog().push_back(s); }

// The comma expression makes the registration run while this constant is initialized; the value
// itself is not needed. The reset clears the log, so entries of one test do not reach the next.
[[maybe_unused]] static const bool kReset = (engine::registerStaticReset([] { hookLog().clear(); }), true);
// With these names a scene can write "Fast" where a record holds the number 2.
[[maybe_unused]] static const bool kModes =
    engine::registerEnum<ProbeMode>({{"Off", 0}, {"Slow", 1}, {"Fast", 2}});

ENGINE_COMPONENT(ProbeRecorder, "SceneTest.ProbeRecorder") { t.field("label", &ProbeRecorder::label); }

// Text can reach just the members listed here. The calls list is left out, so it is filled by
// running operations and not by loading.
ENGINE_COMPONENT(ProbeLinker, "SceneTest.ProbeLinker") {
    t.field("target", &ProbeLinker::target);
    t.field("recorder", &ProbeLinker::recorder);
    t.field("targets", &ProbeLinker::targets);
    t.field("value", &ProbeLinker::value);
    t.field("speed", &ProbeLinker::speed);
    t.field("text", &ProbeLinker::text);
    t.field("mode", &ProbeLinker::mode);
    t.field("onFire", &ProbeLinker::onFire);
    t.field("onValue", &ProbeLinker::onValue);
    t.op("Fire", &ProbeLinker::Fire);
    t.op("SetValue", &ProbeLinker::SetValue);
    t.op("SetSpeed", &ProbeLinker::SetSpeed);
    t.op("Say", &ProbeLinker::Say);
    t.op("SetMode", &ProbeLinker::SetMode);
    t.op("Point", &ProbeLinker::Point);
    t.op("Boom", &ProbeLinker::Boom);
}

ENGINE_COMPONENT(ProbeCounter, "SceneTest.ProbeCounter") { t.field("frames", &ProbeCounter::frames); }

ENGINE_COMPONENT(ProbeShapes, "SceneTest.ProbeShapes") {
    t.field("mask", &ProbeShapes::mask);
    t.field("curve", &ProbeShapes::curve);
    t.field("gradient", &ProbeShapes::gradient);
    t.field("tint", &ProbeShapes::tint);
    t.field("offset", &ProbeShapes::offset);
}

ENGINE_RECORD(ProbeInner, "ProbeInner") {
    t.field("a", &ProbeInner::a);
    t.field("tint", &ProbeInner::tint);
}

ENGINE_RECORD(ProbeSettings, "ProbeSettings") {
    t.field("title", &ProbeSettings::title);
    t.field("ratio", &ProbeSettings::ratio);
    t.field("count", &ProbeSettings::count);
    t.field("flag", &ProbeSettings::flag);
    t.field("list", &ProbeSettings::list);
    t.field("inner", &ProbeSettings::inner);
    t.field("inners", &ProbeSettings::inners);
    t.field("dir", &ProbeSettings::dir);
    t.field("mode", &ProbeSettings::mode);
    t.field("bools", &ProbeSettings::bools);
    t.field("grid", &ProbeSettings::grid);
    t.field("precise", &ProbeSettings::precise);
}

ENGINE_RECORD(ProbeSound, "ProbeSound") {
    t.field("name", &ProbeSound::name);
    t.field("data", &ProbeSound::data);
}

ENGINE_COMPONENT(ProbeSounds, "SceneTest.ProbeSounds") { t.field("sounds", &ProbeSounds::sounds); }

// The process id separates test processes running side by side, and the counter separates folders
// made within one process.
TempContent::TempContent() {
    static int counter = 0;
    root = std::filesystem::temp_directory_path() /
           ("scene_test_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    // Process ids are reused, so a folder left by an earlier run could have the same name.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    engine::SceneManager::get().setContentRoot(root.string());
}

TempContent::~TempContent() {
    // With an error code the removal reports failure through ec instead of throwing, which matters
    // in a destructor.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    // The root goes back to the fixed default, not to the previous value, so two of these should
    // not be alive at once.
    engine::SceneManager::get().setContentRoot("content");
}

// Parent folders are made first because a file stream does not create them. Binary mode keeps the
// bytes unchanged, which the model tests need for their GLB data, and an existing file is
// replaced.
void TempContent::write(const std::string& relative, const std::string& text) const {
    auto p = root / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

}  // namespace probe
