/*
 * Finds assets by plain name and loads them through the catalogue. Init creates the single
 * instance, whose constructor starts a routine that lists the locations of each label and files
 * them by asset kind. Until that routine stops waitForInit_, loadAsset refuses requests. A load
 * returns its own wait object, and its finished handle is tracked in a static list that is
 * released when a scene unloads, unless the caller asked to keep it.
 */
#include "foundation/AssetCatalogHelper.hpp"

#include <cxxabi.h>

#include <cstdlib>

#include "engine/core/Log.hpp"
#include "engine/core/TypeRegistry.hpp"

using namespace engine;

std::string AssetTypeName(const char* typeInfoName) {
    int status = 0;
    // __cxa_demangle allocates the result with malloc, so it is copied into a string and then
    // freed. If it fails, the raw name is used, and freeing null does nothing.
    char* demangled = abi::__cxa_demangle(typeInfoName, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : typeInfoName;
    std::free(demangled);
    // The class name without its namespaces (template arguments are kept whole).
    size_t depth = 0, cut = 0;
    // Separators inside angle brackets are skipped: "engine::AssetRef<engine::Sprite>" becomes
    // "AssetRef<engine::Sprite>".
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '<') ++depth;
        if (name[i] == '>' && depth) --depth;
        if (depth == 0 && name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') cut = i + 2;
    }
    return name.substr(cut);
}

const LabelTable& DefaultLabelTable() {
    static const LabelTable t = {{"GameAssets", "template"},
                                 {"Sprites", "sprite"},
                                 {"SpriteAtlas", "spriteAtlas"},
                                 {"Json", "text"},
                                 {"Audios", "audio"}};
    return t;
}

// The exact pass runs over the whole list first, so "Cat" finds "Sprites/Cat.png" even if
// "Sprites/BigCat.png" stands before it. The result points into ids and lasts only until that
// vector changes; null means no match.
const std::string* FindLocationByName(const std::vector<std::string>& ids, const std::string& name) {
    for (auto& id : ids) {
        auto slash = id.find_last_of('/');
        std::string file = slash == std::string::npos ? id : id.substr(slash + 1);
        auto dot = file.find_last_of('.');
        if ((dot == std::string::npos ? file : file.substr(0, dot)) == name) return &id;
    }
    const std::string* first = nullptr;
    int count = 0;
    for (auto& id : ids)
        if (id.find(name) != std::string::npos) {
            if (!first) first = &id;
            ++count;
        }
    if (count > 1)
        log::warning(format("{0} locations contain the name \"{1}\"; using {2}", count, name, *first));
    return first;
}

// The first call may itself start the listing, so a load made straight after it is refused until
// WaitForInit has finished.
AssetCatalogHelper& AssetCatalogHelper::Instance() {
    if (!_instance) Init(DefaultLabelTable());
    return *_instance;
}

// Reads the static wait object, so Init has to replace it before it constructs the instance.
AssetCatalogHelper::AssetCatalogHelper(LabelTable table) {
    auto wait = waitForInit_;
    startTask(LoadResourcesLocations(std::move(table), wait, this));
}

void AssetCatalogHelper::Init(const LabelTable& labelAndTypes) {
    waitForInit_ = std::make_shared<WaitForAssetCatalog>();
    _asyncOperationHandlesList.clear();
    // Init can run many times, but the world event must hold the handler just once.
    if (!unloadSubscribed_) {
        unloadSubscribed_ = true;
        World::get().sceneUnloaded.add(&AssetCatalogHelper::OnSceneUnloaded);
    }
    // The old loader's listing may still be running; it finishes into an object nobody reads.
    if (_instance) retired_.push_back(std::move(_instance));
    // The constructor is private, which rules out std::make_unique.
    _instance.reset(new AssetCatalogHelper(labelAndTypes));
}

// The table and the wait object come by value because the routine outlives the call that started
// it. self is a raw pointer, which is why Init moves old instances to retired_ and does not delete
// them.
Routine AssetCatalogHelper::LoadResourcesLocations(LabelTable table,
                                                   std::shared_ptr<WaitForAssetCatalog> wait,
                                                   AssetCatalogHelper* self) {
    for (auto& [label, kind] : table) {
        auto h = Catalog::get().listLocations(label, kind);
        co_await h;
        if (!h.succeeded()) {
            log::error("No resource locations found for " + label);
            // One failed label is skipped and the others stay usable.
            continue;
        }
        auto& list = self->_iResourcesLocations[kind];
        // Appending lets several labels share a kind, and the order kept here decides which
        // partial match comes first.
        list.insert(list.end(), h.ids().begin(), h.ids().end());
    }
    // Only the wait object of the Init that started this listing is stopped.
    if (wait) wait->StopWaiting();
}

std::shared_ptr<WaitForAssetCatalog> AssetCatalogHelper::loadAsset(
    const std::string& kind, const std::string& typeName, const std::string& assetName,
    std::function<void(const AsyncRequest&)> complete, bool hasCallback, bool doNotDestroyOnLoad) {
    if (waitForInit_ && waitForInit_->keepWaiting()) {
        log::error(
            "AssetCatalogHelper is not initialised yet; wait for AssetCatalogHelper.WaitForInit before "
            "loading " +
            assetName);
        return nullptr;
    }
    // An empty kind means that no loader is registered for the type, which is handled like a kind
    // without locations.
    auto it = kind.empty() ? _iResourcesLocations.end() : _iResourcesLocations.find(kind);
    if (it == _iResourcesLocations.end()) {
        log::error(format("No asset found of type: {0}", AssetTypeName(typeName.c_str())));
        return nullptr;
    }
    auto wait = std::make_shared<WaitForAssetCatalog>();
    const std::string* id = FindLocationByName(it->second, assetName);
    if (!id) {
        log::error("No asset found matching: " + assetName);
        return nullptr;
    }
    // Logged as an error, yet the load goes on and the caller can still use the returned wait
    // object.
    if (!hasCallback) log::error("LoadAsset of " + assetName + " was called without a completion callback");
    const AssetLoader* loader = AssetLoaders::get().byKind(kind);
    AssetHandle<void> handle =
        Catalog::get().loadAs(loader ? loader->cppType : std::type_index(typeid(void)), *id);
    wait->OperationHandle = handle;
    // The callback does not keep the wait object alive, so a caller may drop it and still have
    // complete called.
    std::weak_ptr<WaitForAssetCatalog> weakWait = wait;
    handle.onCompleted([handle, complete, weakWait, doNotDestroyOnLoad] {
        // Runs before the wait stops, so a routine waiting on it finds the completion work already
        // done.
        if (complete) complete(handle);
        if (auto w = weakWait.lock()) w->StopWaiting();
        if (!doNotDestroyOnLoad) _asyncOperationHandlesList.push_back(handle);
    });
    return wait;
}

void AssetCatalogHelper::OnSceneUnloaded(Scene*) {
    for (auto& h : _asyncOperationHandlesList)
        if (h.isValidHandle()) h.release();
    _asyncOperationHandlesList.clear();
}

void AssetCatalogHelper::ResetForTests() {
    _instance.reset();
    retired_.clear();
    _asyncOperationHandlesList.clear();
    waitForInit_.reset();
    // Lets the next Init subscribe to the world again.
    unloadSubscribed_ = false;
}

void AssetCatalogInitHandler::awake() { AssetCatalogHelper::Init(DefaultLabelTable()); }

ENGINE_COMPONENT(AssetCatalogInitHandler, "AssetCatalogInitHandler") {}

// The comma expression registers the reset during static initialisation; the bool only gives it a
// place to run.
[[maybe_unused]] static const bool kResetRegistered =
    (registerStaticReset([] { AssetCatalogHelper::ResetForTests(); }), true);
