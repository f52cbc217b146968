// The screens of the cross-promotion lists over a cache already on disk (no network): the icon
// strip and floating panel, the more-apps scene's layout, the selection screen's link buttons,
// the store page and the video card. Every link opens only behind the parental gate.
#include "engine/platform/Reachability.hpp"
#include "engine/scene/TemplateLibrary.hpp"
#include "engine/ui/RectTransform.hpp"
#include "foundation/dialogs/DialogsFixture.hpp"
#include "services/crosspromo/InterstitialMoreAppsHandler.hpp"
#include "services/crosspromo/MoreAppsHandler.hpp"
#include "services/crosspromo/MoreAppsViews.hpp"
#include "services/crosspromo/PromoFixture.hpp"
#include "services/crosspromo/ZibboStoreHandler.hpp"
#include "services/crosspromo/ZibboStoreItem.hpp"

using namespace engine;
using namespace OrvoBase::MainApp::Modules::MoreApps::Scripts;
using MainApp::Scripts::SelectionScene::MoreAppLinksHandler;
using Plovik::Modules::InterstitialVideoMoreApp::Scripts::InterstitialMoreAppsHandler;
using Plovik::Modules::MoreApps::MoreAppsHandler;
using Plovik::Modules::ZibboStore::NEW::ZibboStoreCanvas;
using Plovik::Modules::ZibboStore::NEW::ZibboStoreHandler;
using Plovik::Modules::ZibboStore::NEW::ZibboStoreItem;

namespace {

// The smallest template that the strip and the floating panel can fill: one object with an Image
// for the cached icon and a Button for the tap.
constexpr const char* kIcon = R"({"objects": [{"name": "Icon", "rectTransform": {},
    "components": [{"type": "Image"}, {"type": "Button"}]}]})";

// Base of the screen tests. The dialogs fixture supplies the overlay, the parental gate and the
// recorders for sounds, events and opened links. This class adds an offline network and helpers
// that write a finished cache, so that a handler becomes ready within a few frames and without a
// server. A test writes its cache first, then steps frames, then presses buttons and looks at what
// was logged and opened.
class Screens : public DialogsTest {
  protected:
    void SetUp() override {
        DialogsTest::SetUp();
        Reachability::set(NetworkReachability::NotReachable);
        TemplateLibrary::get().add("Promo/Icon", kIcon);
    }
    // Reachability is shared by the whole process, so it is put back for the tests that follow.
    void TearDown() override {
        Reachability::set(NetworkReachability::ViaLocalArea);
        DialogsTest::TearDown();
    }
    std::filesystem::path storage() const { return folders->data / "Storage"; }
    void write(const std::string& path, const std::string& body) {
        TempFolders::write(storage() / path, body);
    }
    // An icon list cached at version 1, with these store links.
    void cacheIcons(const std::vector<std::string>& storeLinks) {
        std::string json = "{\"moreApps\": [";
        for (size_t i = 0; i < storeLinks.size(); ++i) {
            if (i) json += ",";
            const std::string name = "icon" + std::to_string(i) + ".png";
            json += "{\"imageLink\": \"https://files.example/" + name + "\", \"storeLink\": \"" +
                    storeLinks[i] + "\"}";
            // The red channel steps by 40 so that icons differ. It fits a byte up to the seventh
            // icon (40 * 6 = 240); an eighth would wrap from 280 to 24.
            write("MoreApps/" + name, promo::png(256, 256, {static_cast<uint8_t>(40 * i), 90, 200, 255}));
        }
        write("MoreApps/marvlocoloring__Android.json", json + "]}");
        Preferences::setString("MoreAppsVersion", "1");
    }
    // Returns the object's RectTransform, putting one in place if the object was created with a
    // plain transform. Take pointers to the transform from this result, because the swap gives the
    // object a new one.
    RectTransform* rect(const std::string& name, Object* parent = nullptr) {
        Object* o = Object::create(name, parent ? &parent->transform() : nullptr);
        if (auto* r = dynamic_cast<RectTransform*>(&o->transform())) return r;
        return static_cast<RectTransform*>(o->replaceTransform(std::make_unique<RectTransform>()));
    }
    // Keeps child order, so index i is the button of the i-th icon. A child without a Button would
    // give a null entry.
    std::vector<Button*> iconsUnder(RectTransform* content) {
        std::vector<Button*> out;
        for (int i = 0; i < content->childCount(); ++i)
            out.push_back(content->child(i)->object().getComponent<Button>());
        return out;
    }
    // Call right after a tap. The first wait lets the gate come up before the year is typed, and
    // the second lets it close and open the link. All of this is virtual time.
    void passGate() {
        seconds(0.6);
        typeYear("1970");
        seconds(0.6);
    }
};

TEST_F(Screens, TheStripShowsIconsInListOrderAndATapOpensBehindTheGateWithItsEvent) {
    cacheIcons({"https://store.example/a", "market://details?id=b", "mailto:x@example.com"});
    Object* host = Object::create("Strip");
    auto* strip = host->addComponent<MoreAppsScrollHandler>();
    // No scene loader resolves the reference here, so the asset is filled in by hand. The cast is
    // needed because the library hands out templates as const while the reference holds a
    // non-const one.
    strip->moreAppTemplate = AssetRef<TemplateData>(nullptr, "Promo/Icon");
    strip->moreAppTemplate.asset =
        std::const_pointer_cast<TemplateData>(TemplateLibrary::get().find("Promo/Icon"));
    RectTransform* content = rect("Content");
    strip->contentTransform = content;
    strip->moreAppPanel = Object::create("Panel");
    strip->safeAreaPanel = Object::create("Safe");
    // The test starts no list handler of its own. Three frames are enough for the cached list to
    // become ready and for the strip to fill.
    frames(3);
    ASSERT_EQ(content->childCount(), 3);
    EXPECT_TRUE(strip->moreAppPanel->activeSelf());
    EXPECT_TRUE(strip->safeAreaPanel->activeSelf());
    // In list order, each with its cached icon.
    for (int i = 0; i < 3; ++i) {
        auto* img = content->child(i)->object().getComponent<Image>();
        ASSERT_TRUE(img->getSprite()) << i;
        EXPECT_EQ(img->getSprite()->texture()->width(), 256);
    }
    auto buttons = iconsUnder(content);
    // Forgets sounds from the set-up, so that the count below belongs to this one press.
    sounds->plays.clear();
    buttons[1]->press();
    EXPECT_EQ(clicks(), 1);
    ASSERT_EQ(analytics.events.size(), 1u);
    EXPECT_EQ(analytics.events[0], "moreapps game_name=icon1.png screen=home_screen_scroll");
    // No frame has been stepped since the press: the click sound and the event happen at once,
    // while the link waits for the gate. The event names the icon's file, not the store link.
    EXPECT_TRUE(opened().empty());
    passGate();
    EXPECT_EQ(opened(), std::vector<std::string>{"market://details?id=b"});

    // A cancelled gate opens nothing but the event was logged when the gate showed.
    OpenUrl::clearOpened();
    buttons[0]->press();
    seconds(0.6);
    gateClose->press();
    seconds(0.6);
    EXPECT_EQ(analytics.events.size(), 2u);
    EXPECT_TRUE(opened().empty());

    // A mail link is refused before any gate.
    log::Capture logs;
    buttons[2]->press();
    seconds(0.6);
    EXPECT_FALSE(gatePanel->activeSelf());
    EXPECT_TRUE(logs.contains("MoreApps entry 2: link 'mailto:x@example.com' refused"));
    // Still the two events from before: a refused link is turned away before the event as well as
    // before the gate. The 2 in the log line above is the entry's index, counted from zero.
    EXPECT_EQ(analytics.events.size(), 2u);
}

TEST_F(Screens, AFloatingTapOpensBehindTheGateWithoutAnEvent) {
    cacheIcons({"https://store.example/a", "https://store.example/b"});
    // The list must be ready before the floating panel exists, because the panel looks at the
    // ready flag once, at its first frame. The next test shows the other order.
    MoreAppsHandler::Instance();
    frames(2);  // the icon list becomes ready from its cache
    Object* host = Object::create("Floating");
    auto* floating = host->addComponent<FloatingMoreAppsHandler>();
    floating->moreAppTemplate.reference = "Promo/Icon";
    floating->moreAppTemplate.asset =
        std::const_pointer_cast<TemplateData>(TemplateLibrary::get().find("Promo/Icon"));
    RectTransform* content = rect("Content");
    floating->contentTransform = content;
    floating->moreAppPanel = Object::create("Panel");
    ASSERT_TRUE(MoreAppsHandler::Instance()->CanShowMoreApps);
    frames(2);
    ASSERT_EQ(content->childCount(), 2);
    EXPECT_TRUE(floating->moreAppPanel->activeSelf());
    iconsUnder(content)[1]->press();
    passGate();
    EXPECT_EQ(opened(), std::vector<std::string>{"https://store.example/b"});
    // Unlike the strip, the floating panel logs nothing for a tap.
    EXPECT_TRUE(analytics.events.empty());
}

TEST_F(Screens, TheFloatingPanelStaysHiddenWhenTheListWasNotReadyAtItsFirstFrame) {
    log::Capture logs;
    Object* host = Object::create("Floating");
    auto* floating = host->addComponent<FloatingMoreAppsHandler>();
    floating->moreAppTemplate.reference = "Promo/Icon";
    floating->contentTransform = rect("Content");
    floating->moreAppPanel = Object::create("Panel");
    frames(2);
    EXPECT_TRUE(logs.contains("More apps not ready!"));
    // The list becoming ready later changes nothing for this scene.
    cacheIcons({"https://store.example/a"});
    // Builds the list directly from the cache written just now, so that the flag turns true after
    // the panel has already made its one check.
    MoreAppsHandler::Instance()->GenerateMoreApps();
    ASSERT_TRUE(MoreAppsHandler::Instance()->CanShowMoreApps);
    frames(5);
    EXPECT_FALSE(floating->moreAppPanel->activeSelf());
    EXPECT_EQ(floating->contentTransform->childCount(), 0);
}

TEST_F(Screens, ThePlayButtonTakesTheFreeStripRightOfThePanel) {
    struct Case {
        float panelX, panelWidth, side, x;
    };
    // With right = panelX + panelWidth, x is right / 2 and the side is two thirds of 1920 - right:
    // 1200 leaves 720 and gives 480, and 1100 leaves 820 and gives 546.67. For 600 that would be
    // 880, and 540, half the canvas height, is expected instead. For 2000 nothing is left, so the
    // side is 0. Note that 546.67 stands although it is above 540, so 540 is not a plain upper
    // limit.
    const Case cases[] = {
        {0, 1200, 480, 600}, {0, 600, 540, 300}, {0, 2000, 0, 1000}, {100, 1000, 546.67f, 550}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panelWidth);
        // No expected value is negative, so an output that the function failed to write would show
        // up as -1.
        float side = -1, x = -1;
        MoreAppsScreenHandler::PlayButtonLayout(1920, 1080, c.panelX, c.panelWidth, side, x);
        EXPECT_NEAR(side, c.side, 0.01);
        EXPECT_NEAR(x, c.x, 0.01);
    }
    // The component reads the transforms and places the button.
    RectTransform* canvas = rect("Canvas");
    // The same numbers as the first case above, so the component must arrive at a side of 480 and
    // an x of 600. The button is square, hence the same value for both sizes.
    canvas->setSizeDelta({1920, 1080});
    RectTransform* panel = rect("Panel", &canvas->object());
    panel->setSizeDelta({1200, 1080});
    panel->setAnchoredPosition({0, 0});
    RectTransform* play = rect("Play", &canvas->object());
    auto* screen = canvas->object().addComponent<MoreAppsScreenHandler>();
    screen->canvas = canvas;
    screen->moreAppsPanel = panel;
    screen->playButton = play;
    frames(2);
    EXPECT_NEAR(play->sizeDelta().x, 480, 0.01);
    EXPECT_NEAR(play->sizeDelta().y, 480, 0.01);
    EXPECT_NEAR(play->anchoredPosition().x, 600, 0.01);
}

TEST_F(Screens, ALinkButtonOpensAfterItsClickSoundAndTheGate) {
    Object* host = Object::create("Links");
    auto* links = host->addComponent<MoreAppLinksHandler>();
    Button* b = button("Link", overlay);
    Button* keep = button("Keep", overlay);
    auto sprite =
        Sprite::create(Texture::create(Picture(4, 4), "s"), Rect{0, 0, 4, 4}, {0.5f, 0.5f}, 100, "s");
    // The flag decides whether the button's image takes the entry's sprite. Both entries carry the
    // same sprite, so the null check on the second button shows that false leaves the image alone.
    links->_moreAppsLinks.push_back({b, true, AssetRef<Sprite>(sprite), "https://store.example/link"});
    links->_moreAppsLinks.push_back({keep, false, AssetRef<Sprite>(sprite), "javascript:alert(1)"});
    frames(2);
    EXPECT_EQ(b->object().getComponent<Image>()->getSprite(), sprite.get());
    EXPECT_EQ(keep->object().getComponent<Image>()->getSprite(), nullptr);
    sounds->plays.clear();
    b->press();
    EXPECT_EQ(clicks("play"), 1);
    // The link follows the tap after a short delay that leaves room for the click sound. The gate
    // must still be down at 0.15 s and be up by 0.85 s (0.15 + 0.1 + 0.6).
    seconds(0.15);
    EXPECT_FALSE(gatePanel->activeSelf());
    seconds(0.1);
    seconds(0.6);
    EXPECT_TRUE(gatePanel->activeSelf());
    typeYear("1970");
    seconds(0.6);
    EXPECT_EQ(opened(), std::vector<std::string>{"https://store.example/link"});
    log::Capture logs;
    // A bad link does not disable its button or disturb the other entries; it is refused when
    // tapped.
    keep->press();
    seconds(1.0);
    EXPECT_TRUE(logs.contains("link 'javascript:alert(1)' refused"));
    EXPECT_EQ(opened().size(), 1u);
}

// --- Store page ---

class StorePage : public Screens {
  protected:
    ZibboStoreHandler* store = nullptr;
    ZibboStoreCanvas* page = nullptr;
    Button *open = nullptr, *close = nullptr;

    void SetUp() override {
        Screens::SetUp();
        // One layout is registered under the four supported sizes. There is deliberately none for
        // 3x1, which lets a test reach the case of a tile without a template. The badge references
        // are paths below the tile, so the children's names must match them.
        for (const char* size : {"1x1", "2x1", "1x2", "2x2"})
            TemplateLibrary::get().add(std::string("Promo/Tile") + size,
                                       R"({"objects": [{"name": "Tile", "rectTransform": {},
                "components": [{"type": "Image"}, {"type": "Button"}, {"type": "ZibboStoreItem", "fields": {
                  "image": {"ref": "Tile"}, "button": {"ref": "Tile"}, "popularGameImage": {"ref": "Tile/Popular"},
                  "trendingImageObject": {"ref": "Tile/Trending"}, "favouriteImageObject": {"ref": "Tile/Favourite"},
                  "youtubeImageObject": {"ref": "Tile/Youtube"}, "newGameImageObject": {"ref": "Tile/New"}}}],
                "children": [{"name": "Popular"}, {"name": "Trending"}, {"name": "Favourite"}, {"name": "Youtube"},
                             {"name": "New"}]}]})");
        // The handler sits on an object that survives scene changes and the canvas on an ordinary
        // one. They know nothing of each other until a test calls SetStoreCanvas.
        Object* host = Object::create("Store");
        host->markSurvive();
        store = host->addComponent<ZibboStoreHandler>();
        auto tile = [](const char* size) {
            return AssetRef<TemplateData>(std::const_pointer_cast<TemplateData>(
                                              TemplateLibrary::get().find(std::string("Promo/Tile") + size)),
                                          std::string("Promo/Tile") + size);
        };
        store->_1x1Template = tile("1x1");
        store->_2x1Template = tile("2x1");
        store->_1x2Template = tile("1x2");
        store->_2x2Template = tile("2x2");
        Object* canvasObject = Object::create("StoreCanvas");
        page = canvasObject->addComponent<ZibboStoreCanvas>();
        page->canvas = ui("Page", overlay);
        // The page and its open button both start hidden, so a test that finds either of them
        // active knows the store code switched it on.
        page->canvas->setActive(false);
        page->content = rect("Content", page->canvas.get());
        open = button("Open", overlay);
        open->object().setActive(false);
        close = button("Close", page->canvas.get());
        page->showButton = open;
        page->hideButton = close;
    }

    void cacheStore(const std::string& tiles) {
        // The list lies beside the version folder, and the stored version 5 names the folder that
        // tileJson writes to, so the two have to change together. 3x1 has dimensions here but no
        // template, so such a tile gets as far as the building step.
        write(
            "ZibboStore/ZibboStore_%20Cooking_Andriod.json",
            R"({"blockDimensions": [{"block": "1x1", "width": 64, "height": 64}, {"block": "2x1", "width": 128, "height": 64},
                  {"block": "1x2", "width": 64, "height": 128}, {"block": "2x2", "width": 128, "height": 128},
                  {"block": "3x1", "width": 192, "height": 64}], "data": )" +
                tiles + "}");
        Preferences::setString("ZibboStoreVersion", "5");
    }
    // Besides returning the entry, this writes its picture at 64 pixels per block, so 2 x 1 gives
    // 128 x 64. With file set to false the entry is listed but its picture is missing from the
    // cache.
    std::string tileJson(const std::string& name, int w, int h, const std::string& tags, bool file = true) {
        if (file) write("ZibboStore/5/" + name, promo::png(64 * w, 64 * h));
        return "{\"title\": \"" + name + "\", \"imageURL\": \"https://files.example/" + name +
               "\", \"appLink\": \"https://store.example/" + name +
               "\", \"blockWidth\": " + std::to_string(w) + ", \"blockHeight\": " + std::to_string(h) +
               ", \"tags\": \"" + tags + "\"}";
    }
    // Lists the active badges in a fixed order, new, popular, trending, favourite, youtube,
    // whatever order the tags came in. Expected strings must follow that order.
    std::string badges(int i) {
        auto* item = page->content->child(i)->object().getComponent<ZibboStoreItem>();
        std::string out;
        for (auto& [n, o] : {std::pair{"new", item->newGameImageObject.get()},
                             {"popular", item->popularGameImage.get()},
                             {"trending", item->trendingImageObject.get()},
                             {"favourite", item->favouriteImageObject.get()},
                             {"youtube", item->youtubeImageObject.get()}})
            if (o->activeSelf()) out += std::string(out.empty() ? "" : " ") + n;
        return out;
    }
};

TEST_F(StorePage, BadgesFollowTheTags) {
    struct Case {
        const char* tags;
        const char* shown;
    };
    // A tag is found as case-sensitive text anywhere in the string: "newest" shows the new badge
    // and "Popular" shows none. New and popular can appear together, while youtube gives way to
    // trending or favourite and shows only when it stands alone.
    const Case cases[] = {{"new popular", "new popular"},
                          {"trending youtube", "trending"},
                          {"nothing here", ""},
                          {"newest", "new"},
                          {"favourite,youtube", "favourite"},
                          {"youtube", "youtube"},
                          {"Popular", ""}};
    std::string tiles = "[";
    for (size_t i = 0; i < std::size(cases); ++i)
        tiles += (i ? "," : "") + tileJson("t" + std::to_string(i) + ".png", 1, 1, cases[i].tags);
    cacheStore(tiles + "]");
    store->SetStoreCanvas(page);
    store->LoadStore();
    frames(3);
    ASSERT_EQ(page->content->childCount(), static_cast<int>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(badges(static_cast<int>(i)), cases[i].shown) << cases[i].tags;
    EXPECT_TRUE(open->object().activeSelf());
}

TEST_F(StorePage, LoadingTwiceBeforeTheCacheIsReadyBuildsOnceAndUnknownSizesAreSkipped) {
    // No cache yet: the store is not ready.
    store->SetStoreCanvas(page);
    // Both requests come before the store is ready. They are remembered as one, so the page is
    // built a single time once the flag turns true.
    store->LoadStore();
    store->LoadStore();
    frames(3);
    EXPECT_EQ(store->buildCount(), 0);
    cacheStore("[" + tileJson("a.png", 2, 2, "") + "," + tileJson("wide.png", 3, 1, "") + "," +
               tileJson("b.png", 1, 2, "", false) + "]");
    // Puts the handler by hand into the state it reaches when it finds a complete cache. The
    // version has to be set too, because it names the folder in which the tile pictures are looked
    // up.
    store->_canLoadZibboStore = true;
    store->_latestVersion = "5";
    log::Capture logs;
    frames(2);
    EXPECT_EQ(store->buildCount(), 1);
    // Three entries give two children: data[1] is skipped, so child 1 is b.png, the third entry.
    // Index children and list entries separately.
    ASSERT_EQ(page->content->childCount(), 2);
    EXPECT_TRUE(logs.contains("ZibboStore: data[1] of size 3x1 has no tile template and is skipped"));
    // A tile whose picture is missing is built without one.
    EXPECT_EQ(page->content->child(1)->object().getComponent<ZibboStoreItem>()->image->getSprite(), nullptr);
    EXPECT_TRUE(page->content->child(0)->object().getComponent<ZibboStoreItem>()->image->getSprite());
}

TEST_F(StorePage, OpeningLogsEveryTimeAndTheBackKeyClosesLikeTheCloseButton) {
    cacheStore("[" + tileJson("a.png", 1, 1, "") + "]");
    frames(2);  // ready from the cache (offline)
    ASSERT_TRUE(store->_canLoadZibboStore);
    store->SetStoreCanvas(page);
    // As scene data binds it: the close button hides the page.
    CallbackEntry hide;
    // The entry amounts to calling SetActive(false) on the page. The argument kind is given twice,
    // once for the stored value and once for what the operation takes.
    hide.target = page->canvas;
    hide.component = "Object";
    hide.op = "SetActive";
    hide.arg.kind = ArgKind::Bool;
    hide.arg.b = false;
    hide.opArgKind = ArgKind::Bool;
    close->onClick.addEntry(hide);
    store->LoadStore();
    frames(2);
    // Gives the back handler a known page to return to, which the end of each round checks.
    back->SetCurrentPage(SystemBackHandler::Page::Home);
    seconds(0.2);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        open->press();
        open->press();  // a second tap while open does nothing
        EXPECT_TRUE(page->canvas->activeSelf());
        // One event per round: the second tap on an open page adds none, and opening the page
        // again after closing it adds another.
        EXPECT_EQ(static_cast<int>(analytics.events.size()), round);
        // The value is the literal word "count" and not a number, so the text is the same in both
        // rounds.
        EXPECT_EQ(analytics.events.back(), "zibbo_store open_count=count");
        seconds(0.2);
        EXPECT_EQ(back->CurrentPage(), SystemBackHandler::Page::ZibboStore);
        press();  // the back key
        seconds(0.2);
        EXPECT_FALSE(page->canvas->activeSelf());
        EXPECT_EQ(back->CurrentPage(), SystemBackHandler::Page::Home);
    }
    // A tile opens its link behind the gate.
    open->press();
    page->content->child(0)->object().getComponent<Button>()->press();
    EXPECT_TRUE(opened().empty());
    passGate();
    EXPECT_EQ(opened(), std::vector<std::string>{"https://store.example/a.png"});
}

// --- Video card ---

class Card : public Screens {
  protected:
    InterstitialMoreAppsHandler* card = nullptr;
    Button* download = nullptr;
    void SetUp() override {
        Screens::SetUp();
        Object* host = Object::create("Card");
        host->markSurvive();
        auto* player = Object::create("Video")->addComponent<VideoPlayer>();
        // Left to itself the player would start at once. The tests expect a playback speed of 0
        // until the card is shown, so the handler has to hold it back.
        player->playOnAwake = true;
        card = host->addComponent<InterstitialMoreAppsHandler>();
        card->videoPlayer = player;
        card->appNameText = text("Name", overlay);
        card->iconImage = ui("Icon", overlay)->getComponent<Image>();
        download = button("Download", overlay);
        card->downloadButton = download;
    }
    // Caches one entry at version 3: the list beside the version folder, the video and icon inside
    // it. The list file ends in .txt although it holds JSON.
    void cacheVideos() {
        write("VideoMoreApp/ZibboTv-Farm-MoreApps-Andriod.txt",
              R"({"moreApps": [{"appName": "Farm", "videoLink": "https://files.example/farm.mp4",
                 "iconLink": "https://files.example/farm.png", "storeLink": "https://store.example/farm",
                 "appleAppId": "42"}]})");
        // Not playable on purpose: the tests look at the player's address and speed and need no
        // decoded picture.
        write("VideoMoreApp/3/farm.mp4", "not really a video");
        write("VideoMoreApp/3/farm.png", promo::png(256, 256));
        Preferences::setString("VideoMoreAppVersion", "3");
    }
};

TEST_F(Card, ShowBeforeAnyCardOnlyLogsAndLeavesTheMusic) {
    // Music has to be running first, so that a wrongly made pause would show in the flag checked
    // below.
    pm->PlayDefaultBgMusic();
    music->plays.clear();
    log::Capture logs;
    card->ShowMoreApps();
    EXPECT_TRUE(logs.contains("Please Load More Apps first"));
    EXPECT_FALSE(music->paused);
}

TEST_F(Card, ShowPausesTheMusicAndHideRestoresTheDefaultMusic) {
    cacheVideos();
    frames(2);
    ASSERT_TRUE(card->_canLoadMoreApps);
    // No frame is stepped between this call and the checks: the name, the icon, the video address
    // and the show flag are all set within the call.
    card->LoadMoreApps();
    ASSERT_TRUE(card->_canShowMoreApps);
    EXPECT_EQ(card->appNameText->text(), "Farm");
    EXPECT_TRUE(card->iconImage->getSprite());
    EXPECT_EQ(card->videoPlayer->playbackSpeed(), 0.f);
    EXPECT_NE(card->videoPlayer->url.find("VideoMoreApp/3/farm.mp4"), std::string::npos);
    // Plays something other than the default before the card opens. "play theme" at the end then
    // proves that closing starts the default music and does not resume the clip that was
    // interrupted.
    pm->ChangeBgSound(fake::clip("other"));
    card->ShowMoreApps();
    EXPECT_TRUE(music->paused);
    EXPECT_EQ(card->videoPlayer->playbackSpeed(), 1.f);
    music->plays.clear();
    card->HideMoreApps();
    EXPECT_EQ(card->videoPlayer->playbackSpeed(), 0.f);
    // A card is used up by being shown; another has to be loaded before ShowMoreApps can work
    // again.
    EXPECT_FALSE(card->_canShowMoreApps);
    ASSERT_FALSE(music->plays.empty());
    EXPECT_EQ(music->plays.back(), "play theme");
}

TEST_F(Card, KeepLoadedPreparesAnotherCardThreeSecondsAfterClosing) {
    cacheVideos();
    // Set before the handler's frames run, so that the first card is prepared without any call to
    // LoadMoreApps.
    card->keepAdsLoadedAlways = true;
    frames(3);
    ASSERT_TRUE(card->_canShowMoreApps);
    card->ShowMoreApps();
    card->HideMoreApps();
    // The checks at 2.9 s and 3.1 s after closing bracket the three-second delay.
    seconds(2.9);
    EXPECT_FALSE(card->_canShowMoreApps);
    seconds(0.2);
    EXPECT_TRUE(card->_canShowMoreApps);
}

TEST_F(Card, TheDownloadTapLogsTheEventAtTheGateAndAPassedGateOpensTheStoreLink) {
    cacheVideos();
    frames(2);
    card->LoadMoreApps();
    card->ShowMoreApps();
    download->press();
    seconds(0.6);
    // The event is logged for the tap, before the gate is answered. Its store link and app id come
    // from the cached list entry.
    ASSERT_EQ(analytics.events.size(), 1u);
    EXPECT_EQ(analytics.events[0],
              "more_apps store_link=https://store.example/farm apple_app_id=42 "
              "location=interstitial_video_more_app");
    gateClose->press();
    seconds(0.6);
    EXPECT_TRUE(opened().empty());
    // Cancelling the gate leaves the card usable. The second tap logs a second event, so the count
    // follows taps and not opened links.
    download->press();
    passGate();
    EXPECT_EQ(analytics.events.size(), 2u);
    EXPECT_EQ(opened(), std::vector<std::string>{"https://store.example/farm"});
}

}  // namespace
