/*
 * Builds live objects from parsed scene JSON: an entry becomes an object with its transform,
 * components and children, or an instance of a template or model whose values are then overridden.
 * Object references met while reading fields are queued in the current scope and assigned later,
 * when their targets exist. There is one scope for the file and one for each template instance; a
 * template's scope resolves at the end of its own build, the file's scope when resolve() is
 * called, which has to follow the building. A separate check walks the JSON and its templates
 * without creating objects.
 */
#include "engine/scene/SceneBuilder.hpp"

#include <algorithm>
#include <charconv>
#include <set>
#include <utility>

#include "engine/assets/Catalog.hpp"
#include "engine/core/JsonField.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/ProjectSettings.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/render/Model.hpp"
#include "engine/scene/ObjectPaths.hpp"
#include "engine/scene/TemplateLibrary.hpp"

namespace engine {

namespace {

// Holds "Type.field" keys and is shared by all builders, so an unknown field is reported once
// until resetWarnings() rather than once for each object that has it.
std::set<std::string>& warnedFields() {
    static std::set<std::string> s;
    return s;
}
bool& warnedNoRectType() {
    static bool warned = false;
    return warned;
}

// The comma expression exists to run the registration during static initialisation and still yield
// a value for the constant.
[[maybe_unused]] const bool kResetRegistered =
    (registerStaticReset([] { SceneBuilder::resetWarnings(); }), true);

bool isObjectPseudoType(std::string_view t) { return t == "Object" || t == "GameObject"; }

// Splits "name#k" into the name and k (0 when there is no suffix).
std::pair<std::string_view, int> splitSegment(std::string_view seg) {
    // Searching from the end lets the name hold a '#' itself: "a#b#2" gives "a#b" and 2. The
    // number must run to the end of the segment, so "wall#2b", "wall#" and a number too large for
    // int are all taken as whole names with index 0.
    auto hash = seg.rfind('#');
    if (hash == std::string_view::npos || hash + 1 == seg.size()) return {seg, 0};
    int k = 0;
    auto [p, ec] = std::from_chars(seg.data() + hash + 1, seg.data() + seg.size(), k);
    if (ec != std::errc() || p != seg.data() + seg.size()) return {seg, 0};
    return {seg.substr(0, hash), k};
}

// Finds the k-th live item of a name, counting from 0: "Lamp#1" is the second Lamp. Objects marked
// destroyed are skipped without being counted, so indexes match those pathBelow() writes. nameOf
// turns an item, an Object or a Transform, into its Object.
template <class Range, class NameOf>
Object* pick(const Range& items, std::string_view seg, NameOf nameOf) {
    auto [name, k] = splitSegment(seg);
    int seen = 0;
    for (auto* item : items) {
        Object* o = nameOf(item);
        if (o->isMarkedDestroyed() || o->name() != name) continue;
        if (seen++ == k) return o;
    }
    // A name that itself ends in "#k".
    if (name.size() != seg.size()) {
        for (auto* item : items) {
            Object* o = nameOf(item);
            if (!o->isMarkedDestroyed() && o->name() == seg) return o;
        }
    }
    return nullptr;
}

// Walks down one segment at a time and gives null at the first one that matches no child. Empty
// and "." segments stay where they are, so "a//b" and "a/./b" equal "a/b", and an empty path
// returns o itself. There is no step upwards: ".." is looked up as a name.
Object* descend(Object* o, std::string_view rest) {
    size_t start = 0;
    while (o && start < rest.size()) {
        size_t slash = rest.find('/', start);
        std::string_view seg =
            rest.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        start = slash == std::string_view::npos ? rest.size() : slash + 1;
        if (seg.empty() || seg == ".") continue;
        o = pick(o->transform().children(), seg, [](Transform* t) { return &t->object(); });
    }
    return o;
}

// Writes references to objects outside what is being written as handles (kept as they are).
struct HandleWriteContext : WriteContext {
    std::string pathOf(const Object* o) override { return o ? handlePath(o) : std::string(); }
};

}  // namespace

// The space in which a set of references is resolved: paths start at one of roots, so a template's
// inner references cannot pick up objects of the file that instances it by name.
struct SceneBuilder::Scope {
    std::string file;
    std::vector<Object*> roots;
    // objectPath and field are copied when the reference is read, because the context has moved on
    // to other objects by the time an unresolved one is reported.
    struct Pending {
        std::string objectPath;
        std::string field;
        std::string path;
        std::function<void(Object*)> assign;
    };
    std::vector<Pending> pending;
};

// The context passed to the field readers. It reaches back into the builder, so what it does
// depends on the builder's current scope and kept assets at the moment of the call.
struct SceneBuilder::Context : ReadContext {
    SceneBuilder* builder = nullptr;
    // The reference joins whichever scope is current, which is why buildInstance() must switch
    // scope_ before building a template and back before applying the instance's own values.
    void deferObject(std::string path, std::function<void(Object*)> assign) override {
        builder->scope_->pending.push_back({objectPath, field, std::move(path), std::move(assign)});
    }
    // Answers from the assets given to keepAssets(), looked up by the reference text, and returns
    // null for one that was not kept.
    std::shared_ptr<void> loadAsset(const std::string& reference, std::type_index) override {
        auto it = builder->keptAssets_.find(reference);
        return it == builder->keptAssets_.end() ? nullptr : it->second;
    }
};

// The file's scope is created first and stays at the front of scopes_, where resolve() expects it.
// Scopes are held by pointer, so scope_ stays valid when the vector grows for template instances.
SceneBuilder::SceneBuilder(std::string file) : file_(std::move(file)), ctx_(std::make_unique<Context>()) {
    ctx_->builder = this;
    ctx_->file = file_;
    scopes_.push_back(std::make_unique<Scope>());
    scopes_.back()->file = file_;
    scope_ = scopes_.back().get();
}

// Defined here because Scope and Context are complete types at this point, which unique_ptr needs
// in order to delete them.
SceneBuilder::~SceneBuilder() = default;

void SceneBuilder::resetWarnings() {
    warnedFields().clear();
    warnedNoRectType() = false;
}

void SceneBuilder::keepAssets(std::unordered_map<std::string, std::shared_ptr<void>> assets) {
    keptAssets_ = std::move(assets);
}

// Takes a handle path or a name path. For "Room/Lamp#1/Bulb", "Room" is picked among the roots and
// the rest is followed through the children. A path without a slash is just a root.
Object* SceneBuilder::findPath(const std::vector<Object*>& roots, std::string_view path) {
    if (Object* h = objectFromHandlePath(path)) return h;
    // A handle whose object is gone ends the search here; its text must not be tried as a name.
    if (isHandlePath(path)) return nullptr;
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    Object* root = pick(roots, first, [](Object* o) { return o; });
    if (!root || slash == std::string_view::npos) return root;
    return descend(root, path.substr(slash + 1));
}

// The path starts with a child of root, not with root's own name, and an empty path gives root.
Object* SceneBuilder::findRelative(Object* root, std::string_view path) { return descend(root, path); }

// Climbs from o to root, putting segments in front, and includes root's own name. The suffix
// counts live siblings of the same name that come earlier: the third Lamp in Room gives
// "Room/Lamp#2", the first plain "Room/Lamp". Root itself gets no suffix. The result is empty when
// o is not root or below it.
std::string SceneBuilder::pathBelow(const Object* root, const Object* o) {
    std::string path;
    for (const Object* x = o; x; x = x->parentObject()) {
        std::string seg = x->name();
        if (x != root) {
            if (Object* p = x->parentObject()) {
                int k = 0;
                for (Transform* t : p->transform().children()) {
                    if (&t->object() == x) break;
                    if (!t->object().isMarkedDestroyed() && t->object().name() == x->name()) ++k;
                }
                if (k) seg += "#" + std::to_string(k);
            }
        }
        path = path.empty() ? seg : seg + "/" + path;
        if (x == root) return path;
    }
    return {};
}

namespace {
// State of one check. templates is the stack of template sources being expanded at the moment, not
// a list of those seen, so a template used twice side by side is walked both times.
struct Checker {
    std::string& error;
    size_t maxObjects;
    size_t count = 0;
    std::vector<std::string> templates;

    // Logs the fault, leaves the message for the caller and returns false, so that a caller can
    // return the call directly.
    bool fail(const JsonSite& site, std::string_view key, std::string_view expected,
              const nlohmann::json& v) {
        logJsonField(site, key, expected, v);
        error = format("{0}: {1}/{2}: expected {3}, found {4}", site.file, site.path, key, expected,
                       jsonTypeName(v));
        return false;
    }
    // A wrongly typed field that decides what is built (the name paths resolve by, whether the object
    // survives) makes the file unbuildable; others are logged and left to their defaults.
    bool typed(const nlohmann::json& j, const JsonSite& site, const char* key,
               bool (nlohmann::json::*is)() const noexcept, const char* expected, bool fatal) {
        // A field that is absent or null passes. The result is false just for a fatal mismatch, so
        // calls with fatal set to false can ignore it.
        auto it = j.find(key);
        if (it == j.end() || it->is_null() || ((*it).*is)()) return true;
        if (fatal) return fail(site, key, expected, *it);
        logJsonField(site, key, expected, *it);
        return true;
    }
    // Counts the entry, then checks its fields, its template and its children depth first. The
    // first false travels back through the recursion and ends the whole check.
    bool object(const nlohmann::json& j, const JsonSite& site) {
        // Entries that are not objects are skipped by the builder with a log line.
        if (!j.is_object()) return true;
        // Counting comes before the descent, so a huge file is given up as soon as the limit is
        // passed: with maxObjects 1000 the 1000th object is accepted and the 1001st fails.
        if (++count > maxObjects) {
            error =
                format("{0}: more than {1} objects (the setting \"maxSceneObjects\")", site.file, maxObjects);
            log::error(error);
            return false;
        }
        using J = nlohmann::json;
        if (!typed(j, site, "name", &J::is_string, "a string", true) ||
            !typed(j, site, "survive", &J::is_boolean, "a boolean", true) ||
            !typed(j, site, "tag", &J::is_string, "a string", false) ||
            !typed(j, site, "active", &J::is_boolean, "a boolean", false) ||
            !typed(j, site, "children", &J::is_array, "an array", false))
            return false;
        if (auto it = j.find("components"); it != j.end() && it->is_array())
            for (size_t i = 0; i < it->size(); ++i)
                if ((*it)[i].is_object())
                    typed((*it)[i], site.at("components").at(i), "enabled", &J::is_boolean, "a boolean",
                          false);
        if (auto it = j.find("template"); it != j.end()) {
            if (!it->is_string()) return true;  // left out by the builder with a log line
            // Models are built from their node tree, not checked as object templates.
            if (const CatalogLocation* loc = Catalog::get().find(it->get<std::string>());
                loc && loc->type == "model")
                return true;
            auto t = TemplateLibrary::get().find(it->get<std::string>());
            // A missing template leaves the instance out (logged by the builder), a cycle too.
            if (t && std::find(templates.begin(), templates.end(), t->source) == templates.end()) {
                // The cap is per file: a template's objects are counted against its own file.
                templates.push_back(t->source);
                // The instance entry has already been counted once for the outer file. If that
                // made 5, a template of 300 objects counts from 0 to 300 on its own and the outer
                // file carries on from 5.
                size_t outer = count;
                count = 0;
                bool ok = object(t->root, JsonSite{t->source, "/objects/0"});
                count = outer;
                templates.pop_back();
                if (!ok) return false;
            }
        }
        if (auto it = j.find("children"); it != j.end() && it->is_array())
            for (size_t i = 0; i < it->size(); ++i)
                if (!object((*it)[i], site.at("children").at(i))) return false;
        return true;
    }
};
}  // namespace

// Accepts a single object or an array of them, as buildObjects() does. A false result comes with
// error set.
bool SceneBuilder::check(const nlohmann::json& objects, const std::string& file, std::string& error,
                         size_t maxObjects) {
    Checker c{error, maxObjects};
    JsonSite site{file, "/objects"};
    if (objects.is_object()) return c.object(objects, site);
    if (!objects.is_array()) return c.fail({file, ""}, "objects", "an array", objects);
    // rfind with position 0 can match just at the start, so the test below asks whether the
    // message already begins with this file's name.
    for (size_t i = 0; i < objects.size(); ++i)
        if (!c.object(objects[i], site.at(i))) {
            // A fault inside an instanced template names the file that instances it too.
            if (error.rfind(file, 0) != 0) error = file + ": in template " + error;
            return false;
        }
    return true;
}

// Entries that cannot be built are left out, so the result can be shorter than the array and its
// positions need not match the JSON. References between the objects stay queued until resolve().
std::vector<Object*> SceneBuilder::buildObjects(const nlohmann::json& objects, Transform* parent) {
    std::vector<Object*> built;
    if (objects.is_object()) {
        if (Object* o = buildObject(objects, parent)) built.push_back(o);
        return built;
    }
    if (!objects.is_array()) {
        log::error(file_ + ": \"objects\" is not an array");
        return built;
    }
    built.reserve(objects.size());
    for (auto& j : objects)
        if (Object* o = buildObject(j, parent)) built.push_back(o);
    return built;
}

// Adds the new object to the current scope's roots even when it has a parent, so a path's first
// segment can name it. Children are built through build() directly and can be reached just by way
// of their root.
Object* SceneBuilder::buildObject(const nlohmann::json& object, Transform* parent) {
    std::string name;
    if (object.is_object() && object.contains("name") && object["name"].is_string())
        name = object["name"].get<std::string>();
    Object* o = build(object, parent, name);
    if (o) scope_->roots.push_back(o);
    return o;
}

// The front scope belongs to the file; template scopes have been resolved by buildInstance()
// already.
void SceneBuilder::resolve() { resolveScope(*scopes_.front()); }

// The list is moved out first, so an assign that queues another reference does not disturb the
// loop, and a second call handles just what was queued since. The context is pointed back at the
// place of each reference for its messages.
void SceneBuilder::resolveScope(Scope& s) {
    auto pending = std::move(s.pending);
    s.pending.clear();
    for (auto& p : pending) {
        ctx_->file = s.file;
        ctx_->objectPath = p.objectPath;
        ctx_->field = p.field;
        Object* target = findPath(s.roots, p.path);
        // A failed lookup is logged, but assign still runs, with null.
        if (!target) ctx_->error("unresolved reference \"" + p.path + "\"");
        p.assign(target);
    }
    ctx_->file = scope_ ? scope_->file : file_;
    ctx_->field.clear();
}

// path serves messages alone and takes no part in finding objects. An entry with a "template" key
// of whatever type goes to buildInstance(), which ignores the fields that are read below but not
// there.
Object* SceneBuilder::build(const nlohmann::json& j, Transform* parent, const std::string& path) {
    if (!j.is_object()) {
        log::error(file_ + ": " + path + ": an object entry is not a JSON object");
        return nullptr;
    }
    if (j.contains("template")) return buildInstance(j, parent, path);
    std::string name = "GameObject";
    if (auto it = j.find("name"); it != j.end() && it->is_string()) name = it->get<std::string>();
    std::string myPath = path.empty() ? name : path;
    Object* o = Object::create(name, parent);
    ctx_->objectPath = myPath;
    ctx_->field.clear();
    if (auto it = j.find("tag"); it != j.end() && it->is_string()) {
        // Checked here so the one log line names the file.
        if (ProjectSettings::get().hasTag(it->get<std::string>()))
            o->setTag(it->get<std::string>());
        else
            ctx_->error("unknown tag \"" + it->get<std::string>() + "\"");
    }
    if (auto it = j.find("layer"); it != j.end()) {
        // Starting at -1 makes a value that is neither an integer nor a string fail the range test
        // below, so it is reported like an unknown layer. Valid layers are 0 to 31.
        int layer = -1;
        if (it->is_number_integer())
            layer = it->get<int>();
        else if (it->is_string())
            layer = ProjectSettings::get().layerIndex(it->get<std::string>());
        if (layer < 0 || layer > 31)
            ctx_->error("unknown layer " + it->dump());
        else
            o->setLayer(layer);
    }
    if (auto it = j.find("active"); it != j.end() && it->is_boolean() && !it->get<bool>())
        o->setActive(false);
    if (auto it = j.find("survive"); it != j.end() && it->is_boolean() && it->get<bool>())
        survivors_.push_back(o);
    // The transform is settled before components and children, since readTransform() may replace
    // the transform object and children are attached to it. When both keys are present,
    // "rectTransform" wins here.
    if (auto it = j.find("rectTransform"); it != j.end())
        readTransform(*o, *it, true);
    else if (auto t = j.find("transform"); t != j.end())
        readTransform(*o, *t, false);
    if (auto it = j.find("components"); it != j.end()) {
        if (it->is_array()) {
            for (auto& c : *it) {
                ctx_->objectPath = myPath;
                readComponent(*o, c);
            }
        } else {
            ctx_->error("\"components\" is not an array");
        }
    }
    if (auto it = j.find("children"); it != j.end() && it->is_array()) {
        // Numbers repeated names for messages in the form that paths use: two Lamp entries in Room
        // become "Room/Lamp" and "Room/Lamp#1". An unnamed entry shows as its template in
        // brackets, or as "GameObject".
        std::map<std::string, int> seen;
        for (auto& c : *it) {
            std::string childName = c.is_object() && c.contains("name") && c["name"].is_string()
                                        ? c["name"].get<std::string>()
                                        : "";
            if (childName.empty() && c.is_object())
                childName = c.contains("template") && c["template"].is_string()
                                ? "[" + c["template"].get<std::string>() + "]"
                                : std::string("GameObject");
            int k = seen[childName]++;
            std::string childPath = myPath + "/" + childName + (k ? "#" + std::to_string(k) : "");
            build(c, &o->transform(), childPath);
        }
    }
    return o;
}

// Tries the reference as a model, then as an object template. A template is built in a scope of
// its own with its own file name for messages; afterwards the instance's values are laid over the
// result. Null means that the instance is left out.
Object* SceneBuilder::buildInstance(const nlohmann::json& j, Transform* parent, const std::string& path) {
    std::string ref = j["template"].is_string() ? j["template"].get<std::string>() : std::string();
    ctx_->objectPath = path;
    ctx_->field.clear();
    if (Object* model = buildModelInstance(ref, parent)) return finishInstance(j, model, path);
    auto t = TemplateLibrary::get().find(ref);
    if (!t) {
        ctx_->error("template \"" + ref + "\" cannot be loaded; the instance is left out");
        return nullptr;
    }
    // The stack holds the templates being built, outermost first, so only nesting inside itself
    // counts as a cycle. If a uses b and b uses a, the message reads "a -> b -> a". Without this
    // test the recursion would not end.
    for (auto& s : templateStack_)
        if (s == t->source) {
            std::string chain;
            for (auto& x : templateStack_) chain += x + " -> ";
            ctx_->error("template cycle " + chain + t->source + "; the instance is left out");
            return nullptr;
        }
    templateStack_.push_back(t->source);
    scopes_.push_back(std::make_unique<Scope>());
    Scope* inner = scopes_.back().get();
    inner->file = t->source;
    Scope* outer = scope_;
    scope_ = inner;
    ctx_->file = inner->file;
    std::string rootName = "GameObject";
    if (auto it = t->root.find("name"); it != t->root.end() && it->is_string())
        rootName = it->get<std::string>();
    Object* root = build(t->root, parent, rootName);
    if (root) inner->roots.push_back(root);
    // This must come before finishInstance(): paths inside the template begin with the root's name
    // from the template, and the instance may rename the root.
    resolveScope(*inner);
    // With the outer scope back in place, references in the instance's overrides and added
    // components are queued there and resolve against the objects of the instancing file.
    scope_ = outer;
    ctx_->file = outer->file;
    templateStack_.pop_back();
    if (!root) return nullptr;
    return finishInstance(j, root, path);
}

// Null covers three cases: the reference is not a model, no resolver is current, or the load gave
// nothing. The caller then goes on to the template library. The static cast rests on having asked
// the resolver for a Model, as a void pointer carries no type to test.
Object* SceneBuilder::buildModelInstance(const std::string& ref, Transform* parent) {
    // Models (catalogue kind "model") are templates of their node tree.
    const CatalogLocation* loc = Catalog::get().find(ref);
    if (!loc || loc->type != "model") return nullptr;
    AssetResolver* r = AssetResolver::current();
    auto model = r ? std::static_pointer_cast<Model>(r->load(ref, typeid(Model))) : nullptr;
    if (!model) return nullptr;
    return model->instantiate(parent);
}

// Lays the entry's values over an already built instance. Overrides run before "add", so an
// override key cannot reach a component that "add" places; such a component brings its values in
// its own "fields".
Object* SceneBuilder::finishInstance(const nlohmann::json& j, Object* root, const std::string& path) {
    std::string myPath = path;
    if (myPath.empty())
        myPath = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : root->name();
    ctx_->objectPath = myPath;
    ctx_->field.clear();
    if (auto it = j.find("name"); it != j.end() && it->is_string()) root->setName(it->get<std::string>());
    // Unlike in build(), both transform keys are applied when present, the rect one last.
    if (auto it = j.find("transform"); it != j.end()) readTransform(*root, *it, false);
    if (auto it = j.find("rectTransform"); it != j.end()) readTransform(*root, *it, true);
    // True matters here as well as false, because the template may have left its root inactive.
    if (auto it = j.find("active"); it != j.end() && it->is_boolean()) root->setActive(it->get<bool>());
    if (auto it = j.find("survive"); it != j.end() && it->is_boolean() && it->get<bool>())
        survivors_.push_back(root);
    if (auto it = j.find("overrides"); it != j.end() && it->is_object())
        for (auto o = it->begin(); o != it->end(); ++o) {
            ctx_->objectPath = myPath;
            applyOverride(*root, o.key(), o.value());
        }
    // "add": {"<node path>": [component entries]} places components on the instance's nodes ("" the root).
    if (auto it = j.find("add"); it != j.end() && it->is_object())
        for (auto a = it->begin(); a != it->end(); ++a) {
            ctx_->objectPath = myPath;
            Transform* at = a.key().empty() ? &root->transform() : root->transform().find(a.key());
            if (!at || !a.value().is_array()) {
                ctx_->error("\"add\": no node \"" + a.key() + "\" under the instance (or no list); skipped");
                continue;
            }
            for (auto& c : a.value()) {
                ctx_->objectPath = myPath + (a.key().empty() ? "" : "/" + a.key());
                readComponent(at->object(), c);
            }
        }
    return root;
}

// With rect set, the object's transform is first turned into the registered RectTransform type. If
// that cannot be done, the pose fields are still read into the plain transform.
void SceneBuilder::readTransform(Object& o, const nlohmann::json& j, bool rect) {
    if (!j.is_object()) {
        ctx_->error("a transform is not a JSON object");
        return;
    }
    const TypeInfo* rectType = nullptr;
    if (rect) {
        rectType = TypeRegistry::get().find("RectTransform");
        if (rectType && rectType->factory) {
            // A transform that is already of the rect type is kept, so an instance that gives a
            // few rect fields does not lose the others from its template.
            if (!o.transform().typeInfo() || !o.transform().typeInfo()->isA(*rectType)) {
                auto c = rectType->factory();
                // Ownership leaves c only after the cast has succeeded; otherwise c still deletes
                // what the factory made.
                if (auto* t = dynamic_cast<Transform*>(c.get())) {
                    c.release();
                    o.replaceTransform(std::unique_ptr<Transform>(t), rectType->hookMask);
                } else {
                    rectType = nullptr;
                }
            }
        } else {
            rectType = nullptr;
            if (!std::exchange(warnedNoRectType(), true))
                log::warning(file_ + ": " + ctx_->objectPath +
                             ": no RectTransform type is registered; UI objects get plain transforms");
        }
    }
    // Fetched after the possible replacement above, since a reference taken earlier would point at
    // the old transform.
    Transform& t = o.transform();
    const TypeInfo* pose = TypeRegistry::get().find<Transform>();
    const TypeInfo* type = rectType ? rectType : t.typeInfo();
    if (!pose || !type) return;
    // The pose first (the fields Transform declares), then the rect fields, which are laid out from it.
    nlohmann::json first = nlohmann::json::object(), rest = nlohmann::json::object();
    // The keys come sorted by name, so reading j directly could take a rect field before a pose
    // field. Splitting them first fixes the order.
    for (auto it = j.begin(); it != j.end(); ++it)
        (pose->findField(it.key()) ? first : rest)[it.key()] = it.value();
    readFields(*type, t, first);
    // Without a rect transform type, rect fields have nowhere to go (warned once above).
    if (!rest.empty() && (rectType || !rect)) readFields(*type, t, rest);
}

void SceneBuilder::readComponent(Object& o, const nlohmann::json& j) {
    ctx_->field.clear();
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
        ctx_->error("a component entry has no \"type\"");
        return;
    }
    std::string typeName = j["type"].get<std::string>();
    const TypeInfo* type = TypeRegistry::get().find(typeName);
    if (!type || !type->isComponent) {
        ctx_->error("unknown component type \"" + typeName + "\"; the object is built without it");
        return;
    }
    Component* c = nullptr;
    // When the named type is that of the object's own transform, or a base of it, the entry sets
    // that transform and no second component is added.
    if (o.transform().typeInfo() && o.transform().typeInfo()->isA(*type)) {
        c = &o.transform();
    } else {
        c = o.addComponent(*type);
        if (!c) return;
    }
    if (auto it = j.find("enabled"); it != j.end() && it->is_boolean() && !it->get<bool>())
        c->setEnabled(false);
    if (auto it = j.find("fields"); it != j.end()) {
        if (it->is_object())
            readFields(*type, *c, *it);
        else if (!it->is_null())
            ctx_->error("\"fields\" of " + typeName + " is not an object");
    }
}

// Goes through the fields one by one; an unknown or unreadable one is logged and the rest are
// still read. Object references are queued by the context during the read and take effect when the
// scope resolves.
void SceneBuilder::readFields(const TypeInfo& type, Component& c, const nlohmann::json& fields) {
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        ctx_->field = it.key();
        const TypeInfo* declaring = nullptr;
        const FieldInfo* f = type.findField(it.key(), &declaring);
        if (!f) {
            if (warnedFields().insert(type.name + "." + it.key()).second)
                ctx_->warn("unknown field \"" + it.key() + "\" of " + type.name);
            continue;
        }
        // The field may be declared by a base type, and its reader expects a pointer to that
        // declaring type. fromComponent makes the conversion; where there is none, the component
        // pointer is passed as it is.
        void* self = declaring->fromComponent ? declaring->fromComponent(&c) : &c;
        if (!self) continue;
        if (!f->read(self, it.value(), *ctx_)) ctx_->error("cannot read the value " + it.value().dump());
    }
    ctx_->field.clear();
}

namespace {
// Sets value at a sub-path (".name" and "[i]" steps) inside a field's JSON value.
bool patch(nlohmann::json& cur, std::string_view sub, const nlohmann::json& value) {
    // Walks a pointer down into cur, so the assignment at the end changes cur in place. For
    // "[1].x" it steps to element 1, then to that element's x. An empty sub would replace cur as a
    // whole.
    nlohmann::json* node = &cur;
    size_t i = 0;
    while (i < sub.size()) {
        if (sub[i] == '.') {
            size_t end = sub.find_first_of(".[", i + 1);
            std::string key(
                sub.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1));
            if (node->is_array()) {
                // Vectors and colours written as arrays take their component names.
                static const std::string_view names[2] = {"xyzw", "rgba"};
                // The letter's position in its list is the index: z and b both give 2, w and a
                // give 3. An index beyond the array fails, so ".w" on a three-element vector is
                // refused and the array does not grow.
                size_t idx = std::string_view::npos;
                if (key.size() == 1)
                    for (auto n : names)
                        if (auto f = n.find(key[0]); f != std::string_view::npos) idx = f;
                if (idx == std::string_view::npos || idx >= node->size()) return false;
                node = &(*node)[idx];
            } else if (node->is_object()) {
                // A missing key is created as null here. As the last step it then receives the
                // value; as an earlier step it makes the next one fail, since null is neither
                // array nor object.
                node = &(*node)[key];
            } else {
                return false;
            }
            i = end == std::string_view::npos ? sub.size() : end;
        } else if (sub[i] == '[') {
            size_t end = sub.find(']', i);
            if (end == std::string_view::npos) return false;
            size_t idx = 0;
            auto [p, ec] = std::from_chars(sub.data() + i + 1, sub.data() + end, idx);
            if (ec != std::errc() || !node->is_array() || idx >= node->size()) return false;
            node = &(*node)[idx];
            i = end + 1;
        } else {
            return false;
        }
    }
    *node = value;
    return true;
}
}  // namespace

// Splits a key of the form "path:Type.field" with an optional sub-path. "Body/Arm:Light.color.r"
// gives the node "Body/Arm", the type "Light", the field "color" and the sub-path ".r". Without a
// colon the instance's root is the target.
void SceneBuilder::applyOverride(Object& root, const std::string& key, const nlohmann::json& value) {
    ctx_->field = key;
    size_t colon = key.find(':');
    std::string_view rel =
        colon == std::string::npos ? std::string_view() : std::string_view(key).substr(0, colon);
    std::string_view spec =
        colon == std::string::npos ? std::string_view(key) : std::string_view(key).substr(colon + 1);
    Object* target = rel.empty() ? &root : findRelative(&root, rel);
    size_t dot = spec.find('.');
    if (!target || dot == std::string_view::npos) {
        ctx_->error(target ? "malformed override key" : "override target not found");
        ctx_->field.clear();
        return;
    }
    std::string_view typeName = spec.substr(0, dot);
    std::string_view fieldPath = spec.substr(dot + 1);
    // The sub-path keeps its leading '.' or '[', because patch() tells the kind of step by that
    // character.
    size_t cut = fieldPath.find_first_of(".[");
    std::string fieldName(fieldPath.substr(0, cut));
    std::string_view sub = cut == std::string_view::npos ? std::string_view() : fieldPath.substr(cut);

    // These names address the object itself, not a component. A layer name whose index comes back
    // negative is set as layer 0.
    if (isObjectPseudoType(typeName)) {
        if (fieldName == "active" && value.is_boolean())
            target->setActive(value.get<bool>());
        else if (fieldName == "name" && value.is_string())
            target->setName(value.get<std::string>());
        else if (fieldName == "tag" && value.is_string())
            target->setTag(value.get<std::string>());
        else if (fieldName == "layer" && value.is_number_integer())
            target->setLayer(value.get<int>());
        else if (fieldName == "layer" && value.is_string())
            target->setLayer(std::max(0, ProjectSettings::get().layerIndex(value.get<std::string>())));
        else
            ctx_->error("unknown object field in override");
        ctx_->field.clear();
        return;
    }
    const TypeInfo* type = TypeRegistry::get().find(typeName);
    if (!type) {
        ctx_->error("unknown component type \"" + std::string(typeName) + "\" in override");
        ctx_->field.clear();
        return;
    }
    Component* comp = nullptr;
    // Takes the first live component of the type or of one derived from it; when an object carries
    // two, the later one cannot be reached by an override.
    for (Component* c : target->components())
        if (!c->isMarkedDestroyed() && c->typeInfo() && c->typeInfo()->isA(*type)) {
            comp = c;
            break;
        }
    if (!comp) {
        ctx_->error("no " + type->name + " on " + SceneBuilder::pathBelow(&root, target) + " for override");
        ctx_->field.clear();
        return;
    }
    const TypeInfo* declaring = nullptr;
    const FieldInfo* f = type->findField(fieldName, &declaring);
    // declaring is looked at only when f was found, as findField() has filled it just in that
    // case.
    void* self = f && declaring->fromComponent ? declaring->fromComponent(comp) : comp;
    if (!f || !self) {
        ctx_->error("unknown field \"" + fieldName + "\" of " + type->name + " in override");
        ctx_->field.clear();
        return;
    }
    if (sub.empty()) {
        if (!f->read(self, value, *ctx_)) ctx_->error("cannot read the value " + value.dump());
    } else {
        // Fields are read whole, so a part is changed by writing the current value to JSON,
        // patching it and reading it all back: ".g" set to 0.2 on a colour leaves r, b and a as
        // they were. References inside the value travel as handles, which findPath() turns back
        // into the same live objects whatever scope is current.
        HandleWriteContext w;
        nlohmann::json cur = f->write(self, w);
        if (!patch(cur, sub, value) || !f->read(self, cur, *ctx_)) ctx_->error("cannot apply the override");
    }
    ctx_->field.clear();
}

}  // namespace engine
