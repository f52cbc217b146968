// What a file store may answer that must not reach the disk as given: unsafe versions and names,
// links that are not https, bad lists and pictures. Each case checks the disk, the flag, the
// stored version, the log and what was asked for.
#include "services/crosspromo/MoreAppsHandler.hpp"
#include "services/crosspromo/PromoFixture.hpp"
#include "services/crosspromo/PromoNames.hpp"
#include "services/crosspromo/ZibboStoreHandler.hpp"

using namespace engine;
using Plovik::Modules::MoreApps::MoreAppsHandler;
using Plovik::Modules::ZibboStore::NEW::ZibboStoreHandler;

namespace {

// Runs the icon handler against a test server that serves one bad item at a time.
class Hostile : public PromoTest {
  protected:
    MoreAppsHandler* run() {
        auto* h = startHandler<MoreAppsHandler>();
        settle();
        return h;
    }
    // Clears what the cases check: handlers, files, preferences and the request log. Handlers are
    // destroyed first and two frames pass before their folder is removed. A pointer from an
    // earlier run must not be used afterwards. The bodies set on the server stay in place.
    void reset() {
        for (auto* h : World::get().findAll<MoreAppsHandler>(true)) engine::destroy(&h->object());
        frames(2);
        std::filesystem::remove_all(storage);
        Preferences::deleteAll();
        server.clearLog();
    }
};

TEST_F(Hostile, VersionTextsThatAreNoSafeFolderNameFailTheVersionCheck) {
    struct Case {
        std::string version;
        bool accepted;
        std::string stored;
    };
    // Trailing spaces and line ends are cut before the check, so "1.0 \r\n" is accepted and stored
    // as "1.0". A text of 64 characters passes and one of 100 does not.
    const Case cases[] = {
        {"..", false, ""},   {"../x", false, ""},       {"a/b", false, ""},
        {"", false, ""},     {"1.0\n", true, "1.0"},    {std::string(100, '7'), false, ""},
        {".", false, ""},    {"1.0 \r\n", true, "1.0"}, {std::string(64, 'v'), true, std::string(64, 'v')},
        {"a\\b", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("version '" + c.version + "'");
        reset();
        serveIcons("x", {"/icons/a.png"});
        // Replaces the version served by serveIcons. The list and picture stay good, so the
        // version text alone decides the outcome.
        server.setBody(promo::kIconVersion, c.version);
        log::Capture logs;
        MoreAppsHandler* h = run();
        EXPECT_EQ(h->CanShowMoreApps, c.accepted);
        EXPECT_EQ(Preferences::getString("MoreAppsVersion"), c.stored);
        // A refused version ends the run before the list is even requested.
        EXPECT_EQ(server.count(promo::kIconJson), c.accepted ? 1 : 0);
        if (!c.accepted) {
            EXPECT_TRUE(logs.contains("Version check failed"));
            EXPECT_TRUE(logs.contains("MoreApps: the version text is not a safe folder name"));
            EXPECT_FALSE(exists("MoreApps"));
        }
    }
}

TEST_F(Hostile, FileNamesAndLinksAreCheckedBeforeAnyRequest) {
    struct Case {
        std::string link;  // as written in the list ("{base}" is the server)
        bool downloaded;
        std::string why;
    };
    // The backslash link is unescaped twice: four in this source are two in the JSON text and one
    // in the parsed link. A query is kept as part of the file name, so the accepted link is saved
    // as "x?y=1".
    const Case cases[] = {
        {"{base}/icons/..", false, "moreApps[0].imageLink: the link does not end in a usable file name"},
        {"{base}/icons/", false, "does not end in a usable file name"},
        {"{base}/icons/a\\\\b", false, "does not end in a usable file name"},
        {"{base}/icons/x?y=1", true, ""},
        {"http://127.0.0.1:1/icons/a.png", false, "the link is not https"},
        {"file:///etc/passwd", false, "the link is not https"},
        {"ftp://127.0.0.1/a.png", false, "the link is not https"},
        {"data:image/png;base64,AAAA", false, "the link is not https"},
        {"", false, "the link is not https"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        reset();
        std::string l = c.link;
        promo::replaceAll(l, "{base}", server.base());
        server.setBody(promo::kIconVersion, "1");
        server.setBody(promo::kIconJson,
                       "{\"moreApps\": [{\"imageLink\": \"" + l + "\", \"storeLink\": \"\"}]}");
        // Served in every case, so a link that is refused is refused for its text and not for lack
        // of an answer.
        server.setBody("/icons/x?y=1", promo::png(300, 300));
        log::Capture logs;
        MoreAppsHandler* h = run();
        EXPECT_EQ(h->CanShowMoreApps, c.downloaded);
        // Only the version text and the list were asked for, unless the icon was fine.
        EXPECT_EQ(server.requests().size(), c.downloaded ? 3u : 2u);
        if (c.downloaded) {
            EXPECT_EQ(server.requests().back(), "/icons/x?y=1");
            EXPECT_TRUE(exists("MoreApps/x?y=1"));
        } else {
            EXPECT_TRUE(logs.contains(c.why));
            EXPECT_TRUE(logs.contains("Failed to download"));
            EXPECT_EQ(filesIn("MoreApps"), std::vector<std::string>{});
            EXPECT_EQ(Preferences::getString("MoreAppsVersion"), "");
        }
    }
    // Nothing was written outside the storage folder.
    EXPECT_FALSE(std::filesystem::exists(storage.parent_path() / "b"));
}

TEST_F(Hostile, BadListsWriteNothing) {
    struct Case {
        const char* name;
        std::string list;
        const char* log;
    };
    // The oversized list is valid JSON whose padding alone is as long as the cap, so the text
    // around it pushes the body over and size is the only reason to fail. The empty array parses
    // well but leaves nothing to show, so the flag stays false there too.
    const Case cases[] = {
        {"not JSON", "<html>busy</html>", "Exception caught: not JSON"},
        {"a number where a link is", R"({"moreApps": [{"imageLink": 5}]})",
         "Exception caught: moreApps[0].imageLink: expected a string, found number"},
        {"an object for the array", R"({"moreApps": {"imageLink": "x"}})",
         "Exception caught: moreApps: expected an array, found object"},
        {"empty array", R"({"moreApps": []})", "Plugin Manager: 0"},
        {"over 1 MiB", "{\"moreApps\": [], \"pad\": \"" + std::string(Http::kTextCap, 'p') + "\"}",
         "Failed to get json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        server.setBody(promo::kIconVersion, "1");
        server.setBody(promo::kIconJson, c.list);
        log::Capture logs;
        MoreAppsHandler* h = run();
        EXPECT_FALSE(h->CanShowMoreApps);
        EXPECT_TRUE(logs.contains(c.log));
        EXPECT_FALSE(exists("MoreApps"));
        EXPECT_EQ(Preferences::getString("MoreAppsVersion"), "");
        // The two requests are the version and the list; no picture is asked for.
        EXPECT_EQ(server.requests().size(), 2u);
    }
    // Missing fields stay empty: an empty link fails its download.
    reset();
    // The version "1" set in the loop is still being served, so the handler gets as far as this
    // list.
    server.setBody(promo::kIconJson, R"({"moreApps": [{"storeLink": "https://store.example/x"}]})");
    log::Capture logs;
    EXPECT_FALSE(run()->CanShowMoreApps);
    EXPECT_TRUE(logs.contains("Failed to download "));
}

TEST_F(Hostile, BadPicturesStopTheDownloadWithoutAPartialFile) {
    // Bytes 16 to 19 of a PNG hold the width and 20 to 23 the height, highest byte first. Writing
    // 00 01 86 A0 to both gives 65536 + 34464 = 100000, while the file itself stays as small as a
    // 4 x 4 picture.
    std::string header = promo::png(4, 4);
    for (int i = 0; i < 4; ++i)
        header[16 + i] = header[20 + i] = static_cast<char>(i == 1   ? 0x01
                                                            : i == 2 ? 0x86
                                                            : i == 3 ? 0xA0
                                                                     : 0);
    struct Case {
        const char* name;
        TestHttpsServer::Route route;
    };
    std::vector<Case> cases;
    // The signature and header chunk take 33 bytes, so a cut at 60 leaves the size readable and
    // the picture data incomplete.
    cases.push_back({"damaged", {.body = promo::png(64, 64).substr(0, 60)}});
    cases.push_back(
        {"an HTML page with status 200", {.body = "<html>hello</html>", .contentType = "text/html"}});
    cases.push_back({"a 100000 x 100000 header", {.body = header}});
    // One byte over the cap, the smallest size that must be refused.
    cases.push_back({"over 10 MiB", {.generatedSize = Http::kPictureCap + 1}});
    cases.push_back({"status 500", {.body = promo::png(8, 8), .status = 500}});
    cases.push_back({"an unfollowed redirect", {.body = "", .status = 302}});
    cases.push_back({"dropped", {.body = promo::png(256, 256), .dropMidBody = true}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        // Pictures are fetched in list order, so the bad one sits between two good ones. The first
        // is saved, the bad one stops the run and the third is never requested. The route set next
        // replaces the good picture served here.
        serveIcons("1", {"/icons/a.png", "/icons/bad.png", "/icons/c.png"});
        server.set("/icons/bad.png", c.route);
        log::Capture logs;
        MoreAppsHandler* h = run();
        EXPECT_FALSE(h->CanShowMoreApps);
        EXPECT_TRUE(logs.contains("Failed to download " + link("/icons/bad.png")));
        // The finished a.png stays on disk, but the version is not stored, so the folder does not
        // count as a complete download.
        EXPECT_EQ(filesIn("MoreApps"), std::vector<std::string>{"a.png"});
        EXPECT_EQ(server.count("/icons/c.png"), 0);
        EXPECT_EQ(Preferences::getString("MoreAppsVersion"), "");
    }
}

// Of the two 1x1 entries the first wins, so a.png shrinks from 200 x 200 to 40 x 30 rather than 90
// x 90. The 2x2 entry is dropped for its size, which leaves b.png without dimensions. That one
// failure keeps the store from loading although a.png was written.
TEST_F(Hostile, StoreSizesOutsideTheRangeAndRepeatedBlocks) {
    server.setBody(promo::kStoreVersion, "1");
    server.setBody(promo::kStoreJson,
                   "{\"blockDimensions\": ["
                   "{\"block\": \"1x1\", \"width\": 40, \"height\": 30},"
                   "{\"block\": \"1x1\", \"width\": 90, \"height\": 90},"
                   "{\"block\": \"2x2\", \"width\": 100000, \"height\": 100000}],"
                   "\"data\": [{\"imageURL\": \"" +
                       link("/s/a.png") +
                       "\", \"blockWidth\": 1, \"blockHeight\": 1},"
                       "{\"imageURL\": \"" +
                       link("/s/b.png") + "\", \"blockWidth\": 2, \"blockHeight\": 2}]}");
    server.setBody("/s/a.png", promo::png(200, 200));
    server.setBody("/s/b.png", promo::png(200, 200));
    log::Capture logs;
    auto* s = startHandler<ZibboStoreHandler>();
    settle();
    EXPECT_TRUE(logs.contains("ZibboStore: blockDimensions[1] repeats block 1x1; the first one is kept"));
    EXPECT_TRUE(logs.contains("blockDimensions[2] (2x2) size 100000 x 100000 is outside 1 to 2048"));
    EXPECT_TRUE(logs.contains("Block dimension not found for 2x2"));
    EXPECT_FALSE(s->_canLoadZibboStore);
    auto a = readPngFile((storage / "ZibboStore/1/a.png").string());
    // ASSERT, because the picture is dereferenced below and exists only if the file was read.
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(a.picture->width(), 40);
    EXPECT_EQ(a.picture->height(), 30);
}

TEST(PromoNames, OpenedLinksAreHttpsOrTheStoreSchemeOnly) {
    for (const char* ok : {"https://store.example/x", "market://details?id=x", "HTTPS://store.example/"})
        EXPECT_EQ(crosspromo::openRefusal(ok), "") << ok;
    for (const char* bad : {"mailto:a@b.c", "javascript:alert(1)", "intent://x#Intent;end",
                            "http://store.example/", "file:///etc/passwd", "", "https:/x"})
        EXPECT_NE(crosspromo::openRefusal(bad), "") << bad;
}

}  // namespace
