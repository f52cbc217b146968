#pragma once
// Builds objects from the object schema of scene and template files:
//   {"name", "tag", "layer" (name or index), "active", "survive",
//    "transform": {"position", "rotation" (Euler degrees), "scale"} or "rectTransform": {...},
//    "components": [{"type", "enabled", "fields": {...}}], "children": [...]}
// or a template instance:
//   {"template": address-or-path, "name", "transform", "active",
//    "overrides": {"relative/path:Type.field": value}}
// Objects are built under an inactive staging parent, so no hook runs while a file is read.
// References resolve once every object of their file exists.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/FieldCodec.hpp"
#include "engine/core/Object.hpp"

namespace engine {

class SceneBuilder {
  public:
    explicit SceneBuilder(std::string file);
    ~SceneBuilder();
    SceneBuilder(const SceneBuilder&) = delete;
    SceneBuilder& operator=(const SceneBuilder&) = delete;

    // Builds an "objects" array (or one object) of the file under parent; returns the roots built.
    std::vector<Object*> buildObjects(const nlohmann::json& objects, Transform* parent);
    Object* buildObject(const nlohmann::json& object, Transform* parent);
    // Checks the structure of an "objects" array (and of the templates it instances) before anything
    // is built: wrongly typed structural fields and more than maxObjects objects make the file
    // unbuildable. False with the error (file, JSON path, expected and found) logged and returned.
    static bool check(const nlohmann::json& objects, const std::string& file, std::string& error,
                      size_t maxObjects);
    // Resolves the references of the file; unresolved ones stay empty with a log line.
    void resolve();

    // Roots marked "survive" in the file.
    const std::vector<Object*>& survivors() const { return survivors_; }
    // Assets handed over by a clone, found before the asset resolver is asked.
    void keepAssets(std::unordered_map<std::string, std::shared_ptr<void>> assets);

    // Finds an object by a "/"-joined path of names ("#k" = k-th same-named sibling) below the
    // given roots.
    static Object* findPath(const std::vector<Object*>& roots, std::string_view path);
    static Object* findRelative(Object* root, std::string_view path);
    // The path of o below root (root's own name first), with "#k" where names repeat.
    static std::string pathBelow(const Object* root, const Object* o);

    // Warnings about unknown fields are given once per type and field name.
    static void resetWarnings();

    struct Scope;
    struct Context;

  private:
    Object* build(const nlohmann::json& j, Transform* parent, const std::string& path);
    Object* buildInstance(const nlohmann::json& j, Transform* parent, const std::string& path);
    Object* buildModelInstance(const std::string& ref, Transform* parent);
    Object* finishInstance(const nlohmann::json& j, Object* root, const std::string& path);
    void readTransform(Object& o, const nlohmann::json& j, bool rect);
    void readComponent(Object& o, const nlohmann::json& j);
    void readFields(const TypeInfo& type, Component& c, const nlohmann::json& fields);
    void applyOverride(Object& root, const std::string& key, const nlohmann::json& value);
    void resolveScope(Scope& s);

    std::string file_;
    std::unique_ptr<Context> ctx_;
    std::vector<std::unique_ptr<Scope>> scopes_;
    Scope* scope_ = nullptr;
    std::vector<std::string> templateStack_;
    std::vector<Object*> survivors_;
    std::unordered_map<std::string, std::shared_ptr<void>> keptAssets_;
};

}  // namespace engine
