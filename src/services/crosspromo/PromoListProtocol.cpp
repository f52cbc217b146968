/*
 * Keeps one promoted-app list and its files cached on disk, for three list kinds that differ in
 * folder layout, logging and the way they report readiness. CheckVersion is the entry: it fetches
 * the version text, then accepts the cache, goes on to DownloadFiles, or falls back to what is on
 * disk when the text is unusable. The outcome reaches the owner through the referenced ready flag
 * and version string and through onCacheComplete. setUp has to run first, because it sets the path
 * the cached list is read from and written to.
 */
#include "services/crosspromo/PromoListProtocol.hpp"

#include <filesystem>
#include <memory>

#include "engine/core/Log.hpp"
#include "engine/core/WorkerPool.hpp"
#include "engine/image/Png.hpp"
#include "engine/image/Resize.hpp"
#include "engine/platform/Http.hpp"
#include "engine/platform/HttpPicture.hpp"
#include "engine/platform/Preferences.hpp"
#include "engine/platform/Reachability.hpp"
#include "foundation/Log.hpp"
#include "foundation/StorageManager.hpp"
#include "services/crosspromo/CrossPromoSettings.hpp"
#include "services/crosspromo/PromoNames.hpp"
#include "services/crosspromo/PromoRecords.hpp"

using Library::Extensions::StorageManager;
using namespace engine;

namespace crosspromo {

namespace {
// Side in pixels of the square that icons of both the icon and the video list are scaled to.
constexpr int kIconDimension = 256;

const char* listName(ListKind k) {
    switch (k) {
        case ListKind::Icons:
            return "MoreApps";
        case ListKind::Videos:
            return "InterstitialVideoMoreApp";
        case ListKind::Store:
            return "ZibboStore";
    }
    return "?";
}

// A request that is never sent when no base is set or the network is unreachable: it fails with
// a reason and no request leaves the machine.
struct TextFetch {
    HttpHandle request;
    std::string refusal;
    bool noStore = false;  // no file store is configured: waiting for the network cannot help
    // A refusal counts as done, so a routine waiting on a request that was never sent goes on at
    // once.
    bool done() const { return !refusal.empty() || (request && request->done()); }
    bool ok() const { return refusal.empty() && request && request->succeeded(); }
    std::string errorText() const { return !refusal.empty() ? refusal : request ? request->errorText() : ""; }
    std::string body() const { return ok() ? request->text() : std::string(); }
};

// The address is tested before the network. A missing or non-https base sets noStore, which keeps
// CheckVersion from starting a retry loop that no returning connection could end.
TextFetch fetchText(const std::string& path, double timeout) {
    TextFetch f;
    const std::string url = CrossPromoSettings::get().urlOf(path);
    if (url.empty() || !isDownloadLink(url)) {
        f.refusal = url.empty() ? "the file store's base address is not set"
                                : "the file store's base address is not https";
        f.noStore = true;
    } else if (!Reachability::reachable())
        f.refusal = "the network is not reachable";
    else
        f.request = Http::getText(url, timeout);
    return f;
}
}  // namespace

// The owner, the flag and both strings are held by reference, so they must outlive this object and
// its running routines. Writes to them here are seen by the owner directly.
PromoListProtocol::PromoListProtocol(Config config, Component& owner, bool& ready, std::string& latestVersion,
                                     std::string& jsonLocalPath)
    : config_(std::move(config)),
      owner_(owner),
      ready_(ready),
      latestVersion_(latestVersion),
      jsonLocalPath_(jsonLocalPath) {}

void PromoListProtocol::log(const std::string& message) const {
    if (config_.kind == ListKind::Icons)
        Log::Print(message);
    else
        log::info(message);
}

void PromoListProtocol::logError(const std::string& message) const {
    if (config_.kind == ListKind::Icons)
        Log::PrintError(message);
    else
        log::error(message);
}

void PromoListProtocol::setUp() {
    if (config_.kind != ListKind::Icons) StorageManager::TouchPath(StorageManager::ExternalLocation());
    // The cached list sits beside the version folders, not inside one, so it can be located before
    // any version is known.
    jsonLocalPath_ = config_.folder + "/" + config_.cachedJsonName;
}

std::string PromoListProtocol::GetCurrentVersion() const {
    return Preferences::getString(config_.versionPref, "");
}

// With version "7" and file "a.png" this gives "ZibboStore/7/a.png" for the store, but
// "MoreApps/a.png" for icons. The versioned kinds therefore need latestVersion_ set before the
// call.
std::string PromoListProtocol::cachedPath(const std::string& fileName) const {
    if (config_.kind == ListKind::Icons) return config_.folder + "/" + fileName;
    return config_.folder + "/" + latestVersion_ + "/" + fileName;
}

// Flattens the JSON into one ordered file list. A list without entries is treated as invalid,
// because filesExist is true for zero files and an empty list would otherwise pass as a complete
// cache.
std::optional<ListContents> PromoListProtocol::parse(const std::string& text) const {
    std::string error;
    ListContents out;
    switch (config_.kind) {
        case ListKind::Icons: {
            auto d = parseMoreAppData(text, error);
            if (!d) break;
            log(std::to_string(d->moreApps.size()));
            if (d->moreApps.empty()) return std::nullopt;
            for (size_t i = 0; i < d->moreApps.size(); ++i)
                out.files.push_back({d->moreApps[i].imageLink,
                                     "moreApps[" + std::to_string(i) + "].imageLink",
                                     true,
                                     kIconDimension,
                                     kIconDimension,
                                     {}});
            return out;
        }
        case ListKind::Videos: {
            auto d = parseVideoMoreAppData(text, error);
            if (!d) break;
            log::info(std::to_string(d->moreApps.size()));
            if (d->moreApps.empty()) return std::nullopt;
            for (size_t i = 0; i < d->moreApps.size(); ++i)
                out.files.push_back({d->moreApps[i].iconLink,
                                     "moreApps[" + std::to_string(i) + "].iconLink",
                                     true,
                                     kIconDimension,
                                     kIconDimension,
                                     {}});
            // Videos follow after all the icons: three entries give six files, icons at 0 to 2 and
            // videos at 3 to 5. The zero sizes are not used, since only pictures are scaled.
            for (size_t i = 0; i < d->moreApps.size(); ++i)
                out.files.push_back({d->moreApps[i].videoLink,
                                     "moreApps[" + std::to_string(i) + "].videoLink",
                                     false,
                                     0,
                                     0,
                                     {}});
            return out;
        }
        case ListKind::Store: {
            auto d = parseZibboStoreData(text, error);
            if (!d) {
                log::error("ZibboStoreData parsing failed: " + error);
                return std::nullopt;
            }
            log::info("ZibboStoreData Count: " + std::to_string(d->data.size()));
            if (d->data.empty()) return std::nullopt;
            const auto dims = Plovik::Modules::ZibboStore::NEW::BlockDimensionMap(*d);
            for (size_t i = 0; i < d->data.size(); ++i) {
                const auto& item = d->data[i];
                ListFile f{item.imageURL, "data[" + std::to_string(i) + "].imageURL", true, 0, 0, {}};
                // Width comes first, then height; the key has to match the format used by the
                // dimension map.
                const std::string key =
                    std::to_string(item.blockWidth) + "x" + std::to_string(item.blockHeight);
                if (auto it = dims.find(key); it != dims.end()) {
                    f.width = it->second.first;
                    f.height = it->second.second;
                } else {
                    // The tile stays in the list with size 0 x 0. The gap does not make parsing
                    // fail; DownloadFiles stops when it reaches this tile.
                    f.missingBlock = key;
                }
                out.files.push_back(std::move(f));
            }
            return out;
        }
    }
    // Icon and video lists.
    log("Exception caught: " + error);
    return std::nullopt;
}

// Tests presence only, not content. The name is vetted before it is joined to a path, so a cached
// list with an unusable name counts as incomplete.
bool PromoListProtocol::filesExist(const ListContents& list) const {
    for (const ListFile& f : list.files) {
        const std::string name = fileNameOf(f.link);
        if (!isSafeFileName(name) || !StorageManager::IsFileExist(cachedPath(name))) return false;
    }
    return true;
}

// Re-reads the cached list and looks for its files under the current latestVersion_, so the answer
// depends on which version is set at that moment. A missing or unparsable list gives false.
bool PromoListProtocol::CheckLocalFiles() {
    bool result = false;
    if (StorageManager::IsFileExist(jsonLocalPath_)) {
        if (auto list = parse(StorageManager::ReadNow(jsonLocalPath_, ""))) result = filesExist(*list);
    }
    if (config_.kind == ListKind::Videos)
        log::info(std::string("InterstitialVideoMoreApp: All files exist: ") + (result ? "True" : "False"));
    else if (config_.kind == ListKind::Store)
        log::info(std::string("ZibboStore: All files exist: ") + (result ? "True" : "False"));
    return result;
}

Routine PromoListProtocol::CheckVersion() {
    if (config_.kind == ListKind::Videos) log::info("Checking Video More App Version");
    if (config_.kind == ListKind::Store) log::info("Checking Zibbo Store Version");
    TextFetch fetch = fetchText(config_.versionPath, kVersionTimeout);
    // Capturing by reference works here because fetch lives in this coroutine's frame for the
    // whole wait.
    co_await waitUntil([&fetch] { return fetch.done(); });
    bool ok = fetch.ok();
    std::string version;
    if (!ok) {
        log::warning(std::string(listName(config_.kind)) +
                     ": version text not received: " + fetch.errorText());
    } else {
        version = trimVersion(fetch.body());
        // The text becomes part of cached paths, so it is vetted before it reaches latestVersion_.
        // Empty text fails too, so on a first run the empty stored version can never equal the new
        // one below.
        if (!isSafeVersion(version)) {
            log::warning(std::string(listName(config_.kind)) +
                         ": the version text is not a safe folder name (1 to 64 of letters, digits, \".\", "
                         "\"_\", \"-\"): field version");
            ok = false;
        }
    }
    if (ok) {
        latestVersion_ = version;
        log("Latest version: " + latestVersion_);
        if (latestVersion_ == GetCurrentVersion()) {
            // An equal version is not enough on its own: files may have gone missing since it was
            // stored, and then the download runs again under the same version.
            if (CheckLocalFiles()) {
                if (config_.kind != ListKind::Icons) {
                    log::info("All required files are already downloaded.");
                    ready_ = true;
                }
                if (onCacheComplete) onCacheComplete();
                co_return;
            }
            if (config_.kind == ListKind::Icons)
                StorageManager::EraseEverything();
            else
                log::info("Delete all & re download files.");
        }
        co_await DownloadFiles();
        co_return;
    }
    log("Version check failed");
    // Without a fresh version text, the stored version selects the folder, so files cached earlier
    // can still be used. A stored "7" makes the check below look in "ZibboStore/7/".
    if (config_.kind != ListKind::Icons) {
        const std::string stored = GetCurrentVersion();
        // A stored version that is not a safe name names no cache folder.
        latestVersion_ = isSafeVersion(stored) ? stored : std::string();
    }
    // Icon paths carry no version, so icons can be checked without one. For the other lists an
    // empty version would point at no version folder.
    ready_ = (config_.kind == ListKind::Icons || !latestVersion_.empty()) && CheckLocalFiles();
    if (ready_ && onCacheComplete) onCacheComplete();
    // Only the icon list retries by itself, and only when its cache cannot serve. The retrying_
    // test keeps a second wait loop from starting beside a running one.
    if (config_.kind == ListKind::Icons && !ready_ && !retrying_ && !fetch.noStore)
        owner_.startRoutine(RetryWhenOnline());
}

// An empty reason means the request itself failed, and just the list's own line is logged. This
// does not end the download; the caller has to return afterwards.
void PromoListProtocol::fileFailed(const ListFile& file, const std::string& why) {
    if (!why.empty()) log::warning(std::string(listName(config_.kind)) + ": " + file.field + ": " + why);
    switch (config_.kind) {
        case ListKind::Icons:
            log("Failed to download " + file.link);
            break;
        case ListKind::Videos:
            log::info(std::string(file.picture ? "InterstitialVideoMoreApp: Failed to download Icon >>"
                                               : "InterstitialVideoMoreApp: Failed to download Video >>") +
                      file.link);
            break;
        case ListKind::Store:
            log::info("ZibboStore: Failed to download Icon >>" + file.link);
            break;
    }
    ready_ = false;
}

void PromoListProtocol::deleteListFolder() {
    std::error_code ec;
    // The error_code overload reports a failed lookup as false instead of throwing. The two parts
    // are joined without a separator, so the storage location has to end with one.
    const bool exists =
        std::filesystem::is_directory(StorageManager::ExternalLocation() + config_.folder, ec);
    if (exists && !StorageManager::DeleteDirectory(config_.folder))
        log::warning(std::string(listName(config_.kind)) + ": could not delete the folder " + config_.folder);
    if (config_.kind != ListKind::Icons) StorageManager::TouchPath(StorageManager::ExternalLocation());
}

// Relies on latestVersion_ as set by CheckVersion. Files are fetched one at a time and the first
// failure ends the run; files written so far stay, while the cached list and the stored version
// are not updated.
Routine PromoListProtocol::DownloadFiles() {
    log(config_.kind == ListKind::Store ? "Downloading Zibbo Store files" : "Downloading more apps");
    TextFetch fetch = fetchText(config_.jsonPath, kListTimeout);
    co_await waitUntil([&fetch] { return fetch.done(); });
    if (!fetch.ok()) {
        switch (config_.kind) {
            case ListKind::Icons:
                log("Failed to get json");
                ready_ = false;
                break;
            case ListKind::Videos:
                log::error("Json download failed: " + fetch.errorText());
                ready_ = false;
                break;
            case ListKind::Store:
                log::error("json download failed" + fetch.errorText());
                ready_ = CheckLocalFiles();
                break;
        }
        co_return;
    }
    const std::string text = fetch.body();
    if (config_.kind != ListKind::Icons) log::info("Json: " + text);
    auto list = parse(text);
    if (!list) {
        if (config_.kind == ListKind::Store)
            log::error("Zibbo Store json parsing failed");
        else
            ready_ = false;
        // This removes the whole list folder, with the cached list and any version folders in it,
        // so later local checks find no list and report false.
        deleteListFolder();
        co_return;
    }
    if (config_.kind == ListKind::Videos) log::info("Valid JSON");
    if (config_.kind == ListKind::Store) log::info("Zibbo Store json parsed successfully");

    for (const ListFile& file : list->files) {
        const std::string name = fileNameOf(file.link);
        if (config_.kind == ListKind::Videos)
            log::info(std::string(file.picture ? "Downloading Icon >>" : "Downloading Video >>") + file.link);
        if (config_.kind == ListKind::Store) log::info("Downloading image: " + file.link);
        if (!isDownloadLink(file.link)) {
            fileFailed(file, "the link is not https and is not requested");
            co_return;
        }
        if (!isSafeFileName(name)) {
            fileFailed(file, "the link does not end in a usable file name");
            co_return;
        }
        // Tested again before each file, since the connection can drop during the earlier waits.
        if (!Reachability::reachable()) {
            fileFailed(file, "the network is not reachable");
            co_return;
        }
        std::vector<uint8_t> bytes;
        if (file.picture) {
            HttpPictureHandle picture = Http::getPicture(file.link, kPictureTimeout);
            co_await waitUntil([picture] { return picture->done(); });
            if (!picture->succeeded()) {
                fileFailed(file, {});
                co_return;
            }
            // Scaling needs a target size, so one tile without a known size stops the whole
            // download, not just that tile.
            if (!file.missingBlock.empty()) {
                logError("Block dimension not found for " + file.missingBlock);
                ready_ = false;
                co_return;
            }
            // Scaling and encoding are pixel work for the pool.
            auto source = std::make_shared<Picture>(*picture->takePicture());
            const int w = file.width, h = file.height;
            // The lambda shares ownership of the pixels, so they stay alive even if this routine
            // is stopped while the worker runs. It uses no members, because it runs off the main
            // thread.
            auto task = WorkerPool::shared().submit(
                [source, w, h] { return encodePng(resizePicture(*source, w, h)); });
            co_await waitUntil([task] { return task.done(); });
            // An empty result is treated as a failed encode, so no zero-length picture is written.
            if (!task.completed() || task.result().empty()) {
                fileFailed(file, "the picture could not be scaled and encoded");
                co_return;
            }
            bytes = task.result();
        } else {
            HttpHandle video;
            video = Http::request(file.link, {kVideoTimeout, kVideoTimeout, Http::kBytesCap}, false);
            co_await waitUntil([video] { return video->done(); });
            if (!video->succeeded()) {
                fileFailed(file, {});
                co_return;
            }
            // Videos are stored byte for byte as received, unlike pictures, which are re-encoded.
            bytes = video->bytes();
        }
        // The name comes from the link unchanged, so a picture linked as "a.jpg" keeps that name
        // although its data is PNG.
        const std::string path = cachedPath(name);
        if (!StorageManager::Write(path, bytes)) {
            logError(std::string(listName(config_.kind)) + ": could not write " + path);
            ready_ = false;
            co_return;
        }
        if (config_.kind == ListKind::Videos)
            log::info(std::string(file.picture
                                      ? "InterstitialVideoMoreApp: Icon downloaded and saved to: "
                                      : "InterstitialVideoMoreApp: Video downloaded and saved to: ") +
                      path);
        if (config_.kind == ListKind::Store) log::info("Image downloaded and saved to " + path);
    }

    // Every file is on disk: only now do the list and the version change.
    if (!filesExist(*list)) {
        ready_ = false;
        co_return;
    }
    // The list goes before the version. If the run ends between the two, a new version still
    // differs from the stored one at the next check, and the files are fetched again.
    if (!StorageManager::Write(jsonLocalPath_, text)) {
        logError(std::string(listName(config_.kind)) + ": could not write " + jsonLocalPath_);
        ready_ = false;
        co_return;
    }
    // Icons have no version folder to clean up, and their ready flag is left to the callback.
    if (config_.kind == ListKind::Icons) {
        Preferences::setString(config_.versionPref, latestVersion_);
        Preferences::save();
        if (onCacheComplete) onCacheComplete();
        co_return;
    }
    // Has to run before the preference changes, because it reads the stored version to find the
    // old folder. If deletion fails, the old version stays stored and the next check still knows
    // which folder to remove.
    if (!DeleteCurrentVersion()) {
        ready_ = false;
        co_return;
    }
    Preferences::setString(config_.versionPref, latestVersion_);
    Preferences::save();
    ready_ = true;
    if (onCacheComplete) onCacheComplete();
}

bool PromoListProtocol::DeleteCurrentVersion() {
    const std::string stored = GetCurrentVersion();
    // With "6" stored and "7" in use, folder "6" goes. Equal versions must stop here, or the files
    // just downloaded would be deleted.
    if (stored.empty() || stored == latestVersion_) return true;
    if (!isSafeVersion(stored)) {
        log::warning(std::string(listName(config_.kind)) +
                     ": the stored version is not a safe folder name; "
                     "nothing is deleted");
        // Success is returned so that the caller goes on and replaces the unusable stored value
        // with the new version.
        return true;
    }
    log::info("Deleting " + config_.folder + "/" + stored);
    const std::string folder = config_.folder + "/" + stored;
    std::error_code ec;
    // A folder that is already gone counts as deleted; otherwise the new version could not be
    // stored.
    if (!std::filesystem::is_directory(StorageManager::ExternalLocation() + folder, ec)) return true;
    if (!StorageManager::DeleteDirectory(folder)) {
        log::error(std::string(listName(config_.kind)) + ": could not delete " + config_.folder + "/" +
                   stored);
        return false;
    }
    return true;
}

// Polls every RetryDelay seconds until the network is reachable, then hands over to a new
// CheckVersion. The "5s" in the log text is fixed and has to be changed together with RetryDelay.
Routine PromoListProtocol::RetryWhenOnline() {
    retrying_ = true;
    log("Waiting for internet connection...");
    while (true) {
        co_await waitSeconds(RetryDelay);
        if (Reachability::reachable()) {
            log("Internet back! Retrying more apps...");
            // Cleared before the restart, because CheckVersion begins a new wait only while this
            // is false. Left set, another failed check would end the retries.
            retrying_ = false;
            // Started as a separate routine, so this one finishes and repeated rounds do not nest
            // inside each other.
            owner_.startRoutine(CheckVersion());
            co_return;
        }
        log("Still offline... retrying in 5s");
    }
}

}  // namespace crosspromo
