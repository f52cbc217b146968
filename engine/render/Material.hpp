#pragma once
// Materials: a shader plus property values (floats, ints, colours, vectors, textures with offset and
// scale). Property ids come from names and stay stable for the run. A property block holds per-renderer
// values drawn over one shared material.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Types.hpp"
#include "engine/render/Shader.hpp"
#include "engine/render/Texture.hpp"

namespace engine {

class PropertySet {
  public:
    static int propertyToId(std::string_view name);
    static const std::string& propertyName(int id);

    void setFloat(int id, float v);
    void setFloat(std::string_view name, float v) { setFloat(propertyToId(name), v); }
    float getFloat(int id) const;
    float getFloat(std::string_view name) const { return getFloat(propertyToId(name)); }
    void setInt(int id, int v);
    void setInt(std::string_view name, int v) { setInt(propertyToId(name), v); }
    int getInt(int id) const;
    int getInt(std::string_view name) const { return getInt(propertyToId(name)); }
    // Colours above 1 are kept (HDR).
    void setColor(int id, Color c);
    void setColor(std::string_view name, Color c) { setColor(propertyToId(name), c); }
    Color getColor(int id) const;
    Color getColor(std::string_view name) const { return getColor(propertyToId(name)); }
    void setVector(int id, Vec4 v);
    void setVector(std::string_view name, Vec4 v) { setVector(propertyToId(name), v); }
    Vec4 getVector(int id) const;
    Vec4 getVector(std::string_view name) const { return getVector(propertyToId(name)); }
    void setTexture(int id, std::shared_ptr<Texture> t);
    void setTexture(std::string_view name, std::shared_ptr<Texture> t) {
        setTexture(propertyToId(name), std::move(t));
    }
    Texture* getTexture(int id) const;
    Texture* getTexture(std::string_view name) const { return getTexture(propertyToId(name)); }
    std::shared_ptr<Texture> getTextureShared(int id) const;
    // Texture offset and scale (defaults (0, 0) and (1, 1)).
    void setTextureOffset(int id, Vec2 offset);
    void setTextureScale(int id, Vec2 scale);
    Vec2 getTextureOffset(int id) const;
    Vec2 getTextureScale(int id) const;
    bool hasProperty(int id) const { return find(id) != nullptr; }
    bool hasProperty(std::string_view name) const { return hasProperty(propertyToId(name)); }
    bool empty() const { return props_.empty(); }
    void clear() { props_.clear(); }

    struct Property {
        int id = 0;
        Vec4 value{0, 0, 0, 0};  // float in x, int in x, colour rgba, vector
        std::shared_ptr<Texture> texture;
        Vec4 scaleOffset{1, 1, 0, 0};
        bool isTexture = false;
    };
    const std::vector<Property>& properties() const { return props_; }
    const Property* find(int id) const;

  private:
    Property& slot(int id);
    std::vector<Property> props_;
};

class MaterialPropertyBlock : public PropertySet {};

class Material : public PropertySet {
  public:
    explicit Material(const Shader* shader = nullptr);
    // A material of the named shader; the default sprite shader (with a log line) when unknown.
    static std::shared_ptr<Material> create(std::string_view shaderName);
    std::shared_ptr<Material> copy() const { return std::make_shared<Material>(*this); }

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const Shader* shader() const { return shader_; }
    void setShader(const Shader* s);

    // "_Color" and "_MainTex".
    Color color() const;
    void setColor(Color c);
    using PropertySet::setColor;
    Texture* mainTexture() const;
    void setMainTexture(std::shared_ptr<Texture> t);

    static int mainTexId();
    static int colorId();

  private:
    const Shader* shader_;
    std::string name_;
};

}  // namespace engine
