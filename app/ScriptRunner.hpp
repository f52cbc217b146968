#pragma once
// Runs an input script, one JSON object per line, a line at a time as the frames go by.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/core/Types.hpp"

class ScriptRunner {
  public:
    enum class State { Running, Finished, Failed };

    // What the script needs of the app; a missing hook fails the line that needs it.
    struct Hooks {
        std::function<bool(engine::Vec2 point)> tap;  // screen pixels, origin top-left
        std::function<std::optional<engine::Vec2>(const std::string&)> objectScreenPoint;
        std::function<bool(const std::vector<engine::Vec2>&, float seconds)> drag;
        std::function<bool()> back;
        std::function<bool(const std::string& file)> capture;
        std::function<bool(int buildIndex)> sceneReady;   // loaded and revealed
        std::function<bool(int buildIndex)> switchScene;  // asks for a scene switch by build index
        std::function<bool(const std::string& file)> switchSceneFile;  // a scene file of the pack
        std::function<int()> activeScene;
        std::function<bool(const std::string& relativePath)> fileExists;
        std::function<void(int w, int h)> setScreen;
        std::function<void()> quit;
        std::function<void(bool paused)> pause;   // the application pause event
        std::function<void(bool focused)> focus;  // the application focus event
    };

    ScriptRunner(Hooks hooks, std::string captureDir);
    ~ScriptRunner();
    // Parses the whole script first so a malformed line fails before anything runs.
    bool load(const std::string& path);
    bool loadText(const std::string& text, const std::string& name = "script");
    // Called once per frame after the frame ran.
    State step();
    State state() const { return state_; }
    const std::string& failure() const { return failure_; }

  private:
    bool startLine(const nlohmann::json& line);
    void fail(const std::string& why);

    Hooks hooks_;
    std::string captureDir_;
    std::string name_;
    std::vector<nlohmann::json> lines_;
    size_t next_ = 0;
    State state_ = State::Running;
    std::string failure_;
    // The line in progress waits until this returns true (or fails when it times out).
    std::function<bool()> waitFor_;
    double waitDeadline_ = 0;
    std::string waitWhat_;
    size_t openedMark_ = 0;  // opened links before this index were matched already
    // Every log line since the script started, for {"expect": {"log": ...}}.
    std::unique_ptr<engine::log::Capture> log_;
};
