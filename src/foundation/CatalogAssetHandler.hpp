/*
 * Lets callers request assets by name before the label listing has finished. Load wraps the
 * request in a closure that either runs at once or waits in deferred_ until the listing coroutine
 * has gone through the table. The caller gets a CatalogLoad straight away, and closure and
 * CatalogLoad share one State, through which the later start or failure becomes visible.
 */
#pragma once
// The services facade's asset loader: lists a label table once and loads by name, returning the raw
// load handle to the caller, who waits on it and keeps it; nothing is released for the caller.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Catalog.hpp"
#include "engine/core/Routine.hpp"
#include "foundation/AssetCatalogHelper.hpp"

// A load that may still wait for the location listing before it starts.
template <class T>
class CatalogLoad {
  public:
    // Moves from waiting (both flags false) to either started or invalid; handle is meaningful
    // only once started is true.
    struct State {
        bool invalid = false;
        bool started = false;
        engine::AssetHandle<T> handle;
    };
    // A default-made load counts as invalid and therefore as done, so code waiting on it does not
    // hang.
    CatalogLoad() : s_(std::make_shared<State>()) { s_->invalid = true; }
    explicit CatalogLoad(std::shared_ptr<State> s) : s_(std::move(s)) {}
    // Also true while the load waits for the listing; it can still turn false when the name is
    // resolved.
    bool IsValid() const { return !s_->invalid; }
    // A failed lookup counts as done, so check IsValid or Result afterwards.
    bool isDone() const { return s_->invalid || (s_->started && s_->handle.isDone()); }
    engine::AsyncStatus Status() const {
        return s_->started ? s_->handle.status() : engine::AsyncStatus::None;
    }
    T* Result() const { return s_->started ? s_->handle.result() : nullptr; }
    std::vector<T*> Results() const { return s_->started ? s_->handle.results() : std::vector<T*>{}; }
    const engine::AssetHandle<T>& Handle() const { return s_->handle; }
    // Has no effect on a load that is still waiting: it is not cancelled and starts later.
    void Release() const {
        if (s_->started) s_->handle.release();
    }

  private:
    // Copies of a CatalogLoad share this state, so releasing through one affects the others.
    std::shared_ptr<State> s_;
};

class CatalogAssetHandler {
  public:
    using LogFn = std::function<void(const std::string&)>;
    explicit CatalogAssetHandler(LabelTable labelAndTypes, LogFn log = {});
    ~CatalogAssetHandler();

    template <class T>
    CatalogLoad<T> Load(const std::string& assetName) {
        return start<T>({assetName}, false);
    }
    // The list form matches each name as a part of the location and can yield several assets per
    // name.
    template <class T>
    CatalogLoad<T> Load(const std::vector<std::string>& assetNames) {
        return start<T>(assetNames, true);
    }
    bool ListingDone() const { return *done_; }

  private:
    template <class T>
    CatalogLoad<T> start(std::vector<std::string> names, bool many) {
        // The loader registered for T supplies the kind, which is the key into locations_. Without
        // a loader the kind stays empty, and the request waits for the end of the listing before
        // resolve rejects it.
        const engine::AssetLoader* loader = engine::AssetLoaders::get().byType<T>();
        std::string kind = loader ? loader->kind : std::string();
        auto state = std::make_shared<typename CatalogLoad<T>::State>();
        // Captures names and state by value because the closure may run long after this call has
        // returned.
        auto begin = [this, state, kind, names, many]() {
            std::vector<std::string> ids;
            if (!resolve(kind, typeid(T).name(), names, many, ids)) {
                state->invalid = true;
                return;
            }
            // ids[0] exists here: for a single name, resolve returns true only after adding one
            // id.
            state->handle =
                many ? engine::Catalog::get().loadMany<T>(ids) : engine::Catalog::get().load<T>(ids[0]);
            // Set after the handle is stored, since the accessors read the handle as soon as this
            // is true.
            state->started = true;
        };
        // Before the listing reached the type, the load starts once the listing is done.
        if (*done_ || (!kind.empty() && locations_.count(kind)))
            begin();
        else
            deferred_.push_back(begin);
        return CatalogLoad<T>(state);
    }
    bool resolve(const std::string& kind, const std::string& typeName, const std::vector<std::string>& names,
                 bool many, std::vector<std::string>& ids);
    static engine::Routine LoadResourcesLocations(CatalogAssetHandler* self, LabelTable table,
                                                  std::shared_ptr<bool> alive);
    void log(const std::string& m) const;

    // Location ids by asset kind; a kind appears once a label of that kind has been listed
    // successfully.
    std::map<std::string, std::vector<std::string>> locations_;
    // Requests made before their kind was listed, run in request order.
    std::vector<std::function<void()>> deferred_;
    std::shared_ptr<bool> done_ = std::make_shared<bool>(false);
    // Shared with the coroutine, which outlives the handler if a listing is pending at
    // destruction.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    LogFn log_;
};
