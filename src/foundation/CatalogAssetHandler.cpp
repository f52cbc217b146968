/*
 * Fills a table of asset locations, one list per asset kind, and turns requested names into
 * location ids against it. The constructor starts a coroutine that lists the labels one after
 * another, then marks the listing done and runs the loads that had to wait. The loads themselves
 * begin in the header's templates, which call resolve for their ids. Coroutine and handler share
 * the alive_ flag, since the handler can be destroyed while a listing is pending.
 */
#include "foundation/CatalogAssetHandler.hpp"

#include "engine/core/Log.hpp"
#include "foundation/AssetCatalogHelper.hpp"

using namespace engine;

// The task gets its own copy of the alive_ pointer, so the flag stays readable after the handler
// is gone.
CatalogAssetHandler::CatalogAssetHandler(LabelTable labelAndTypes, LogFn log) : log_(std::move(log)) {
    startTask(LoadResourcesLocations(this, std::move(labelAndTypes), alive_));
}

// Does not cancel the listing; the coroutine sees the flag when it next resumes and returns
// without touching the handler.
CatalogAssetHandler::~CatalogAssetHandler() { *alive_ = false; }

// Inside this member, log:: still names the engine's namespace, because lookup before :: ignores
// functions.
void CatalogAssetHandler::log(const std::string& m) const {
    if (log_)
        log_(m);
    else
        log::error(m);
}

// Static with by-value parameters, so the table and the flag live in the coroutine frame and need
// no live handler.
Routine CatalogAssetHandler::LoadResourcesLocations(CatalogAssetHandler* self, LabelTable table,
                                                    std::shared_ptr<bool> alive) {
    for (auto& [label, kind] : table) {
        auto h = Catalog::get().listLocations(label, kind);
        co_await h;
        // Must come before any use of self, as the handler may have been destroyed during the
        // wait.
        if (!*alive) co_return;
        // An empty answer is logged and the remaining labels are still listed.
        if (!h.succeeded()) {
            self->log("No resource locations found for " + label);
            continue;
        }
        // Labels of the same kind add to one list, in table order. A label that failed creates no
        // entry here.
        auto& list = self->locations_[kind];
        list.insert(list.end(), h.ids().begin(), h.ids().end());
    }
    *self->done_ = true;
    // done_ is already true, so a load requested while these run begins at once instead of joining
    // the queue being walked.
    auto deferred = std::move(self->deferred_);
    self->deferred_.clear();
    for (auto& d : deferred) d();
}

bool CatalogAssetHandler::resolve(const std::string& kind, const std::string& typeName,
                                  const std::vector<std::string>& names, bool many,
                                  std::vector<std::string>& ids) {
    // An empty kind means no loader is registered for the type; it ends in the same failure as a
    // kind without locations.
    auto it = kind.empty() ? locations_.end() : locations_.find(kind);
    if (it == locations_.end()) {
        log(format("No label found: {0}", AssetTypeName(typeName.c_str())));
        return false;
    }
    // With locations cat_1, dog_1, cat_2 and names dog, cat, the ids become dog_1, cat_1, cat_2.
    // Names that match nothing add no id, and the result is still true.
    if (many) {
        // Every location containing each name, in name order (a location matching two names comes twice).
        for (auto& n : names)
            for (auto& id : it->second)
                if (id.find(n) != std::string::npos) ids.push_back(id);
        return true;
    }
    // Needs at least one name; the single-name Load passes exactly one.
    const std::string* id = FindLocationByName(it->second, names[0]);
    if (!id) {
        log("No asset found: " + names[0]);
        return false;
    }
    // An ordinary line, through the facade's log when there is one.
    if (log_)
        log_(format("Loading asset: {0}", *id));
    else
        log::info(format("Loading asset: {0}", *id));
    ids.push_back(*id);
    return true;
}
