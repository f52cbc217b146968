#pragma once
// Asset kinds of the catalogue and the loaders that turn a packaged file into a typed asset.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Handle.hpp"

namespace engine {

// A text (or raw bytes) file of the content pack.
class TextAsset : public HandleBase {
  public:
    std::string name;
    std::string text;
};

// Turns a file of the content pack into an asset; fills error and returns null on failure.
using AssetLoaderFn = std::function<std::shared_ptr<void>(const std::string& fullPath, std::string& error)>;
// Finds a part of a loaded asset, named after the '#' of "<address>#<kind>/<name>" ("mesh/Body"), as
// the type asked for; null with error filled when it has none of that name or kind.
using SubAssetFn = std::function<std::shared_ptr<void>(
    const std::shared_ptr<void>& asset, const std::string& part, std::type_index type, std::string& error)>;

struct AssetLoader {
    std::string kind;  // catalogue type: "template", "sprite", "spriteAtlas", "text", "audio", ...
    std::type_index cppType = typeid(void);
    AssetLoaderFn load;
    SubAssetFn subAsset;  // empty: the kind has no parts
};

class AssetLoaders {
  public:
    static AssetLoaders& get();
    void add(std::string kind, std::type_index cppType, AssetLoaderFn fn);
    // Lets "<address>#<part>" name parts of the kind's assets; the kind's loader must be added first.
    void setSubAssets(const std::string& kind, SubAssetFn fn);
    const std::vector<AssetLoader>& all() const { return loaders_; }
    const AssetLoader* byKind(const std::string& kind) const;
    const AssetLoader* byType(std::type_index t) const;
    template <class T>
    const AssetLoader* byType() const {
        return byType(std::type_index(typeid(T)));
    }

  private:
    std::vector<AssetLoader> loaders_;
};

// Registers a loader from a static initialiser: ENGINE_ASSET_LOADER(TextAsset, "text", fn).
template <class T>
bool registerAssetLoader(std::string kind,
                         std::function<std::shared_ptr<T>(const std::string&, std::string&)> fn) {
    AssetLoaders::get().add(
        std::move(kind), typeid(T),
        [fn = std::move(fn)](const std::string& p, std::string& e) -> std::shared_ptr<void> {
            return fn(p, e);
        });
    return true;
}

template <class T>
bool registerSubAssets(
    const std::string& kind,
    std::function<std::shared_ptr<void>(const T&, const std::string&, std::type_index, std::string&)> fn) {
    AssetLoaders::get().setSubAssets(
        kind,
        [fn = std::move(fn)](const std::shared_ptr<void>& a, const std::string& part, std::type_index t,
                             std::string& e) -> std::shared_ptr<void> {
            if (!a) return nullptr;
            return fn(*static_cast<const T*>(a.get()), part, t, e);
        });
    return true;
}

}  // namespace engine
