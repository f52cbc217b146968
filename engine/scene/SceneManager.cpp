/*
 * Turns a project settings file into engine-wide settings, and scene files into live objects in
 * the World. The load calls only queue a request and hand back a handle; a system registered with
 * the World on the first request later takes one request at a time and carries it out. The handle
 * and the queued request share one state object, through which name, progress, result and
 * completion callback reach the caller. Settings should be read before a scene is requested by
 * index or name, since both are looked up in the build list they fill.
 */
#include "engine/scene/SceneManager.hpp"

#include <filesystem>

#include "engine/core/CheckedCast.hpp"
#include "engine/core/JsonField.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/ProjectSettings.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/FileSystem.hpp"
#include "engine/scene/Json.hpp"
#include "engine/scene/SceneBuilder.hpp"
#include "engine/scene/TemplateLibrary.hpp"

namespace engine {

namespace fs = std::filesystem;

namespace {
// The comma expression yields true whatever the registration returns, so initialising this
// otherwise unread constant is what registers the callback.
[[maybe_unused]] const bool kResetRegistered = (registerStaticReset([] {
                                                    SceneManager::get().reset();
                                                    TemplateLibrary::get().clear();
                                                }),
                                                true);

// "Scenes/Start.json" gives "Start"; only the last extension is removed, so "a.b.json" gives
// "a.b".
std::string stemOf(const std::string& path) { return fs::path(path).stem().string(); }

// A collision matrix: 32 row masks, or {"disable": [[a, b], ...]} with names, indices or "*".
void readMatrix(const nlohmann::json& j, ProjectSettings& ps, bool is2D, const std::string& file) {
    // One setter for both matrices, so the parsing below is written once for 2D and 3D.
    auto set = [&](int a, int b, bool on) {
        is2D ? ps.setCollision2D(a, b, on) : ps.setCollision3D(a, b, on);
    };
    // Row i holds one bit per layer b: a mask of 5 in row 3 passes "on" for layers 0 and 2 and
    // "off" for the other 30. Rows past 32 are ignored, and a shorter array makes no calls for the
    // rows it lacks.
    if (j.is_array()) {
        for (size_t i = 0; i < j.size() && i < 32; ++i) {
            int64_t bits = 0xffffffff;
            if (!j[i].is_number() || !checkedToInt(j[i].get<double>(), bits, bits)) {
                log::error(format("{0}: /collision{1}/{2}: expected a row bit mask, found {3}", file,
                                  is2D ? "2D" : "3D", i, j[i].dump()));
                // An unreadable row falls back to all bits set, so that layer is passed "on"
                // against all 32 layers.
                bits = 0xffffffff;
            }
            uint32_t row = static_cast<uint32_t>(bits);
            for (int b = 0; b < 32; ++b) set(static_cast<int>(i), b, (row >> b) & 1u);
        }
        return;
    }
    if (!j.is_object()) return;
    // Expands one side of a pair to layer indices. An unknown name or another JSON type gives an
    // empty list, so the pair then changes nothing; integers pass unchecked here and are held to
    // 0-31 in the loop below.
    auto layersOf = [&](const nlohmann::json& v) {
        std::vector<int> out;
        if (v.is_string() && v.get<std::string>() == "*") {
            for (int i = 0; i < 32; ++i) out.push_back(i);
        } else if (v.is_number_integer()) {
            out.push_back(v.get<int>());
        } else if (v.is_string()) {
            int l = ps.layerIndex(v.get<std::string>());
            if (l < 0)
                log::error(file + ": unknown layer \"" + v.get<std::string>() + "\" in a collision matrix");
            else
                out.push_back(l);
        }
        return out;
    };
    // "disable" is applied before "enable", whatever their order in the file, so a pair listed in
    // both ends up enabled. Disabling ["*", "*"] and enabling [8, 9] therefore leaves "on" as the
    // last call for that pair alone.
    for (const char* key : {"disable", "enable"}) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_array()) continue;
        for (auto& pair : *it) {
            if (!pair.is_array() || pair.size() != 2) continue;
            for (int a : layersOf(pair[0]))
                for (int b : layersOf(pair[1]))
                    if (a >= 0 && a < 32 && b >= 0 && b < 32) set(a, b, std::string(key) == "enable");
        }
    }
}
}  // namespace

// Returns a reference, so the text for an empty handle has to be a static rather than a temporary.
const std::string& SceneLoadHandle::error() const {
    static const std::string none = "no load";
    return s_ ? s_->error : none;
}

SceneManager& SceneManager::get() {
    static SceneManager m;
    return m;
}

// Requests already queued hold a full path built from the earlier root; only paths resolved after
// this call use the new one.
void SceneManager::setContentRoot(std::string path) { contentRoot_ = std::move(path); }

std::string SceneManager::fullPath(const std::string& relative) const {
    fs::path p(relative);
    if (p.is_absolute()) return relative;
    return (fs::path(contentRoot_) / p).string();
}

// Returns false only when the file cannot be read or parsed or is not an object, and
// ProjectSettings is untouched in those cases. A bad single field is logged and the rest is still
// applied, with true returned. A file passed in is opened as given, not joined to the content
// root.
bool SceneManager::loadProjectSettings(const std::string& file) {
    std::string path = file.empty() ? fullPath("project.json") : file;
    std::string text;
    if (!readTextFile(path, text)) return false;
    nlohmann::json j;
    JsonError err;
    if (!parseJson(text, j, err, path)) {
        log::error("Cannot parse project settings " + err.message);
        return false;
    }
    if (!j.is_object()) {
        log::error(path + ": project settings must be a JSON object");
        return false;
    }
    ProjectSettings& ps = ProjectSettings::get();
    JsonSite site{path, ""};
    // A listed key replaces the whole list. Entries that are not strings are logged and left out,
    // so later entries move down by one.
    auto strings = [&](const char* key, std::vector<std::string>& out) {
        if (const auto* list = jsonArrayField(j, key, site)) {
            out.clear();
            for (size_t i = 0; i < list->size(); ++i) {
                if ((*list)[i].is_string())
                    out.push_back((*list)[i].get<std::string>());
                else
                    logJsonField(site.at(key), std::to_string(i), "a string", (*list)[i]);
            }
        }
    };
    strings("tags", ps.tags);
    // Guarantees that "Untagged" exists. It goes to the front only when missing; a file that lists
    // it elsewhere keeps its own order.
    if (std::find(ps.tags.begin(), ps.tags.end(), "Untagged") == ps.tags.end())
        ps.tags.insert(ps.tags.begin(), "Untagged");
    strings("sortingLayers", ps.sortingLayers);
    // An entry rejected by the content check below is blanked, not erased, so the scenes after it
    // keep their build index. scenePath() then returns an empty string for it, which
    // loadSceneAsync() reports as a failed load.
    strings("buildList", ps.buildList);
    // Scene files stay inside the content folder.
    for (auto& entry : ps.buildList)
        if (!FileSystem::resolveContent(contentRoot_, entry, path + ": /buildList")) entry.clear();
    // Layers are read before the collision matrices, whose layer names are looked up in these
    // settings.
    if (auto it = j.find("layers"); it != j.end()) {
        if (it->is_array()) {
            // The array form sets all 32 names, clearing those that are missing or not strings;
            // the object form below changes only the indices it mentions.
            for (size_t i = 0; i < 32; ++i)
                ps.layers[i] =
                    i < it->size() && (*it)[i].is_string() ? (*it)[i].get<std::string>() : std::string();
        } else if (it->is_object()) {
            for (auto l = it->begin(); l != it->end(); ++l) {
                // Stays -1 when the key does not start with a number, as in "Water", so the range
                // test also catches failed parsing.
                int idx = -1;
                std::from_chars(l.key().data(), l.key().data() + l.key().size(), idx);
                if (idx >= 0 && idx < 32 && l.value().is_string())
                    ps.layers[static_cast<size_t>(idx)] = l.value().get<std::string>();
                else
                    log::error(path + ": /layers/" + l.key() + ": expected a layer index 0-31 with a name");
            }
        } else {
            logJsonField(site, "layers", "an array or an object", *it);
        }
    }
    if (auto it = j.find("collision2D"); it != j.end()) readMatrix(*it, ps, true, path);
    if (auto it = j.find("collision3D"); it != j.end()) readMatrix(*it, ps, false, path);
    ReadContext ctx;
    ctx.file = path;
    ctx.objectPath = "project settings";
    if (auto it = j.find("gravity2D"); it != j.end() && !FieldCodec<Vec2>::read(ps.gravity2D, *it, ctx))
        logJsonField(site, "gravity2D", "[x, y]", *it);
    if (auto it = j.find("gravity3D"); it != j.end() && !FieldCodec<Vec3>::read(ps.gravity3D, *it, ctx))
        logJsonField(site, "gravity3D", "[x, y, z]", *it);
    // Numbers out of their range are logged with the key and replaced by the default.
    auto number = [&](const char* key, float& out, float lo, float hi, float fallback) {
        float v = out;
        if (readJsonField(j, key, v, site) == JsonFieldRead::WrongType) {
            // A wrong type and a value out of range both end at the fallback: a fixedDeltaTime of
            // 2 is above 1 and becomes 0.02. The range test is written as a negation so that NaN,
            // which fails every comparison, is rejected too.
            out = fallback;
        } else if (!(v >= lo && v <= hi)) {
            log::error(format("{0}: /{1}: {2} is outside {3} to {4}; the default {5} is used", path, key, v,
                              lo, hi, fallback));
            out = fallback;
        } else {
            out = v;
        }
    };
    number("fixedDeltaTime", ps.fixedDeltaTime, 0.0001f, 1.f, 0.02f);
    // The clock holds its own copy of the step, so it is set here, after the value has been
    // checked.
    World::get().clock().fixedDeltaTime = ps.fixedDeltaTime;
    number("dragThreshold", ps.dragThreshold, 0.f, 10000.f, 10.f);
    // Read as a signed 64-bit number so that -1 fails the range test instead of turning into a
    // huge size_t. A value of the wrong type leaves the current limit in place.
    int64_t maxObjects = static_cast<int64_t>(ps.maxSceneObjects);
    if (readJsonField(j, "maxSceneObjects", maxObjects, site) == JsonFieldRead::Ok) {
        if (maxObjects >= 1 && maxObjects <= 10'000'000) {
            ps.maxSceneObjects = static_cast<size_t>(maxObjects);
        } else {
            log::error(format("{0}: /maxSceneObjects: {1} is outside 1 to 10000000; the default is used",
                              path, maxObjects));
            ps.maxSceneObjects = ProjectSettings::kDefaultMaxSceneObjects;
        }
    }
    // Merged key by key: settings already present and not named in the file stay as they are.
    if (const auto* settings = jsonObjectField(j, "settings", site))
        for (auto e = settings->begin(); e != settings->end(); ++e) {
            if (e.value().is_string())
                ps.settings[e.key()] = e.value().get<std::string>();
            else
                log::warning(path + ": setting \"" + e.key() + "\" is not a string; ignored");
        }
    return true;
}

int SceneManager::sceneCount() const { return static_cast<int>(ProjectSettings::get().buildList.size()); }

std::string SceneManager::scenePath(int buildIndex) const {
    const auto& list = ProjectSettings::get().buildList;
    if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size())) return {};
    return list[static_cast<size_t>(buildIndex)];
}

std::string SceneManager::sceneName(int buildIndex) const {
    std::string p = scenePath(buildIndex);
    return p.empty() ? std::string() : stemOf(p);
}

// Scans in build order and tests name and path at each index, so the lowest match wins. With
// "A/Start.json" before "B/Start.json", "Start" finds the first; the second needs its full path.
int SceneManager::buildIndexOf(std::string_view nameOrPath) const {
    for (int i = 0; i < sceneCount(); ++i)
        if (sceneName(i) == nameOrPath || scenePath(i) == nameOrPath) return i;
    return -1;
}

// An unknown index is not reported here. The failure text travels with the request, so the caller
// gets a pending handle and can subscribe to completed() before the failure is raised.
SceneLoadHandle SceneManager::loadSceneAsync(int buildIndex) {
    Request r;
    r.state = std::make_shared<SceneLoadHandle::State>();
    r.state->buildIndex = buildIndex;
    std::string path = scenePath(buildIndex);
    if (path.empty()) {
        r.failure = format("Scene load failed: no scene with build index {0} (the build list has {1})",
                           buildIndex, sceneCount());
    } else {
        r.file = fullPath(path);
        r.state->name = stemOf(path);
    }
    return enqueue(std::move(r));
}

SceneLoadHandle SceneManager::loadSceneAsync(std::string_view name) {
    int index = buildIndexOf(name);
    if (index >= 0) return loadSceneAsync(index);
    Request r;
    r.state = std::make_shared<SceneLoadHandle::State>();
    r.state->name = std::string(name);
    r.failure = "Scene load failed: no scene named \"" + std::string(name) + "\" in the build list";
    return enqueue(std::move(r));
}

// The file need not be in the build list. The path is compared with the list as given, and without
// a match the build index is -1.
SceneLoadHandle SceneManager::loadSceneFileAsync(std::string path) {
    Request r;
    r.state = std::make_shared<SceneLoadHandle::State>();
    r.file = fullPath(path);
    r.state->name = stemOf(path);
    r.state->buildIndex = buildIndexOf(path);
    return enqueue(std::move(r));
}

SceneLoadHandle SceneManager::enqueue(Request r) {
    ensureSystem();
    // The handle takes its share of the state before the request is moved into the queue, which
    // empties r.state.
    SceneLoadHandle h(r.state);
    queue_.push_back(std::move(r));
    return h;
}

void SceneManager::ensureSystem() {
    if (systemAdded_) return;
    systemAdded_ = true;
    World::get().addSystem(Phase::Async, SystemOrder::SceneActivation, "scene activation",
                           [] { SceneManager::get().processQueue(); });
}

// Dropped requests do not go through finish(), so their handles keep the Pending status and
// completed() is not raised.
void SceneManager::reset() { queue_.clear(); }

void SceneManager::processQueue() {
    // One load per frame: a queued load applies after the previous one has had its first frame.
    if (queue_.empty()) return;
    // Taken off the queue before activation, because hooks and completion handlers run inside
    // activate() and may queue another load or call reset(). A load queued there waits for a later
    // call.
    Request r = std::move(queue_.front());
    queue_.pop_front();
    activate(r);
}

// The single exit of a processed request. Status, error and progress are set before the event is
// raised, so handlers see the final result; progress reaches 1 on failure as well.
void SceneManager::finish(Request& r, SceneLoadStatus status, std::string error) {
    r.state->status = status;
    r.state->error = std::move(error);
    r.state->progress = 1.f;
    if (status == SceneLoadStatus::Failed) log::error(r.state->error);
    r.state->completed.raise(SceneLoadHandle(r.state));
}

// Works in two halves: first read, parse and check, where each failure returns with the loaded
// scenes untouched, then replace the scenes and build the objects. A new check that can reject a
// file belongs in the first half.
void SceneManager::activate(Request& r) {
    if (!r.failure.empty()) return finish(r, SceneLoadStatus::Failed, r.failure);
    std::string text;
    {
        // The error_code overload makes a missing path give false instead of throwing; a directory
        // is turned away here too.
        std::error_code ec;
        if (!fs::is_regular_file(r.file, ec))
            return finish(r, SceneLoadStatus::Failed, "Scene load failed: cannot read " + r.file);
    }
    if (!readTextFile(r.file, text))
        return finish(r, SceneLoadStatus::Failed, "Scene load failed: cannot read " + r.file);
    // The whole activation is one call, so code that polls once per frame sees 0 and then 1. The
    // steps between show only to code run from within it, such as hooks.
    r.state->progress = 0.3f;
    nlohmann::json j;
    JsonError err;
    if (!parseJson(text, j, err, r.file))
        return finish(r, SceneLoadStatus::Failed, "Scene load failed: " + err.message);
    // The order of the tests matters: indexing a non-const json object with a missing key would
    // insert a null, and indexing an array by name would throw.
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
        return finish(r, SceneLoadStatus::Failed,
                      "Scene load failed: " + r.file + " has no \"objects\" array");
    // The starting value 1 stands for files without a "format" key. Lower numbers pass; 2 is
    // refused while kFormat is 1.
    int fileFormat = 1;
    if (readJsonField(j, "format", fileFormat, {r.file, ""}) == JsonFieldRead::WrongType)
        return finish(r, SceneLoadStatus::Failed,
                      "Scene load failed: " + r.file + ": /format is not an integer");
    if (fileFormat > kFormat)
        return finish(r, SceneLoadStatus::Failed,
                      format("Scene load failed: {0} has format {1}; this build reads up to {2}", r.file,
                             fileFormat, kFormat));
    // Checked before anything changes, so a scene that cannot be built leaves the current one.
    if (std::string why;
        !SceneBuilder::check(j["objects"], r.file, why, ProjectSettings::get().maxSceneObjects))
        return finish(r, SceneLoadStatus::Failed, "Scene load failed: " + why);
    r.state->progress = 0.5f;

    World& w = World::get();
    w.activeScene();  // so that unloading leaves the new scene active without an event
    // A listed scene carries its path from the build list, any other the file path it was opened
    // with.
    std::string relPath = r.state->buildIndex >= 0 ? scenePath(r.state->buildIndex) : r.file;
    Scene* scene = w.createScene(r.state->name, relPath, r.state->buildIndex);
    // The old scenes go first, with their hooks; "scene unloaded" is raised for each.
    for (Scene* s : w.loadedScenes())
        if (!s->isSurvivors() && s != scene) w.unloadScene(s);
    if (w.activeScene() != scene) w.setActiveScene(scene);

    // Built under an inactive staging object: no hook runs until every reference is resolved.
    Object* staging = Object::create("[loading " + r.state->name + "]");
    staging->setActive(false);
    // The same builder must serve building, resolving and survivors(), since it gathers the
    // references and marked roots while it builds.
    SceneBuilder builder(r.file);
    std::vector<Object*> roots;
    try {
        roots = builder.buildObjects(j["objects"], &staging->transform());
        builder.resolve();
    } catch (const std::exception& e) {
        // Last resort: a component reader that throws fails the load instead of leaving it pending.
        destroyImmediate(staging);
        return finish(r, SceneLoadStatus::Failed, "Scene load failed: " + r.file + ": " + e.what());
    }
    r.state->progress = 0.9f;
    // Each root's own active flag is saved and then switched off, because leaving the inactive
    // staging parent would otherwise wake an active root while its siblings are still waiting.
    // With roots A active and B inactive this holds {true, false}, and the loop below turns on
    // only A. That loop also skips a root that the hooks of an earlier one have destroyed.
    std::vector<bool> active;
    active.reserve(roots.size());
    for (Object* o : roots) {
        active.push_back(o->activeSelf());
        o->setActive(false);
        o->transform().setParent(nullptr, false);
    }
    for (Object* o : builder.survivors()) o->markSurvive();
    // Only after all roots have been moved out, since destroying the staging object takes whatever
    // is still below it along.
    destroyImmediate(staging);
    // Created and enabled hooks, object by object in file order.
    for (size_t i = 0; i < roots.size(); ++i)
        if (active[i] && !roots[i]->isMarkedDestroyed()) roots[i]->setActive(true);
    // Set only on success, so a failed handle returns a null scene. Listeners then follow in a
    // fixed order, after the hooks of the new objects: sceneLoaded, activeSceneChanged, and last
    // the handle's own completed event. The previous scene is passed as null because it has
    // already been unloaded.
    r.state->scene = scene;
    w.sceneLoaded.raise(scene, LoadSceneMode::Single);
    w.activeSceneChanged.raise(nullptr, scene);
    finish(r, SceneLoadStatus::Succeeded, {});
}

}  // namespace engine
