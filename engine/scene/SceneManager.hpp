#pragma once
// Scenes by build index: the project settings file, the build list, and asynchronous single-mode
// loads that complete in the asynchronous-completion phase of the frame (never inside the call).
//
// Scene file: {"format": 1, "objects": [ ...object schema (SceneBuilder.hpp)... ]}
// Project file (content/project.json):
//   {"tags": [...], "layers": [32 names] or {"8": "Stickers", ...}, "sortingLayers": [...],
//    "collision2D"/"collision3D": [32 row bit masks] or {"disable": [["A", "B"], ["C", "*"]]},
//    "gravity2D": [x, y], "gravity3D": [x, y, z], "fixedDeltaTime": s, "dragThreshold": px,
//    "buildList": ["Scenes/Start.json", ...]}   (paths relative to the content folder)
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Delegate.hpp"
#include "engine/core/Scene.hpp"

namespace engine {

class SceneBuilder;

enum class SceneLoadStatus { Pending, Succeeded, Failed };

// The handle of one asynchronous scene load; copyable, and co_await-able by routines.
class SceneLoadHandle {
  public:
    struct State {
        int buildIndex = -1;
        std::string name;
        float progress = 0;
        SceneLoadStatus status = SceneLoadStatus::Pending;
        std::string error;
        Scene* scene = nullptr;
        Delegate<const SceneLoadHandle&> completed;
    };
    SceneLoadHandle() = default;
    explicit SceneLoadHandle(std::shared_ptr<State> s) : s_(std::move(s)) {}

    bool valid() const { return s_ != nullptr; }
    bool isDone() const { return !s_ || s_->status != SceneLoadStatus::Pending; }
    float progress() const { return s_ ? s_->progress : 1.f; }
    SceneLoadStatus status() const { return s_ ? s_->status : SceneLoadStatus::Failed; }
    bool succeeded() const { return status() == SceneLoadStatus::Succeeded; }
    bool failed() const { return status() == SceneLoadStatus::Failed; }
    const std::string& error() const;
    int buildIndex() const { return s_ ? s_->buildIndex : -1; }
    // The loaded scene once succeeded.
    Scene* scene() const { return s_ ? s_->scene : nullptr; }
    // Raised in the completion phase, with success or failure.
    Delegate<const SceneLoadHandle&>& completed() { return s_->completed; }

  private:
    std::shared_ptr<State> s_;
};

class SceneManager {
  public:
    static constexpr int kFormat = 1;
    static SceneManager& get();

    // The content folder that scene paths, templates and the project file are relative to.
    void setContentRoot(std::string path);
    const std::string& contentRoot() const { return contentRoot_; }
    // Reads <content>/project.json (or the given file) into ProjectSettings; false with a log line.
    bool loadProjectSettings(const std::string& file = {});

    // --- Build list (from the project settings) ---
    int sceneCount() const;
    // Relative path as listed; empty for an unknown index.
    std::string scenePath(int buildIndex) const;
    // File name without folder or extension.
    std::string sceneName(int buildIndex) const;
    // -1 when no listed scene has that name (or path).
    int buildIndexOf(std::string_view nameOrPath) const;

    // --- Loading (single mode) ---
    SceneLoadHandle loadSceneAsync(int buildIndex);
    SceneLoadHandle loadSceneAsync(std::string_view name);
    // Loads a scene file by path outside the build list (the driver's "--scene FILE").
    SceneLoadHandle loadSceneFileAsync(std::string path);
    bool loadPending() const { return !queue_.empty(); }

    // Drops queued loads (tests reset between cases).
    void reset();

  private:
    struct Request {
        std::shared_ptr<SceneLoadHandle::State> state;
        std::string file;     // absolute or content-relative file
        std::string failure;  // set when the request is known to fail
    };
    SceneManager() = default;
    SceneLoadHandle enqueue(Request r);
    void ensureSystem();
    void processQueue();
    void activate(Request& r);
    static void finish(Request& r, SceneLoadStatus status, std::string error);
    std::string fullPath(const std::string& relative) const;

    std::string contentRoot_ = "content";
    std::deque<Request> queue_;
    bool systemAdded_ = false;
};

}  // namespace engine
