#pragma once
// The download-and-cache protocol shared by the three cross-promotion lists. A short version text
// decides whether the cached copy is current; when it is not, the JSON list is fetched and kept in
// memory, then every picture or video it names is fetched and written into the list's own folder
// ("<folder>/" for the icon list, "<folder>/<version>/" for the others). Only once every file is on
// disk is the list written (atomically) and the version stored, so an interrupted download leaves
// the previous list and version whole. Every name that reaches the disk is checked first, and
// every request is https only. Main thread; the routines belong to the handler that owns this.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Routine.hpp"

namespace crosspromo {

enum class ListKind { Icons, Videos, Store };

// One file a list names, in fetch order.
struct ListFile {
    std::string link;
    std::string field;  // "moreApps[2].imageLink", for log lines
    bool picture = true;
    int width = 0, height = 0;  // pictures are scaled to this; 0 x 0: no size known for the tile
    std::string missingBlock;   // store tiles without a size: their block name
};

struct ListContents {
    std::vector<ListFile> files;
};

class PromoListProtocol {
  public:
    struct Config {
        ListKind kind = ListKind::Icons;
        std::string versionPath;     // below the file store's base address
        std::string jsonPath;        // below the file store's base address
        std::string folder;          // "MoreApps", "VideoMoreApp", "ZibboStore"
        std::string cachedJsonName;  // file name of the cached list inside the folder
        std::string versionPref;     // preference key of the stored version
    };
    static constexpr double kVersionTimeout = 15;
    static constexpr double kListTimeout = 30;
    static constexpr double kPictureTimeout = 30;
    static constexpr double kVideoTimeout = 120;
    static constexpr float RetryDelay = 5;

    PromoListProtocol(Config config, engine::Component& owner, bool& ready, std::string& latestVersion,
                      std::string& jsonLocalPath);

    // The icon list builds its entries here once its cache is complete (the other lists set their
    // ready flag themselves).
    std::function<void()> onCacheComplete;

    // Sets the cached list's path ("<folder>/<name>").
    void setUp();
    engine::Routine CheckVersion();
    engine::Routine DownloadFiles();
    engine::Routine RetryWhenOnline();
    bool CheckLocalFiles();
    bool retrying() const { return retrying_; }

    std::string GetCurrentVersion() const;
    // Deletes the stored version's folder when it differs from the one in use; false on failure.
    bool DeleteCurrentVersion();
    // Where a cached file of the version in use lives (below the storage folder).
    std::string cachedPath(const std::string& fileName) const;
    // The list's files, or nothing (logged as the list's own parse texts) when it is not valid.
    std::optional<ListContents> parse(const std::string& text) const;
    const Config& config() const { return config_; }

  private:
    void log(const std::string& message) const;
    void logError(const std::string& message) const;
    bool filesExist(const ListContents& list) const;
    // The failure lines of a file that was not fetched, and the ready flag cleared.
    void fileFailed(const ListFile& file, const std::string& why);
    void deleteListFolder();

    Config config_;
    engine::Component& owner_;
    bool& ready_;
    std::string& latestVersion_;
    std::string& jsonLocalPath_;
    bool retrying_ = false;
};

}  // namespace crosspromo
