#pragma once
// Name-based loading on top of the asset catalogue: the location lists of a fixed set of labels are
// fetched once, then the first location of a type whose identifier matches a name is loaded.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/Catalog.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/World.hpp"

// Rows of (label, catalogue asset kind), in the order the lists are fetched.
using LabelTable = std::vector<std::pair<std::string, std::string>>;

// The default table: game objects, sprites, sprite atlases, JSON texts, audio clips.
const LabelTable& DefaultLabelTable();

// Picks the location for a name: an exact match of the identifier's file name without extension first,
// else the first identifier containing the name (with a warning when several do).
const std::string* FindLocationByName(const std::vector<std::string>& ids, const std::string& name);

// The readable name of an asset type (its class name without namespaces) from a type_info name.
std::string AssetTypeName(const char* typeInfoName);

// A wait object: a routine waits on it while the catalogue listing (or one load) is in progress.
class WaitForAssetCatalog : public engine::CustomWait {
  public:
    bool keepWaiting() const override { return _isLoading; }
    void StopWaiting() { _isLoading = false; }
    engine::AsyncRequest OperationHandle;

  private:
    bool _isLoading = true;
};

class AssetCatalogHelper {
  public:
    static AssetCatalogHelper& Instance();
    static void Init(const LabelTable& labelAndTypes);
    static std::shared_ptr<WaitForAssetCatalog> WaitForInit() { return waitForInit_; }

    // Returns empty on failure (logged) and then never calls onComplete.
    template <class T>
    static std::shared_ptr<WaitForAssetCatalog> LoadAsset(const std::string& assetName,
                                                          std::function<void(T*)> onComplete,
                                                          bool doNotDestroyOnLoad = false) {
        const engine::AssetLoader* loader = engine::AssetLoaders::get().byType<T>();
        return Instance().loadAsset(
            loader ? loader->kind : std::string(), typeid(T).name(), assetName,
            [onComplete](const engine::AsyncRequest& r) {
                if (!onComplete) return;
                auto* s = r.state().get();
                T* asset = s && !s->results.empty() ? static_cast<T*>(s->results[0].get()) : nullptr;
                onComplete(asset);
            },
            static_cast<bool>(onComplete), doNotDestroyOnLoad);
    }

    // Releases every tracked handle that is still valid, then empties the list.
    static void OnSceneUnloaded(engine::Scene* scene);
    static size_t TrackedHandleCount() { return _asyncOperationHandlesList.size(); }
    const std::map<std::string, std::vector<std::string>>& Locations() const { return _iResourcesLocations; }

    static void ResetForTests();

  private:
    explicit AssetCatalogHelper(LabelTable table);
    static engine::Routine LoadResourcesLocations(LabelTable table, std::shared_ptr<WaitForAssetCatalog> wait,
                                                  AssetCatalogHelper* self);
    std::shared_ptr<WaitForAssetCatalog> loadAsset(const std::string& kind, const std::string& typeName,
                                                   const std::string& assetName,
                                                   std::function<void(const engine::AsyncRequest&)> complete,
                                                   bool hasCallback, bool doNotDestroyOnLoad);

    std::map<std::string, std::vector<std::string>> _iResourcesLocations;
    static inline std::unique_ptr<AssetCatalogHelper> _instance;
    static inline std::vector<engine::AssetHandle<void>> _asyncOperationHandlesList;
    static inline std::shared_ptr<WaitForAssetCatalog> waitForInit_;
    static inline bool unloadSubscribed_ = false;
    static inline std::vector<std::unique_ptr<AssetCatalogHelper>> retired_;
};

// Scene-data component that starts the helper with the default table when it is created.
class AssetCatalogInitHandler : public engine::Component {
  public:
    void awake() override;
};
