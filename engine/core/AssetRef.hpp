#pragma once
// Asset references as component fields: the value type and the resolver that loads them. Light on
// purpose (no JSON), since most component headers need it; the codec lives in RefCodec.hpp.
#include <memory>
#include <string>
#include <typeindex>

namespace engine {

// Turns an asset reference (catalogue address or resource path) into a loaded asset. The asset
// catalogue installs one; without it asset references read as empty, with a log line.
class AssetResolver {
  public:
    virtual ~AssetResolver() = default;
    virtual std::shared_ptr<void> load(const std::string& reference, std::type_index type) = 0;
    // Why the last load gave null, when the resolver knows more than "not found" (a model without the
    // sub-asset named, say); empty otherwise.
    virtual std::string lastError() const { return {}; }

    static AssetResolver* current() { return slot(); }
    static void set(AssetResolver* r) { slot() = r; }

  private:
    static AssetResolver*& slot() {
        static AssetResolver* r = nullptr;
        return r;
    }
};

// Write contexts that copy objects in memory (cloning) implement this to hand loaded assets over
// without going through the resolver again.
struct AssetKeeper {
    virtual ~AssetKeeper() = default;
    virtual void keepAsset(const std::string& reference, std::shared_ptr<void> asset) = 0;
};

// A field holding a shared asset plus the reference text it was loaded from.
template <class T>
class AssetRef {
  public:
    AssetRef() = default;
    AssetRef(std::shared_ptr<T> a, std::string ref = {}) : asset(std::move(a)), reference(std::move(ref)) {}
    T* get() const { return asset.get(); }
    T* operator->() const { return asset.get(); }
    T& operator*() const { return *asset; }
    explicit operator bool() const { return asset != nullptr; }
    void reset() {
        asset.reset();
        reference.clear();
    }

    std::shared_ptr<T> asset;
    std::string reference;
};

}  // namespace engine
