// The list protocol of the three cross-promotion lists against the loopback file store: what is
// asked for, what lands on disk, the ready flags and the stored versions.
#include "services/crosspromo/InterstitialMoreAppsHandler.hpp"
#include "services/crosspromo/MoreAppsHandler.hpp"
#include "services/crosspromo/PromoFixture.hpp"
#include "services/crosspromo/ZibboStoreHandler.hpp"

using namespace engine;
using Plovik::Modules::InterstitialVideoMoreApp::Scripts::InterstitialMoreAppsHandler;
using Plovik::Modules::MoreApps::MoreAppsHandler;
using Plovik::Modules::ZibboStore::NEW::ZibboStoreHandler;

namespace {

// Adds the video list and the store list to the icon list that the base fixture can serve. A test
// publishes lists on the loopback server, starts a handler and steps frames until its ready flag
// is set or traffic stops, then checks the storage folder, the stored version preference and the
// server's request log. After restart() the files and preferences stay, so the next handler meets
// the cache that the previous one left behind.
class Protocol : public PromoTest {
  protected:
    void serveVideos(const std::string& version, const std::vector<std::string>& names) {
        server.setBody(promo::kVideoVersion, version);
        std::string json = "{\"moreApps\": [";
        for (size_t i = 0; i < names.size(); ++i) {
            if (i) json += ",";
            json += "{\"appName\": \"App " + names[i] + "\", \"videoLink\": \"" +
                    link("/v/" + names[i] + ".mp4") + "\", \"iconLink\": \"" +
                    link("/i/" + names[i] + ".png") + "\", \"storeLink\": \"https://store.example/" +
                    names[i] + "\"}";
            // These bodies are set again on every call, unlike in serveIcons, which leaves an
            // existing route alone. A test that wants one of these paths to fail must therefore
            // override it after calling serveVideos. For "cow" the links end in /v/cow.mp4 and
            // /i/cow.png, which gives the cached names cow.mp4 and cow.png.
            server.setBody("/v/" + names[i] + ".mp4", "video bytes of " + names[i]);
            server.setBody("/i/" + names[i] + ".png", promo::png(300, 300));
        }
        server.setBody(promo::kVideoJson, json + "]}");
    }
    // One store entry. w and h count blocks, not pixels: a tile of 2 and 1 is looked up in
    // blockDimensions as "2x1". The strings go into the JSON unescaped, so they must not contain
    // quotes.
    struct Tile {
        std::string name;
        int w, h;
        std::string tags;
    };
    // dims is raw JSON placed straight into the list. The default knows four block sizes only, so
    // a tile of any other size, such as 3x1, finds no entry.
    void serveStore(const std::string& version, const std::vector<Tile>& tiles,
                    const std::string& dims = R"([{"block": "1x1", "width": 64, "height": 64},
                        {"block": "2x1", "width": 128, "height": 64}, {"block": "1x2", "width": 64, "height": 128},
                        {"block": "2x2", "width": 128, "height": 128}])") {
        server.setBody(promo::kStoreVersion, version);
        std::string json = "{\"blockDimensions\": " + dims + ", \"data\": [";
        for (size_t i = 0; i < tiles.size(); ++i) {
            if (i) json += ",";
            json += "{\"title\": \"" + tiles[i].name + "\", \"imageURL\": \"" + link("/s/" + tiles[i].name) +
                    "\", \"appLink\": \"https://store.example/" + tiles[i].name +
                    "\", \"blockWidth\": " + std::to_string(tiles[i].w) +
                    ", \"blockHeight\": " + std::to_string(tiles[i].h) + ", \"tags\": \"" + tiles[i].tags +
                    "\"}";
            server.setBody("/s/" + tiles[i].name, promo::png(256, 256));
        }
        server.setBody(promo::kStoreJson, json + "]}");
    }
    MoreAppsHandler* icons() {
        auto* h = startHandler<MoreAppsHandler>();
        return h;
    }
};

TEST_F(Protocol, IconListDownloadsScalesAndCachesThenAsksOnlyForTheVersion) {
    serveIcons("1.0", {"/icons/a.png", "/icons/b.jpg"});
    // serveIcons has just given this path a PNG because it had no route yet. Replacing it with a
    // real JPEG makes the kind check below prove a conversion and not a plain copy.
    server.setBody("/icons/b.jpg", promo::jpeg(512, 512));
    MoreAppsHandler* h = icons();
    ASSERT_TRUE(stepUntil([&] { return h->CanShowMoreApps; }));
    EXPECT_EQ(filesIn("MoreApps"),
              (std::vector<std::string>{"a.png", "b.jpg", "marvlocoloring__Android.json"}));
    // Cached icons are 256 x 256 PNGs, whatever they came as.
    const std::string bytes = promo::readFile(storage / "MoreApps/b.jpg");
    // The cached file keeps the name b.jpg although its content is now PNG, so the kind has to be
    // read from the bytes and not from the extension.
    const std::vector<uint8_t> raw(bytes.begin(), bytes.end());
    EXPECT_EQ(pictureKind(raw), PictureKind::Png);
    auto cached = decodePicture(raw, "b", 4096);
    ASSERT_TRUE(cached.ok());
    EXPECT_EQ(cached.picture->width(), 256);
    EXPECT_EQ(Preferences::getString("MoreAppsVersion"), "1.0");
    ASSERT_EQ(h->GetMoreApps().size(), 2u);
    EXPECT_EQ(h->GetMoreApps()[0].spriteName, "a.png");
    EXPECT_EQ(h->GetMoreApps()[1].storeLink, "https://store.example/app1");

    restart(h);
    // Drops the requests of the first run. The cache is complete and the version on the server has
    // not changed, so the version text must be the only request left in the log.
    server.clearLog();
    h = icons();
    frames(1);
    ASSERT_TRUE(stepUntil([&] { return h->CanShowMoreApps; }));
    EXPECT_EQ(server.requests(), std::vector<std::string>{promo::kIconVersion});
}

TEST_F(Protocol, SameVersionWithAFileMissingDownloadsTheWholeListAgain) {
    serveIcons("1.0", {"/icons/a.png", "/icons/b.png"});
    MoreAppsHandler* h = icons();
    ASSERT_TRUE(stepUntil([&] { return h->CanShowMoreApps; }));
    restart(h);
    std::filesystem::remove(storage / "MoreApps/b.png");
    server.clearLog();
    h = icons();
    ASSERT_TRUE(stepUntil([&] { return h->CanShowMoreApps; }));
    // a.png is still on disk but is fetched again: one missing file invalidates the whole list.
    // Comparing the full vector also fixes the order, which is version, list, then the icons as
    // listed.
    EXPECT_EQ(server.requests(), (std::vector<std::string>{promo::kIconVersion, promo::kIconJson,
                                                           "/icons/a.png", "/icons/b.png"}));
    EXPECT_TRUE(exists("MoreApps/b.png"));

    // The store page keeps the version folder it just wrote.
    serveStore("3", {{"t1.png", 1, 1, ""}, {"t2.png", 2, 1, ""}});
    auto* s = startHandler<ZibboStoreHandler>();
    ASSERT_TRUE(stepUntil([&] { return s->_canLoadZibboStore; }));
    restart(s);
    // Store pictures live in a folder named after their version, so the damaged folder and the one
    // being downloaded into are both ZibboStore/3. Deleting "the old version" after the download
    // would remove the new files as well.
    std::filesystem::remove(storage / "ZibboStore/3/t2.png");
    s = startHandler<ZibboStoreHandler>();
    // The handler starts working at its first frame, so a capture opened after startHandler still
    // sees all its messages.
    log::Capture logs;
    ASSERT_TRUE(stepUntil([&] { return s->_canLoadZibboStore; }));
    EXPECT_TRUE(logs.contains("Delete all & re download files."));
    EXPECT_EQ(filesIn("ZibboStore/3"), (std::vector<std::string>{"t1.png", "t2.png"}));
}

TEST_F(Protocol, ANewVersionReplacesTheOldFolderOnlyOnceItIsComplete) {
    serveVideos("1", {"cow", "hen"});
    auto* v = startHandler<InterstitialMoreAppsHandler>();
    ASSERT_TRUE(stepUntil([&] { return v->_canLoadMoreApps; }));
    EXPECT_EQ(filesIn("VideoMoreApp/1"),
              (std::vector<std::string>{"cow.mp4", "cow.png", "hen.mp4", "hen.png"}));
    EXPECT_EQ(promo::readFile(storage / "VideoMoreApp/1/cow.mp4"), "video bytes of cow");  // unchanged bytes

    // Version 2 fails at its last video: version 1 stays in force, its list and files whole.
    restart(v);
    serveVideos("2", {"cow", "pig"});
    // Must follow serveVideos, which has just set this path to a good body.
    server.setBody("/v/pig.mp4", "gone", 404);
    v = startHandler<InterstitialMoreAppsHandler>();
    log::Capture logs;
    // The ready flag is expected to stay false, so there is no condition to step towards. settle()
    // ends the wait once requests have stopped.
    settle();
    EXPECT_TRUE(logs.contains("InterstitialVideoMoreApp: Failed to download Video >>" + link("/v/pig.mp4")));
    EXPECT_FALSE(v->_canLoadMoreApps);
    EXPECT_EQ(Preferences::getString("VideoMoreAppVersion"), "1");
    EXPECT_EQ(filesIn("VideoMoreApp/1"),
              (std::vector<std::string>{"cow.mp4", "cow.png", "hen.mp4", "hen.png"}));
    // The list file lies beside the version folders and has no version in its name, so saving the
    // new list too early would overwrite the one version 1 still needs. "hen" tells them apart:
    // version 2 lists only cow and pig.
    EXPECT_NE(promo::readFile(storage / "VideoMoreApp/ZibboTv-Farm-MoreApps-Andriod.txt").find("hen"),
              std::string::npos);

    // The next start offline: version 1 is ready from the cache, with no request made.
    restart(v);
    Reachability::set(NetworkReachability::NotReachable);
    server.clearLog();
    v = startHandler<InterstitialMoreAppsHandler>();
    settle();
    EXPECT_TRUE(v->_canLoadMoreApps);
    // The server offers 2 by now, but the handler goes by the last version that was completed.
    EXPECT_EQ(v->_latestVersion, "1");
    EXPECT_TRUE(server.requests().empty());

    // Online again with the video back: version 2 completes and version 1 goes.
    restart(v);
    Reachability::set(NetworkReachability::ViaLocalArea);
    // The version text and list of version 2 are still being served, so only the failed video has
    // to change.
    server.setBody("/v/pig.mp4", "video bytes of pig");
    v = startHandler<InterstitialMoreAppsHandler>();
    ASSERT_TRUE(stepUntil([&] { return v->_canLoadMoreApps; }));
    EXPECT_EQ(Preferences::getString("VideoMoreAppVersion"), "2");
    EXPECT_FALSE(exists("VideoMoreApp/1"));
    EXPECT_EQ(filesIn("VideoMoreApp/2"),
              (std::vector<std::string>{"cow.mp4", "cow.png", "pig.mp4", "pig.png"}));
}

TEST_F(Protocol, OfflineWithAnEmptyCacheWaitsAndChecksAgainWhenTheNetworkReturns) {
    serveIcons("1.0", {"/icons/a.png"});
    Reachability::set(NetworkReachability::NotReachable);
    log::Capture logs;
    MoreAppsHandler* h = icons();
    frames(3);
    EXPECT_TRUE(logs.contains("Version check failed"));
    EXPECT_TRUE(logs.contains("Waiting for internet connection..."));
    EXPECT_FALSE(h->CanShowMoreApps);
    // Retries come every 5 s. The extra tenth puts each check just past a retry: about 5.1 s, 10.1
    // s and 15.1 s after the start.
    seconds(5.1);
    EXPECT_TRUE(logs.contains("Still offline... retrying in 5s"));
    seconds(5.0);
    // Counts the lines, because contains() would already be satisfied by the first retry. The
    // retries near 5 s and 10 s give two.
    int still = 0;
    for (auto& l : logs.lines()) still += l.text.find("Still offline... retrying in 5s") != std::string::npos;
    EXPECT_EQ(still, 2);
    EXPECT_TRUE(server.requests().empty());
    Reachability::set(NetworkReachability::ViaLocalArea);
    seconds(5.0);
    EXPECT_TRUE(logs.contains("Internet back! Retrying more apps..."));
    ASSERT_TRUE(stepUntil([&] { return h->CanShowMoreApps; }));
}

TEST_F(Protocol, OfflineWithACompleteCacheAllThreeListsAreReady) {
    serveIcons("1.0", {"/icons/a.png"});
    serveVideos("4", {"cow"});
    serveStore("7", {{"t.png", 2, 2, "new"}});
    auto* i = icons();
    auto* v = startHandler<InterstitialMoreAppsHandler>();
    auto* s = startHandler<ZibboStoreHandler>();
    // Wait for all three flags: restarting a handler before its download is complete would leave a
    // cache that cannot be used offline.
    ASSERT_TRUE(
        stepUntil([&] { return i->CanShowMoreApps && v->_canLoadMoreApps && s->_canLoadZibboStore; }));
    restart(i);
    restart(v);
    restart(s);
    // With the server stopped and the network reported away, readiness can only come from the
    // disk.
    server.stop();
    Reachability::set(NetworkReachability::NotReachable);
    i = icons();
    v = startHandler<InterstitialMoreAppsHandler>();
    s = startHandler<ZibboStoreHandler>();
    frames(3);
    EXPECT_TRUE(i->CanShowMoreApps);
    EXPECT_TRUE(v->_canLoadMoreApps);
    EXPECT_TRUE(s->_canLoadZibboStore);
    EXPECT_EQ(s->_latestVersion, "7");
}

TEST_F(Protocol, WithoutAFileStoreTheListsUseTheirCacheAndNothingWaits) {
    CrossPromoSettings::get().baseUrl = "";
    log::Capture logs;
    MoreAppsHandler* h = icons();
    // Long enough for two 5 s retries, had the handler begun to wait. The network counts as
    // reachable here, so waiting for it to return would change nothing.
    seconds(11);
    EXPECT_FALSE(h->CanShowMoreApps);
    EXPECT_TRUE(logs.contains("Version check failed"));
    EXPECT_TRUE(
        logs.contains("MoreApps: version text not received: the file store's base address is not set"));
    EXPECT_FALSE(logs.contains("Waiting for internet connection..."));
    EXPECT_TRUE(server.requests().empty());
    // A plain-http store is no store either.
    CrossPromoSettings::get().baseUrl = "http://127.0.0.1:" + std::to_string(server.port());
    auto* s = startHandler<ZibboStoreHandler>();
    settle();
    EXPECT_FALSE(s->_canLoadZibboStore);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(Protocol, AnEmptyListDeletesTheIconFolder) {
    serveIcons("1.0", {"/icons/a.png"});
    MoreAppsHandler* h = icons();
    ASSERT_TRUE(stepUntil([&] { return h->CanShowMoreApps; }));
    restart(h);
    server.setBody(promo::kIconVersion, "2.0");
    server.setBody(promo::kIconJson, R"({"moreApps": []})");
    h = icons();
    settle();
    EXPECT_FALSE(h->CanShowMoreApps);
    EXPECT_FALSE(exists("MoreApps"));
    // An empty list does not advance the stored version, even though the folder is gone and the
    // server already says 2.0.
    EXPECT_EQ(Preferences::getString("MoreAppsVersion"), "1.0");
}

TEST_F(Protocol, AStoreTileWithoutItsSizeStopsTheDownload) {
    // 3x1 is not among the default dimensions. The bad tile sits in the middle on purpose: if it
    // were merely skipped, c.png would still be requested.
    serveStore("1", {{"a.png", 1, 1, ""}, {"wide.png", 3, 1, ""}, {"c.png", 1, 1, ""}});
    log::Capture logs;
    auto* s = startHandler<ZibboStoreHandler>();
    settle();
    EXPECT_TRUE(logs.contains(LogLevel::Error, "Block dimension not found for 3x1"));
    EXPECT_FALSE(s->_canLoadZibboStore);
    EXPECT_EQ(server.count("/s/c.png"), 0);
    EXPECT_EQ(Preferences::getString("ZibboStoreVersion"), "");
}

TEST_F(Protocol, TwoLinksEndingInOneNameShareOneFile) {
    // Red and blue tell the two pictures apart. Both are set before serveIcons, which keeps
    // existing routes but would otherwise give both paths the same default picture.
    server.setBody("/one/same.png", promo::png(512, 512, {255, 0, 0, 255}));
    server.setBody("/two/same.png", promo::png(512, 512, {0, 0, 255, 255}));
    serveIcons("1.0", {"/one/same.png", "/two/same.png"});
    MoreAppsHandler* h = icons();
    ASSERT_TRUE(stepUntil([&] { return h->CanShowMoreApps; }));
    EXPECT_EQ(filesIn("MoreApps"), (std::vector<std::string>{"marvlocoloring__Android.json", "same.png"}));
    // The second download overwrote the first.
    auto pic = readPngFile((storage / "MoreApps/same.png").string());
    ASSERT_TRUE(pic.ok());
    // The first picture has blue 0 and the second 255. Scaling a flat colour leaves it unchanged,
    // so one pixel is enough.
    EXPECT_EQ(pic.picture->pixel(10, 10).b, 255);
    // Sharing a file does not merge the entries: each keeps its own store link.
    EXPECT_EQ(h->GetMoreApps().size(), 2u);
}

TEST_F(Protocol, APictureDroppedMidDownloadLeavesThePreviousVersionForTheNextStart) {
    serveIcons("1.0", {"/icons/a.png", "/icons/b.png"});
    MoreAppsHandler* h = icons();
    ASSERT_TRUE(stepUntil([&] { return h->CanShowMoreApps; }));
    restart(h);
    serveIcons("2.0", {"/icons/c.png", "/icons/d.png"});
    TestHttpsServer::Route drop;
    drop.body = promo::png(512, 512);
    drop.dropMidBody = true;
    // Replaces the good picture that serveIcons set for this path, so it has to come after that
    // call.
    server.set("/icons/d.png", drop);
    log::Capture logs;
    h = icons();
    settle();
    EXPECT_TRUE(logs.contains("Failed to download " + link("/icons/d.png")));
    EXPECT_FALSE(h->CanShowMoreApps);
    EXPECT_FALSE(exists("MoreApps/d.png"));
    EXPECT_EQ(Preferences::getString("MoreAppsVersion"), "1.0");

    restart(h);
    // Offline, only the disk can make the list ready. Icons have no version folders, so this shows
    // that the failed 2.0 attempt left both the old list and the old pictures usable in the shared
    // folder.
    Reachability::set(NetworkReachability::NotReachable);
    h = icons();
    frames(3);
    EXPECT_TRUE(h->CanShowMoreApps);
    ASSERT_EQ(h->GetMoreApps().size(), 2u);
    EXPECT_EQ(h->GetMoreApps()[0].spriteName, "a.png");
}

}  // namespace
