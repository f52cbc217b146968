/*
 * Stores shader property values under integer ids and builds materials on top. Names are turned
 * into ids by one table shared by the whole process, while each set keeps its own list, searched
 * linearly. Setters go through slot, which adds a missing entry; getters go through find and
 * return a default instead. Material adds a shader and shortcuts for two fixed properties.
 */
#include "engine/render/Material.hpp"

#include <mutex>
#include <unordered_map>

#include "engine/core/Log.hpp"

namespace engine {

namespace {
struct Ids {
    std::unordered_map<std::string, int> byName;
    // Index 0 is occupied from the start, so the first name gets id 1 and propertyName can answer
    // ids outside the table with entry 0.
    std::vector<std::string> names{""};
};
Ids& ids() {
    static Ids i;
    return i;
}
}  // namespace

int PropertySet::propertyToId(std::string_view name) {
    Ids& i = ids();
    auto it = i.byName.find(std::string(name));
    if (it != i.byName.end()) return it->second;
    // An unknown name is added even when the caller only reads, as with getFloat or hasProperty by
    // name. Entries are never removed, which keeps ids stable.
    int id = static_cast<int>(i.names.size());
    i.names.emplace_back(name);
    i.byName.emplace(std::string(name), id);
    return id;
}

const std::string& PropertySet::propertyName(int id) {
    Ids& i = ids();
    if (id <= 0 || id >= static_cast<int>(i.names.size())) return i.names[0];
    return i.names[static_cast<size_t>(id)];
}

const PropertySet::Property* PropertySet::find(int id) const {
    for (const Property& p : props_)
        if (p.id == id) return &p;
    return nullptr;
}

// Keeps at most one entry per id. The reference holds only until another entry is added, since the
// vector may reallocate.
PropertySet::Property& PropertySet::slot(int id) {
    for (Property& p : props_)
        if (p.id == id) return p;
    props_.push_back(Property{id});
    return props_.back();
}

void PropertySet::setFloat(int id, float v) { slot(id).value = {v, 0, 0, 0}; }
float PropertySet::getFloat(int id) const {
    const Property* p = find(id);
    return p ? p->value.x : 0.f;
}
// Ints are kept as floats, so they are exact only up to 16777216 in size; 16777217 reads back as
// 16777216.
void PropertySet::setInt(int id, int v) { slot(id).value = {static_cast<float>(v), 0, 0, 0}; }
int PropertySet::getInt(int id) const {
    const Property* p = find(id);
    return p ? static_cast<int>(p->value.x) : 0;
}
void PropertySet::setColor(int id, Color c) { slot(id).value = {c.r, c.g, c.b, c.a}; }
Color PropertySet::getColor(int id) const {
    const Property* p = find(id);
    return p ? Color{p->value.x, p->value.y, p->value.z, p->value.w} : Color{0, 0, 0, 0};
}
// Floats, ints, colours and vectors share one value per id, so the last write wins: setFloat of 2
// makes getColor return (2, 0, 0, 0).
void PropertySet::setVector(int id, Vec4 v) { slot(id).value = v; }
Vec4 PropertySet::getVector(int id) const {
    const Property* p = find(id);
    return p ? p->value : Vec4{0, 0, 0, 0};
}
void PropertySet::setTexture(int id, std::shared_ptr<Texture> t) {
    Property& p = slot(id);
    p.texture = std::move(t);
    p.isTexture = true;
}
Texture* PropertySet::getTexture(int id) const {
    const Property* p = find(id);
    // A released texture reads as null here, whereas getTextureShared still hands out the pointer.
    return p && p->texture && !p->texture->released() ? p->texture.get() : nullptr;
}
std::shared_ptr<Texture> PropertySet::getTextureShared(int id) const {
    const Property* p = find(id);
    return p ? p->texture : nullptr;
}
void PropertySet::setTextureOffset(int id, Vec2 o) {
    Property& p = slot(id);
    p.isTexture = true;
    // scaleOffset holds the scale in x and y and the offset in z and w. Setting either one before
    // a texture creates an entry whose texture is null.
    p.scaleOffset.z = o.x;
    p.scaleOffset.w = o.y;
}
void PropertySet::setTextureScale(int id, Vec2 s) {
    Property& p = slot(id);
    p.isTexture = true;
    p.scaleOffset.x = s.x;
    p.scaleOffset.y = s.y;
}
Vec2 PropertySet::getTextureOffset(int id) const {
    const Property* p = find(id);
    return p ? Vec2{p->scaleOffset.z, p->scaleOffset.w} : Vec2{0, 0};
}
Vec2 PropertySet::getTextureScale(int id) const {
    const Property* p = find(id);
    return p ? Vec2{p->scaleOffset.x, p->scaleOffset.y} : Vec2{1, 1};
}

Material::Material(const Shader* shader) : shader_(shader ? shader : Shader::defaultSprite()) {
    // Starts as opaque white; without an entry, color() would return the all-zero default.
    PropertySet::setColor(colorId(), Color{1, 1, 1, 1});
}

std::shared_ptr<Material> Material::create(std::string_view shaderName) {
    const Shader* s = Shader::find(shaderName);
    auto m = std::make_shared<Material>(s);
    m->name_ = std::string(shaderName);
    return m;
}

void Material::setShader(const Shader* s) {
    if (!s) {
        log::error(format("Material {0}: null shader ignored", name_));
        return;
    }
    shader_ = s;
}

int Material::mainTexId() {
    // The static keeps the id after the first call, so later calls skip the name lookup.
    static const int id = propertyToId("_MainTex");
    return id;
}
int Material::colorId() {
    static const int id = propertyToId("_Color");
    return id;
}
Color Material::color() const { return getColor(colorId()); }
void Material::setColor(Color c) { PropertySet::setColor(colorId(), c); }
Texture* Material::mainTexture() const { return getTexture(mainTexId()); }
void Material::setMainTexture(std::shared_ptr<Texture> t) { setTexture(mainTexId(), std::move(t)); }

}  // namespace engine
