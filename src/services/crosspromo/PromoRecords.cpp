/*
 * Turns JSON text into typed records and builds the tile size table from a store list. Each parse
 * function first calls parseRoot for a root object, then lets a Reader copy the known fields of
 * each array entry into a new record. The first mismatch marks the Reader as failed, and the
 * partly filled record is then dropped, so a caller gets a whole list or none.
 */
#include "services/crosspromo/PromoRecords.hpp"

#include <nlohmann/json.hpp>

#include "engine/core/Log.hpp"

using nlohmann::json;

namespace {
// Holds a reference to the caller's error string, so that string must outlive the Reader. One
// Reader serves one list: failed is never reset.
struct Reader {
    std::string& error;
    bool failed = false;

    void fail(const std::string& path, const char* expected, const json& found) {
        // str and integer don't look at failed, so further fields of a bad entry can still end up
        // here; returning early keeps the message of the first mismatch.
        if (failed) return;
        failed = true;
        error = path + ": expected " + expected + ", found " + found.type_name();
    }
    void str(const json& o, const std::string& path, const char* key, std::string& out) {
        auto it = o.find(key);
        // A null counts as absent, and out keeps the default the record gave it.
        if (it == o.end() || it->is_null()) return;
        if (!it->is_string()) return fail(path + "." + key, "a string", *it);
        out = it->get<std::string>();
    }
    void integer(const json& o, const std::string& path, const char* key, int& out) {
        auto it = o.find(key);
        if (it == o.end() || it->is_null()) return;
        // A number written as 2.0 is stored as a float and is refused, although its value is
        // whole.
        if (!it->is_number_integer()) return fail(path + "." + key, "an integer", *it);
        const auto v = it->get<int64_t>();
        // Checked in 64 bits before narrowing: 2147483648 is one past INT32_MAX and is reported
        // instead of wrapping to a negative int.
        if (v < INT32_MIN || v > INT32_MAX) return fail(path + "." + key, "a 32-bit integer", *it);
        out = static_cast<int>(v);
    }
    // Calls each(entry, path) for every element of the array at key (absent: none).
    template <class F>
    void array(const json& o, const char* key, F each) {
        auto it = o.find(key);
        if (it == o.end() || it->is_null()) return;
        if (!it->is_array()) return fail(key, "an array", *it);
        // Tests failed on each turn because the callback reports a bad field only through that
        // flag, not through a return value.
        for (size_t i = 0; i < it->size() && !failed; ++i) {
            const json& e = (*it)[i];
            const std::string path = std::string(key) + "[" + std::to_string(i) + "]";
            if (!e.is_object()) return fail(path, "an object", e);
            each(e, path);
        }
    }
};

std::optional<json> parseRoot(const std::string& text, std::string& error) {
    // With exceptions turned off, bad text comes back as a discarded value, which has to be tested
    // before the root is used. Empty text ends up here too.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        error = "not JSON";
        return std::nullopt;
    }
    if (!root.is_object()) {
        error = std::string("expected an object, found ") + root.type_name();
        return std::nullopt;
    }
    return root;
}
}  // namespace

namespace crosspromo {

std::optional<Plovik::Modules::MoreApps::MoreAppData> parseMoreAppData(const std::string& text,
                                                                       std::string& error) {
    auto root = parseRoot(text, error);
    if (!root) return std::nullopt;
    Plovik::Modules::MoreApps::MoreAppData d;
    Reader r{error};
    // The record is added before its fields are read, so an entry with missing fields still takes
    // a place and record indexes match those in the list.
    r.array(*root, "moreApps", [&](const json& e, const std::string& path) {
        auto& m = d.moreApps.emplace_back();
        r.str(e, path, "imageLink", m.imageLink);
        r.str(e, path, "storeLink", m.storeLink);
    });
    if (r.failed) return std::nullopt;
    return d;
}

std::optional<Plovik::Modules::InterstitialVideoMoreApp::Scripts::VideoMoreAppData> parseVideoMoreAppData(
    const std::string& text, std::string& error) {
    auto root = parseRoot(text, error);
    if (!root) return std::nullopt;
    Plovik::Modules::InterstitialVideoMoreApp::Scripts::VideoMoreAppData d;
    Reader r{error};
    r.array(*root, "moreApps", [&](const json& e, const std::string& path) {
        auto& m = d.moreApps.emplace_back();
        r.str(e, path, "appName", m.appName);
        r.str(e, path, "videoLink", m.videoLink);
        r.str(e, path, "iconLink", m.iconLink);
        r.str(e, path, "storeLink", m.storeLink);
        r.str(e, path, "appleAppId", m.appleAppId);
        r.str(e, path, "campaignParameter", m.campaignParameter);
    });
    if (r.failed) return std::nullopt;
    return d;
}

std::optional<Plovik::Modules::ZibboStore::NEW::ZibboStoreData> parseZibboStoreData(const std::string& text,
                                                                                    std::string& error) {
    auto root = parseRoot(text, error);
    if (!root) return std::nullopt;
    Plovik::Modules::ZibboStore::NEW::ZibboStoreData d;
    Reader r{error};
    r.array(*root, "blockDimensions", [&](const json& e, const std::string& path) {
        auto& b = d.blockDimensions.emplace_back();
        r.str(e, path, "block", b.block);
        r.integer(e, path, "width", b.width);
        r.integer(e, path, "height", b.height);
    });
    // If blockDimensions has failed, this call reads no entries, because the loop condition in
    // array already sees failed, and fail keeps the earlier message.
    r.array(*root, "data", [&](const json& e, const std::string& path) {
        auto& i = d.data.emplace_back();
        r.str(e, path, "title", i.title);
        r.str(e, path, "imageURL", i.imageURL);
        r.str(e, path, "appLink", i.appLink);
        r.integer(e, path, "blockHeight", i.blockHeight);
        r.integer(e, path, "blockWidth", i.blockWidth);
        r.str(e, path, "tags", i.tags);
    });
    if (r.failed) return std::nullopt;
    return d;
}

}  // namespace crosspromo

namespace Plovik::Modules::ZibboStore::NEW {

std::string ZibboStoreItemSerializable::ToString() const {
    return engine::format(
        "Title: {0}\nImage URL: {1}\nApp Link: {2}\nBlock Height: {3}\nBlock Width: {4}\nTags: {5}", title,
        imageURL, appLink, blockHeight, blockWidth, tags);
}

std::map<std::string, std::pair<int, int>> BlockDimensionMap(const ZibboStoreData& list) {
    std::map<std::string, std::pair<int, int>> map;
    for (size_t i = 0; i < list.blockDimensions.size(); ++i) {
        const auto& b = list.blockDimensions[i];
        auto bad = [](int v) { return v < 1 || v > 2048; };
        if (bad(b.width) || bad(b.height)) {
            engine::log::warning(engine::format(
                "ZibboStore: blockDimensions[{0}] ({1}) size {2} x {3} is outside 1 to 2048 and is left out",
                i, b.block, b.width, b.height));
            continue;
        }
        // emplace leaves an existing key untouched and reports false in second. An entry dropped
        // for its size never got this far, so it doesn't count as the first: "1x1" at 0 x 300
        // followed by "1x1" at 300 x 300 stores 300 x 300 with no repeat warning.
        if (!map.emplace(b.block, std::pair{b.width, b.height}).second)
            engine::log::warning(engine::format(
                "ZibboStore: blockDimensions[{0}] repeats block {1}; the first one is kept", i, b.block));
    }
    return map;
}

}  // namespace Plovik::Modules::ZibboStore::NEW
