/*
 * Reads the manifest into a list of locations and serves loads, label listings and resources from
 * it. A request is queued as a shared state and finished later by one of two systems in the Async
 * phase, which fills in the results, marks it done and runs its callbacks. Location loads share
 * one cache entry per id, holding a strong and a weak reference and a count that completed
 * requests raise and releases lower. Resources are cached apart, by path and type, without
 * counting. The list must be opened before keys can be resolved.
 */
#include "engine/assets/Catalog.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/JsonField.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/FileSystem.hpp"

namespace fs = std::filesystem;

namespace engine {

const std::string& AsyncRequest::error() const {
    static const std::string none = "no request";
    return s_ ? s_->error : none;
}

void AsyncRequest::onCompleted(std::function<void()> fn) const {
    if (!s_ || !fn) return;
    // A finished request has already run its own callbacks, so a late one is queued for the end of
    // the next pass over location requests instead of running inside this call.
    if (s_->done)
        Catalog::get().lateCallbacks_.push_back(std::move(fn));
    else
        s_->completed.push_back(std::move(fn));
}

const std::vector<std::string>& LocationListHandle::ids() const {
    static const std::vector<std::string> none;
    return s_ ? s_->listing : none;
}

Catalog& Catalog::get() {
    static Catalog c;
    return c;
}

Catalog::Catalog() {
    registerStaticReset([] { Catalog::get().reset(); });
}

void Catalog::ensureSystems() {
    if (systems_) return;
    systems_ = true;
    World::get().addSystem(Phase::Async, SystemOrder::Catalogue, "catalogue",
                           [] { Catalog::get().completeRequests(false); });
    World::get().addSystem(Phase::Async, SystemOrder::Resources, "resources",
                           [] { Catalog::get().completeRequests(true); });
}

bool Catalog::open(const std::string& contentRoot) {
    ensureSystems();
    root_ = contentRoot;
    // Cleared before reading, so a failed open leaves an empty list and not the previous
    // manifest's locations.
    locations_.clear();
    open_ = false;
    std::string path = contentRoot + "/catalog.json";
    std::ifstream in(path);
    if (!in) {
        log::error("Asset catalogue not found: " + path);
        return false;
    }
    // With exceptions turned off, malformed JSON comes back as a discarded value, which the next
    // line tests.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("locations") || !j["locations"].is_array()) {
        log::error("Asset catalogue is not valid JSON with a \"locations\" list: " + path);
        return false;
    }
    JsonSite locations{path, "/locations"};
    const auto& list = j["locations"];
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& l = list[i];
        JsonSite site = locations.at(i);
        CatalogLocation loc;
        if (!l.is_object() || readJsonField(l, "id", loc.id, site) != JsonFieldRead::Ok) {
            log::warning(format("Asset catalogue entry {0} without an id skipped in {1}", site.path, path));
            continue;
        }
        // Loads open root + "/" + id: an id that leaves the content folder is refused here, once.
        if (!FileSystem::resolveContent(contentRoot, loc.id, path + ": " + site.path + "/id")) continue;
        // The id serves as the address unless the entry gives its own.
        loc.address = loc.id;
        // A wrongly typed entry is skipped whole, so no half-read location is listed.
        bool ok = readJsonField(l, "address", loc.address, site) != JsonFieldRead::WrongType;
        // The read stands before "&& ok" so that the type is still read when the address was
        // wrong.
        ok = readJsonField(l, "type", loc.type, site) != JsonFieldRead::WrongType && ok;
        if (const auto* labels = jsonArrayField(l, "labels", site)) {
            for (size_t k = 0; k < labels->size(); ++k) {
                // A label that is not a string is logged and dropped, while the entry stays. A
                // "labels" value that is neither a list nor null rejects the whole entry below.
                if ((*labels)[k].is_string())
                    loc.labels.push_back((*labels)[k].get<std::string>());
                else
                    logJsonField(site.at("labels"), std::to_string(k), "a string", (*labels)[k]);
            }
        } else if (l.contains("labels") && !l["labels"].is_null()) {
            ok = false;
        }
        if (!ok) {
            log::warning("Asset catalogue entry " + site.path + " (\"" + loc.id + "\") skipped in " + path);
            continue;
        }
        locations_.push_back(std::move(loc));
    }
    open_ = true;
    return true;
}

// Ids are searched through the whole list before addresses: for "hero", a later entry with that id
// beats an earlier one with that address. The pointer goes into locations_, so the next open()
// invalidates it.
const CatalogLocation* Catalog::find(const std::string& key) const {
    for (auto& l : locations_)
        if (l.id == key) return &l;
    for (auto& l : locations_)
        if (l.address == key) return &l;
    return nullptr;
}

// An unknown label fails the request. A label that exists but has no location of the kind succeeds
// with an empty list.
LocationListHandle Catalog::listLocations(const std::string& label, const std::string& kind) {
    ensureSystems();
    auto s = std::make_shared<AssetRequestState>();
    bool labelKnown = false;
    for (auto& l : locations_) {
        if (std::find(l.labels.begin(), l.labels.end(), label) == l.labels.end()) continue;
        labelKnown = true;
        if (l.type == kind) s->listing.push_back(l.id);
    }
    // The outcome is fixed now; it is reported in the completion phase.
    s->isListing = true;
    s->listingFailed = !labelKnown;
    if (!labelKnown) s->error = "Unknown label: " + label;
    pending_.push_back(s);
    return LocationListHandle(s);
}

// Only queues the request; loading happens in completeRequests. Until then ids holds the keys as
// the caller gave them, which may be addresses.
std::shared_ptr<AssetRequestState> Catalog::request(std::type_index type, std::vector<std::string> ids,
                                                    bool resource) {
    ensureSystems();
    auto s = std::make_shared<AssetRequestState>();
    s->type = type;
    s->ids = std::move(ids);
    s->isResource = resource;
    (resource ? pendingResources_ : pending_).push_back(s);
    return s;
}

// Loads synchronously and keeps a strong reference in the cache, but leaves the handle count
// alone; completeRequests does the counting.
std::shared_ptr<void> Catalog::loadNow(std::type_index type, const std::string& key, std::string& error) {
    const CatalogLocation* loc = find(key);
    if (!loc) {
        error = "No catalogue location \"" + key + "\"";
        return nullptr;
    }
    // Keyed by the location's id, so loads by id and by address share one asset. References to
    // std::map elements survive insertions, so this one stays good if a loader loads further
    // locations.
    Cached& cached = cache_[loc->id];
    if (loc->type == "data") {
        // The strong reference may be gone while someone else still holds the asset. Taking it
        // back from the weak one keeps a single instance instead of loading a second copy.
        if (auto live = cached.weak.lock()) return cached.strong = live;
        auto a = loadDataAsset(root_ + "/" + loc->id, type, error);
        if (a) {
            cached.strong = a;
            cached.weak = a;
        }
        return a;
    }
    const AssetLoader* loader = AssetLoaders::get().byKind(loc->type);
    if (!loader) {
        error = "No loader for assets of type \"" + loc->type + "\" (" + loc->id + ")";
        return nullptr;
    }
    // Results travel as shared_ptr<void> and handles cast them to their own type unchecked, so a
    // mismatch has to be stopped here. Asking for void accepts whatever type the loader yields.
    if (type != std::type_index(typeid(void)) && loader->cppType != type) {
        error = "Location " + loc->id + " is of type \"" + loc->type + "\", not the type asked for";
        return nullptr;
    }
    Cached& c = cached;
    if (auto live = c.weak.lock()) {
        c.strong = live;
        return live;
    }
    auto asset = loader->load(root_ + "/" + loc->id, error);
    if (!asset) {
        if (error.empty()) error = "Could not load " + loc->id;
        return nullptr;
    }
    c.strong = asset;
    c.weak = asset;
    return asset;
}

void Catalog::completeRequests(bool resources) {
    auto& queue = resources ? pendingResources_ : pending_;
    // The batch is moved out first, so a request queued by a callback waits for the next pass and
    // cannot disturb this loop.
    auto batch = std::move(queue);
    queue.clear();
    for (auto& s : batch) {
        if (s->isListing) {
            s->status = s->listingFailed ? AsyncStatus::Failed : AsyncStatus::Succeeded;
        } else if (s->isResource) {
            auto r = loadResourceNow(s->type, s->ids.empty() ? "" : s->ids[0]);
            if (r) {
                s->results.push_back(r);
                s->status = AsyncStatus::Succeeded;
            } else {
                s->status = AsyncStatus::Failed;
                s->error = "Resource not found: " + (s->ids.empty() ? "" : s->ids[0]);
            }
        } else {
            s->status = AsyncStatus::Succeeded;
            std::vector<std::string> resolved;
            // All or nothing: the first key that fails ends the loop and drops the results
            // gathered so far.
            for (auto& key : s->ids) {
                std::string err;
                auto a = loadNow(s->type, key, err);
                if (!a) {
                    s->status = AsyncStatus::Failed;
                    s->error = err;
                    s->results.clear();
                    break;
                }
                s->results.push_back(a);
                // The key may be an address, but cache_ is keyed by id, and the release needs the
                // id.
                resolved.push_back(find(key)->id);
            }
            if (s->status == AsyncStatus::Succeeded) {
                // Counts are raised once every key has loaded, one per occurrence: a request for
                // the same id twice adds 2, and its release takes 2 away.
                for (auto& id : resolved) ++cache_[id].handles;
                s->ids = resolved;
            } else {
                log::error("Asset load failed: " + s->error);
                // Assets loaded before the failure are let go, except those that other requests
                // still count.
                for (auto& id : resolved)
                    if (cache_[id].handles == 0) cache_[id].strong.reset();
                s->ids.clear();
            }
        }
        s->progress = 1.f;
        // Set before the callbacks run, so they see a finished request, and anything they
        // subscribe to it goes to the late queue.
        s->done = true;
        auto callbacks = std::move(s->completed);
        s->completed.clear();
        for (auto& cb : callbacks) {
            // An exception in one callback must not keep the remaining callbacks and requests from
            // completing.
            try {
                cb();
            } catch (const std::exception& e) {
                log::error(std::string("A catalogue completion callback threw: ") + e.what());
            }
        }
    }
    // Late callbacks run after the batch, so one added during this batch still runs in this pass.
    // One added by a late callback, or during the resource pass, waits for the next pass over
    // location requests.
    if (!resources && !lateCallbacks_.empty()) {
        auto late = std::move(lateCallbacks_);
        lateCallbacks_.clear();
        for (auto& cb : late) {
            try {
                cb();
            } catch (const std::exception& e) {
                log::error(std::string("A catalogue completion callback threw: ") + e.what());
            }
        }
    }
}

void Catalog::releaseRequest(AssetRequestState& s) {
    // Copies of a handle share this state; the flag makes the count drop once however many of them
    // are released.
    if (s.released) return;
    s.released = true;
    // Resources carry no count, and a failed load has already given its assets up.
    if (!s.isResource && s.done && s.status == AsyncStatus::Succeeded) {
        for (auto& id : s.ids) {
            auto it = cache_.find(id);
            // reset() may have emptied the cache since the load.
            if (it == cache_.end()) continue;
            if (--it->second.handles <= 0) {
                it->second.handles = 0;
                // The weak reference stays, so an asset still held elsewhere can be found again by
                // loadNow.
                it->second.strong.reset();
            }
        }
    }
    s.results.clear();
}

std::string Catalog::resourceFile(const std::string& path) const {
    // Any ".." is refused, even inside a name such as "a..b".
    if (path.empty() || path.find("..") != std::string::npos) return {};
    // A resource path is relative to the resources folder; an absolute one would replace it.
    if (path.front() == '/') {
        log::error(format("Resource path '{0}' refused: it leaves the content folder", path));
        return {};
    }
    fs::path full = fs::path(root_) / "resources" / path;
    fs::path dir = full.parent_path();
    // The path comes without an extension: "ui/icon" finds resources/ui/icon.png, while
    // "ui/icon.png" would look for a file whose stem is "icon.png".
    std::string stem = full.filename().string();
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return {};
    std::vector<std::string> matches;
    for (auto& e : fs::directory_iterator(dir, ec)) {
        if (!e.is_regular_file()) continue;
        std::string name = e.path().filename().string();
        if (name.size() > 10 && name.ends_with(".meta.json")) continue;
        if (e.path().stem().string() == stem) matches.push_back(e.path().string());
    }
    // Directory order is unspecified; sorting makes the choice stable, so icon.json is taken
    // before icon.png.
    std::sort(matches.begin(), matches.end());
    return matches.empty() ? std::string() : matches.front();
}

std::vector<std::string> Catalog::resourcePathsIn(const std::string& folder) const {
    std::vector<std::string> out;
    if (folder.find("..") != std::string::npos || (!folder.empty() && folder.front() == '/')) return out;
    fs::path dir = fs::path(root_) / "resources" / folder;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return out;
    for (auto& e : fs::directory_iterator(dir, ec)) {
        if (!e.is_regular_file()) continue;
        std::string name = e.path().filename().string();
        if (name.ends_with(".meta.json")) continue;
        out.push_back((folder.empty() ? "" : folder + "/") + e.path().stem().string());
    }
    std::sort(out.begin(), out.end());
    // hero.json and hero.png both give "hero", which is listed once. unique needs the sorted
    // order, as it drops adjacent duplicates.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// The type is part of the key, so one path can be cached as several types. The loader is chosen by
// the type, not the extension. Failures are not cached, so the next call tries again.
std::shared_ptr<void> Catalog::loadResourceNow(std::type_index type, const std::string& path, bool quiet) {
    std::string key = path + "|" + type.name();
    if (auto it = resources_.find(key); it != resources_.end()) return it->second;
    const AssetLoader* loader = AssetLoaders::get().byType(type);
    std::string file = resourceFile(path);
    if (file.empty() || !loader) {
        if (!quiet) log::warning("Resource not found: " + path);
        return nullptr;
    }
    std::string err;
    auto r = loader->load(file, err);
    if (!r) {
        if (!quiet) log::warning("Resource " + path + " could not be loaded: " + err);
        return nullptr;
    }
    resources_[key] = r;
    return r;
}

void Catalog::unloadResource(const std::string& path) {
    // The separator ends the path, so unloading "ui/icon" drops every type cached for it but
    // leaves "ui/icon2" alone.
    std::string prefix = path + "|";
    for (auto it = resources_.begin(); it != resources_.end();) {
        if (it->first.compare(0, prefix.size(), prefix) == 0)
            it = resources_.erase(it);
        else
            ++it;
    }
}

// The manifest, its root and the registered systems stay, so loading can go on without another
// open().
void Catalog::reset() {
    cache_.clear();
    resources_.clear();
    pending_.clear();
    pendingResources_.clear();
    lateCallbacks_.clear();
}

size_t Catalog::liveAssetCount() const {
    size_t n = 0;
    // Testing the weak reference also counts assets the cache has let go but others still hold.
    // Resources are not included.
    for (auto& [id, c] : cache_) n += !c.weak.expired();
    return n;
}

}  // namespace engine
