#pragma once
// The asset catalogue: a packaged manifest of locations (identifier, address, type, labels), asynchronous
// listing by label and asynchronous, shared, reference-counted loads; packaged resources by path.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/assets/AssetTypes.hpp"

namespace engine {

struct CatalogLocation {
    std::string id;       // path-like identifier, unique
    std::string address;  // short name
    std::string type;     // loader kind
    std::vector<std::string> labels;
};

enum class AsyncStatus { None, Succeeded, Failed };

struct AssetRequestState {
    bool done = false;
    AsyncStatus status = AsyncStatus::None;
    float progress = 0;
    std::string error;
    std::type_index type = typeid(void);
    std::vector<std::string> ids;  // location ids, in request order
    std::vector<std::shared_ptr<void>> results;
    std::vector<std::string> listing;  // for listings
    bool released = false;
    bool isResource = false;
    bool isListing = false;
    bool listingFailed = false;
    std::vector<std::function<void()>> completed;
};

// Completion of any catalogue request; co_await works on it (isDone()).
class AsyncRequest {
  public:
    AsyncRequest() = default;
    explicit AsyncRequest(std::shared_ptr<AssetRequestState> s) : s_(std::move(s)) {}
    bool valid() const { return static_cast<bool>(s_); }
    bool isDone() const { return !s_ || s_->done; }
    AsyncStatus status() const { return s_ ? s_->status : AsyncStatus::Failed; }
    bool succeeded() const { return status() == AsyncStatus::Succeeded; }
    float progress() const { return s_ ? s_->progress : 0.f; }
    const std::string& error() const;
    // Runs in the asynchronous-completion phase, also when subscribed after completion.
    void onCompleted(std::function<void()> fn) const;
    const std::shared_ptr<AssetRequestState>& state() const { return s_; }

  protected:
    std::shared_ptr<AssetRequestState> s_;
};

class LocationListHandle : public AsyncRequest {
  public:
    using AsyncRequest::AsyncRequest;
    const std::vector<std::string>& ids() const;
};

template <class T>
class AssetHandle : public AsyncRequest {
  public:
    using AsyncRequest::AsyncRequest;
    T* result() const {
        return s_ && !s_->released && !s_->results.empty() ? static_cast<T*>(s_->results[0].get()) : nullptr;
    }
    std::shared_ptr<T> shared() const {
        return s_ && !s_->released && !s_->results.empty() ? std::static_pointer_cast<T>(s_->results[0])
                                                           : nullptr;
    }
    std::vector<T*> results() const {
        std::vector<T*> out;
        if (s_ && !s_->released)
            for (auto& r : s_->results) out.push_back(static_cast<T*>(r.get()));
        return out;
    }
    // Valid until released; a released handle no longer holds its assets.
    bool isValidHandle() const { return s_ && !s_->released; }
    void release() const;
};

class Catalog {
  public:
    static Catalog& get();

    // Reads <contentRoot>/catalog.json; resources live in <contentRoot>/resources, streaming files in
    // <contentRoot>/streaming.
    bool open(const std::string& contentRoot);
    bool isOpen() const { return open_; }
    const std::string& root() const { return root_; }
    std::string streamingRoot() const { return root_ + "/streaming"; }
    const std::vector<CatalogLocation>& locations() const { return locations_; }
    const CatalogLocation* find(const std::string& idOrAddress) const;

    // Identifiers carrying the label and of the given kind, in manifest order.
    LocationListHandle listLocations(const std::string& label, const std::string& kind);

    template <class T>
    AssetHandle<T> load(const std::string& idOrAddress) {
        return AssetHandle<T>(request(typeid(T), {idOrAddress}, false));
    }
    template <class T>
    AssetHandle<T> loadMany(const std::vector<std::string>& idsOrAddresses) {
        return AssetHandle<T>(request(typeid(T), idsOrAddresses, false));
    }

    // A load typed at run time (the C++ type registered by the kind's loader).
    AssetHandle<void> loadAs(std::type_index type, const std::string& idOrAddress) {
        return AssetHandle<void>(request(type, {idOrAddress}, false));
    }

    // Packaged resources by path without extension, relative to resources/.
    template <class T>
    std::shared_ptr<T> loadResource(const std::string& path) {
        return std::static_pointer_cast<T>(loadResourceNow(typeid(T), path));
    }
    template <class T>
    AssetHandle<T> loadResourceAsync(const std::string& path) {
        return AssetHandle<T>(request(typeid(T), {path}, true));
    }
    // Every resource of the type directly in the folder, ordered by name.
    template <class T>
    std::vector<std::shared_ptr<T>> loadAllResources(const std::string& folder) {
        std::vector<std::shared_ptr<T>> out;
        for (auto& p : resourcePathsIn(folder))
            if (auto r = loadResourceNow(typeid(T), p, true)) out.push_back(std::static_pointer_cast<T>(r));
        return out;
    }
    void unloadResource(const std::string& path);
    // Path of a resource file on disk (with its extension), empty when missing.
    std::string resourceFile(const std::string& path) const;
    std::vector<std::string> resourcePathsIn(const std::string& folder) const;

    std::shared_ptr<void> loadResourceNow(std::type_index type, const std::string& path, bool quiet = false);
    // Loads a location now (used by the scene loader for references inside files).
    std::shared_ptr<void> loadNow(std::type_index type, const std::string& idOrAddress, std::string& error);

    void reset();
    size_t liveAssetCount() const;

  private:
    // Data assets are files of any registered record type.
    static std::shared_ptr<void> loadDataAsset(const std::string& path, std::type_index type,
                                               std::string& error);
    Catalog();
    std::shared_ptr<AssetRequestState> request(std::type_index type, std::vector<std::string> ids,
                                               bool resource);
    void completeRequests(bool resources);
    friend class AsyncRequest;
    template <class T>
    friend class AssetHandle;
    void releaseRequest(AssetRequestState& s);
    void ensureSystems();

    struct Cached {
        std::shared_ptr<void> strong;
        std::weak_ptr<void> weak;
        int handles = 0;
    };
    bool open_ = false;
    std::string root_;
    std::vector<CatalogLocation> locations_;
    std::map<std::string, Cached> cache_;
    std::map<std::string, std::shared_ptr<void>> resources_;
    std::vector<std::shared_ptr<AssetRequestState>> pending_;
    std::vector<std::shared_ptr<AssetRequestState>> pendingResources_;
    std::vector<std::function<void()>> lateCallbacks_;
    bool systems_ = false;
};

template <class T>
void AssetHandle<T>::release() const {
    if (s_ && !s_->released) Catalog::get().releaseRequest(*s_);
}

}  // namespace engine
