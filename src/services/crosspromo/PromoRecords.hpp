#pragma once
// The three downloaded lists as records, read by field name: other fields are ignored and missing
// ones stay empty. A field of the wrong type makes the list unreadable (the error names the field).
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Plovik::Modules::MoreApps {
struct MoreAppData {
    struct MoreApp {
        std::string imageLink;
        std::string storeLink;
    };
    std::vector<MoreApp> moreApps;
};
}  // namespace Plovik::Modules::MoreApps

namespace Plovik::Modules::InterstitialVideoMoreApp::Scripts {
struct VideoMoreAppData {
    struct VideoMoreApp {
        std::string appName, videoLink, iconLink, storeLink, appleAppId, campaignParameter;
    };
    std::vector<VideoMoreApp> moreApps;
};
using VideoMoreApp = VideoMoreAppData::VideoMoreApp;
}  // namespace Plovik::Modules::InterstitialVideoMoreApp::Scripts

namespace Plovik::Modules::ZibboStore::NEW {
struct ZibboStoreDimensionsBlock {
    std::string block;  // "<width in cells>x<height in cells>"
    int width = 0;      // picture size in pixels
    int height = 0;
};
struct ZibboStoreItemSerializable {
    std::string title, imageURL, appLink;
    int blockHeight = 0;
    int blockWidth = 0;
    std::string tags;
    std::string ToString() const;
};
struct ZibboStoreData {
    std::vector<ZibboStoreDimensionsBlock> blockDimensions;
    std::vector<ZibboStoreItemSerializable> data;
};
// The tile sizes by block name: the first of a repeated name wins and a width or height outside
// 1 to 2048 is left out, each with a log line naming the list and the entry.
std::map<std::string, std::pair<int, int>> BlockDimensionMap(const ZibboStoreData& list);
}  // namespace Plovik::Modules::ZibboStore::NEW

namespace crosspromo {
// Each returns the record, or nothing with the parse error (naming the field) in error.
std::optional<Plovik::Modules::MoreApps::MoreAppData> parseMoreAppData(const std::string& text,
                                                                       std::string& error);
std::optional<Plovik::Modules::InterstitialVideoMoreApp::Scripts::VideoMoreAppData> parseVideoMoreAppData(
    const std::string& text, std::string& error);
std::optional<Plovik::Modules::ZibboStore::NEW::ZibboStoreData> parseZibboStoreData(const std::string& text,
                                                                                    std::string& error);
}  // namespace crosspromo
