/*
 * Copies object trees by way of JSON. A live object is written out by toJson, a template already
 * holds its JSON, and build turns either into objects through SceneBuilder. The new tree grows
 * under an inactive staging object, is moved to its Placement while switched off, and is activated
 * last. CloneWriteContext carries what the copy needs besides the JSON: the root that reference
 * paths start from and the assets in use.
 */
#include "engine/scene/Instantiate.hpp"

#include <set>
#include <unordered_map>

#include "engine/core/Log.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/scene/ObjectPaths.hpp"
#include "engine/scene/SceneBuilder.hpp"
#include "engine/scene/TemplateLibrary.hpp"

namespace engine {

namespace {

// Says where build puts the new root. Only WorldPose reads position and rotation, and its parent
// may be null; TemplatePose ignores the other fields, and the two UnderParent kinds use just the
// parent. Scale is not part of it, so the root's local scale comes from the source.
struct Placement {
    enum Kind { TemplatePose, WorldPose, UnderParentLocal, UnderParentWorld } kind = TemplatePose;
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    Transform* parent = nullptr;
};

struct CloneWriteContext : WriteContext, AssetKeeper {
    const Object* root = nullptr;
    std::unordered_map<std::string, std::shared_ptr<void>> assets;
    std::string pathOf(const Object* o) override {
        if (!o) return {};
        // A path relative to the copied root resolves inside the copy. When there is none, the
        // handle path keeps pointing at the existing object.
        std::string p = SceneBuilder::pathBelow(root, o);
        return p.empty() ? handlePath(o) : p;
    }
    void keepAsset(const std::string& reference, std::shared_ptr<void> asset) override {
        // Holds the shared pointers by reference string, so fromObject can hand these same
        // instances to the builder.
        if (asset) assets[reference] = std::move(asset);
    }
};

nlohmann::json componentFields(const TypeInfo& type, Component& c, WriteContext& ctx) {
    nlohmann::json out = nlohmann::json::object();
    // Walks from the most derived type to its bases. The first field written under a name wins, so
    // a derived field hides a base field of the same name.
    for (const TypeInfo* t = &type; t; t = t->base()) {
        // Field writers take an untyped pointer, so it has to address the part of the component
        // that belongs to this type.
        void* self = t->fromComponent ? t->fromComponent(&c) : &c;
        if (!self) continue;
        for (auto& f : t->fields)
            if (!out.contains(f.name)) out[f.name] = f.write(self, ctx);
    }
    return out;
}

nlohmann::json toJson(const Object& o, CloneWriteContext& ctx) {
    nlohmann::json j;
    j["name"] = o.name();
    j["tag"] = o.tag();
    j["layer"] = o.layer();
    j["active"] = o.activeSelf();
    Transform& t = o.transform();
    Vec3 p = t.localPosition(), s = t.localScale();
    Quat q = t.localRotation();
    nlohmann::json tj = {
        {"position", {detail::floatForJson(p.x), detail::floatForJson(p.y), detail::floatForJson(p.z)}},
        {"rotation", {{"x", q.x}, {"y", q.y}, {"z", q.z}, {"w", q.w}}},
        {"scale", {detail::floatForJson(s.x), detail::floatForJson(s.y), detail::floatForJson(s.z)}}};
    const TypeInfo* tt = t.typeInfo();
    // A type derived from Transform is stored under "rectTransform" with its registered fields
    // added; position, rotation and scale written above win over fields of the same name.
    if (tt && tt->type != std::type_index(typeid(Transform))) {
        nlohmann::json fields = componentFields(*tt, t, ctx);
        for (auto it = fields.begin(); it != fields.end(); ++it)
            if (!tj.contains(it.key())) tj[it.key()] = it.value();
        j["rectTransform"] = tj;
    } else {
        j["transform"] = tj;
    }
    nlohmann::json comps = nlohmann::json::array();
    // Starts at 1 because the transform in slot 0 has been written above.
    for (size_t i = 1; i < o.components().size(); ++i) {
        Component* c = o.components()[i];
        if (c->isMarkedDestroyed()) continue;
        const TypeInfo* type = c->typeInfo();
        // Without a factory the copy could not be created, so the component is left out with a
        // warning and the rest is still copied.
        if (!type || !type->factory) {
            log::warning("Cannot copy the unregistered component " + c->typeName() + " of " + o.path());
            continue;
        }
        comps.push_back({{"type", type->fullName},
                         {"enabled", c->enabled()},
                         {"fields", componentFields(*type, *c, ctx)}});
    }
    j["components"] = std::move(comps);
    nlohmann::json children = nlohmann::json::array();
    for (Transform* ct : t.children())
        if (!ct->object().isMarkedDestroyed()) children.push_back(toJson(ct->object(), ctx));
    j["children"] = std::move(children);
    return j;
}

Ref<Object> build(const nlohmann::json& rootJson, const std::string& source, const Placement& where,
                  std::unordered_map<std::string, std::shared_ptr<void>> assets = {}) {
    Object* staging = Object::create("[instantiating]");
    // An inactive parent keeps the new components from running their hooks while the tree is
    // incomplete.
    staging->setActive(false);
    SceneBuilder b(source);
    b.keepAssets(std::move(assets));
    Object* root = b.buildObject(rootJson, &staging->transform());
    // References are resolved after the whole tree exists, since an object may refer to one built
    // later.
    b.resolve();
    if (!root) {
        destroyImmediate(staging);
        log::error("Cannot instantiate " + source);
        return {};
    }
    root->setName(root->name() + "(Clone)");
    // Leaving the inactive staging parent would activate the root before its placement is
    // finished, so its own flag is saved, switched off, and restored at the end.
    bool active = root->activeSelf();
    root->setActive(false);
    Transform& t = root->transform();
    switch (where.kind) {
        case Placement::TemplatePose:
            t.setParent(nullptr, false);
            break;
        case Placement::WorldPose:
            if (where.parent) {
                // The world pose is converted to the parent's space first, then setParent keeps
                // those local values. With an unrotated, unscaled parent at (10, 0, 0), world
                // position (12, 0, 0) becomes local (2, 0, 0).
                t.setLocalPosition(where.parent->inverseTransformPoint(where.position));
                t.setLocalRotation(glm::normalize(glm::inverse(where.parent->rotation()) * where.rotation));
            } else {
                t.setLocalPosition(where.position);
                t.setLocalRotation(where.rotation);
            }
            t.setParent(where.parent, false);
            break;
        case Placement::UnderParentLocal:
            t.setParent(where.parent, false);
            break;
        case Placement::UnderParentWorld:
            t.setParent(where.parent, true);
            break;
    }
    // The root has to be out of staging by now, or it would be destroyed along with it.
    destroyImmediate(staging);
    for (Object* s : b.survivors()) s->markSurvive();
    // Hooks run from here, with the pose, parent and references in place. A source that was
    // inactive itself yields an inactive copy.
    if (active) root->setActive(true);
    return root;
}

Ref<Object> fromTemplate(std::string_view ref, const Placement& where) {
    auto t = TemplateLibrary::get().find(std::string(ref));
    if (!t) return {};
    return build(t->root, t->source, where);
}

Ref<Object> fromObject(const Object& original, const Placement& where) {
    if (original.isMarkedDestroyed()) {
        log::error("Cannot instantiate the destroyed object " + original.name());
        return {};
    }
    CloneWriteContext ctx;
    ctx.root = &original;
    nlohmann::json j = toJson(original, ctx);
    return build(j, original.path(), where, std::move(ctx.assets));
}

Placement atWorld(Vec3 p, Quat r, Transform* parent) { return {Placement::WorldPose, p, r, parent}; }
// The position and rotation are placeholders that build does not read for these kinds.
Placement under(Transform* parent, bool keepWorld) {
    return {keepWorld ? Placement::UnderParentWorld : Placement::UnderParentLocal,
            {0, 0, 0},
            {1, 0, 0, 0},
            parent};
}

}  // namespace

Ref<Object> instantiate(std::string_view templateRef) { return fromTemplate(templateRef, {}); }
Ref<Object> instantiate(std::string_view templateRef, Vec3 position, Quat rotation, Transform* parent) {
    return fromTemplate(templateRef, atWorld(position, rotation, parent));
}
Ref<Object> instantiate(std::string_view templateRef, Transform* parent, bool keepWorldPlacement) {
    return fromTemplate(templateRef, under(parent, keepWorldPlacement));
}
Ref<Object> instantiate(const Object& original) { return fromObject(original, {}); }
Ref<Object> instantiate(const Object& original, Vec3 position, Quat rotation, Transform* parent) {
    return fromObject(original, atWorld(position, rotation, parent));
}
Ref<Object> instantiate(const Object& original, Transform* parent, bool keepWorldPlacement) {
    return fromObject(original, under(parent, keepWorldPlacement));
}

// Assets gathered in the context are dropped on return; the caller receives the JSON alone.
nlohmann::json objectToJson(const Object& root) {
    CloneWriteContext ctx;
    ctx.root = &root;
    return toJson(root, ctx);
}

}  // namespace engine
