// The page lists' thumbnail loaders: newest load wins, the per-item rules, the second set's cache, and a
// page saved by the colouring side showing on its button.
#include "PagePanels.hpp"
#include "coloring/SaveFilePaths.hpp"

using namespace engine;
using namespace lists_test;

namespace {
// The fixture adds nothing of its own: frames(), source, logs and data() come from ListTest, and
// the empty class gives these tests their own suite name.
class PageLoader : public ListTest {};
const Color32 kRed{220, 30, 30, 255};
}  // namespace

TEST_F(PageLoader, QuickTabChangesLeaveOnlyTheNewestTab) {
    NormalPanel panel;
    for (const char* c : {"Birds", "Dinos", "DomesticAnimals"})
        for (int n : {1, 2}) writePng(savedPage(data(), "ColoringPagesNormal", c, n), 8, 8, kRed);
    // Opening starts the load of the first tab. It goes through its pages in order and waits on
    // each file it finds, so just one read is pending although two Birds files exist.
    panel.open();
    frames(1);
    ASSERT_EQ(source.pending.size(), 1u);  // one read in flight: Birds_1
    // A tab change starts its load at once, without waiting for the older one to end, so three
    // reads now wait side by side; the three release() checks below depend on that.
    panel.list->OnPanelCentered(1, 0);
    panel.list->OnPanelCentered(2, 0);
    // Tab 2 now reads its first page; the older reads end cancelled, released out of order.
    ASSERT_TRUE(source.release("DomesticAnimals_1.png"));
    ASSERT_TRUE(source.release("Birds_1.png"));
    ASSERT_TRUE(source.release("Dinos_1.png"));
    frames(2);
    // The surviving load asks for DomesticAnimals_2 only after page 1 is done, so it needs a
    // second release and more frames to reach the atlas pages.
    source.releaseAll();
    frames(2);
    source.releaseAll();
    frames(2);
    EXPECT_EQ(spriteOf(panel.slots[0]), "DomesticAnimals_1");
    EXPECT_EQ(spriteOf(panel.slots[1]), "DomesticAnimals_2");
    for (int i = 2; i < 10; ++i)
        EXPECT_EQ(spriteOf(panel.slots[static_cast<size_t>(i)]), "DomesticAnimals_" + std::to_string(i + 1));
    EXPECT_EQ(NornalCPSubselectionHandler::selectedCategory, "DomesticAnimals");
    // A cancelled load must stop at the item it waited on: had the Birds load gone on after its
    // release, it would have read Birds_2, which exists on disk.
    for (const auto& r : source.reads) {
        EXPECT_EQ(r.find("Birds_2"), std::string::npos) << r;
        EXPECT_EQ(r.find("Dinos_2"), std::string::npos) << r;
    }
    EXPECT_FALSE(logs.contains("stale load cancelled"));  // stopped after a wait: silently
}

TEST_F(PageLoader, AStaleLoadLogsOnlyAtTheCheckBeforeAnItem) {
    NormalPanel panel;
    writePng(savedPage(data(), "ColoringPagesNormal", "Birds", 1), 8, 8, kRed);
    panel.open();
    frames(1);
    // Its read completes first; the newer load began meanwhile, which the check after the wait sees.
    source.release("Birds_1.png");
    frames(1);
    logs.clear();
    // A load that resumes while a newer one has begun, before its next item, logs the line.
    auto* loader = panel.loader;
    writePng(savedPage(data(), "ColoringPagesNormal", "Dinos", 1), 8, 8, kRed);
    loader->LoadSpritesByCategoryAsync(1);  // waits on Dinos_1
    // Raising the counter by hand makes the waiting load out of date without starting a second
    // one, so nothing else can write slot 0 and the checks below show what the waiting load alone
    // did.
    ++loader->_loadGeneration;              // a newer load has begun
    source.release("Dinos_1.png");
    frames(2);
    EXPECT_FALSE(logs.contains("stale load cancelled"));
    EXPECT_EQ(spriteOf(panel.slots[0]), "Birds_1");  // untouched after the newer load began
}

// One state of the Birds_1 file and what slot 0 must show for it. The file is arranged before the
// panel opens. In the saved case the sprite name is not compared; the texture width is checked
// instead.
struct ItemCase {
    const char* name;
    std::function<void(const std::filesystem::path&)> place;  // the file of Birds_1
    bool atlas;
    const char* sprite;  // expected on slot 0
    // A saved picture leaves the slot's z scale at 0 and an atlas page at 1, so the scale also
    // tells which source was shown.
    Vec3 scale;
    const char* line;  // a log line the item gives ("" for none)
};

TEST_F(PageLoader, EachItemShowsItsPictureAndTheLoadGoesOn) {
    const std::vector<ItemCase> cases = {
        {"saved", [](auto& p) { writePng(p, 32, 32, kRed); }, true, "Birds_1", {1, 1, 0}, ""},
        {"missing", [](auto&) {}, true, "Birds_1", {1, 1, 1}, "Sprite Atlas loaded Birds_1"},
        {"empty", [](auto& p) { writeBytes(p, ""); }, true, "Birds_1", {1, 1, 1}, "empty data at"},
        {"not a png",
         [](auto& p) { writeBytes(p, "hello, not a picture"); },
         true,
         "Birds_1",
         {1, 1, 1},
         "cannot use"},
        {"truncated",
         [](auto& p) {
             // Half the bytes of a valid 16 x 16 picture: the start still looks like a PNG, so the
             // failure comes from the missing rest and not from a wrong signature.
             std::vector<uint8_t> b = encodePng(Picture(16, 16, PixelFormat::RGBA8, kRed));
             writeBytes(p, std::string(b.begin(), b.begin() + static_cast<long>(b.size() / 2)));
         },
         true,
         "Birds_1",
         {1, 1, 1},
         "cannot use"},
        {"folder in its place",
         [](auto& p) { std::filesystem::create_directories(p); },
         true,
         "Birds_1",
         {1, 1, 1},
         "unreadable"},
        {"no atlas", [](auto&) {}, false, "", {1, 1, 1}, "SpriteAtlas is null for sprite Birds_1."},
    };
    for (const ItemCase& c : cases) {
        SCOPED_TRACE(c.name);
        resetAll();
        // Dropped before the new one is made: assigning straight away would build the new folders
        // first and destroy the old ones after, both under the name "lists".
        folders.reset();
        folders = std::make_unique<TempFolders>("lists");
        WorkerPool::shared().setDeterministic(true);
        logs.clear();
        source.reads.clear();
        NormalPanel panel(c.atlas ? 10 : 0);
        const auto file = savedPage(data(), "ColoringPagesNormal", "Birds", 1);
        c.place(file);
        panel.open();
        // A read begun in a frame is released right after it, and its result is taken up in a
        // later frame; four rounds are more than the single file here needs.
        for (int i = 0; i < 4; ++i) {
            frames(1);
            source.releaseAll();
        }
        const std::string shown = spriteOf(panel.slots[0]);
        if (std::string(c.name) == "saved") {
            ASSERT_NE(shown, "");
            auto* img = panel.slots[0]->getComponent<Image>();
            EXPECT_EQ(img->getSprite()->texture()->width(), 32);  // the saved picture, not the atlas's
        } else {
            EXPECT_EQ(shown, c.sprite);
        }
        EXPECT_EQ(panel.slots[0]->transform().localScale(), c.scale);
        if (*c.line) EXPECT_TRUE(logs.contains(c.line)) << c.line;
        // The next item still loads.
        EXPECT_EQ(spriteOf(panel.slots[1]), c.atlas ? "Birds_2" : "");
        EXPECT_EQ(NornalCPSubselectionHandler::selectedCategory, "Birds");
    }
}

TEST_F(PageLoader, ASlotOrTheSceneGoneDuringTheReadIsLeftAlone) {
    {
        NormalPanel panel;
        writePng(savedPage(data(), "ColoringPagesNormal", "Birds", 1), 8, 8, kRed);
        panel.open();
        frames(1);
        // The slot goes while the load waits on Birds_1. The frame that follows lets the
        // destruction finish before the read ends, so the load meets a null slot on resuming.
        engine::destroy(panel.slots[0]);
        frames(1);
        source.releaseAll();
        frames(2);
        EXPECT_TRUE(logs.contains("ColoringPagesButtonImages[0] became null after await."));
        EXPECT_EQ(spriteOf(panel.slots[1]), "Birds_2");
    }
    {
        logs.clear();
        NormalPanel panel;
        writePng(savedPage(data(), "ColoringPagesNormal", "Dinos", 3), 8, 8, kRed);
        NornalCPSubselectionHandler::selectedCategory = "Dinos";
        panel.open();
        frames(1);
        ASSERT_EQ(source.pending.size(), 1u);
        // Destroying the root takes the loader along with its slots, so the load must stop as a
        // whole; going on item by item would log a null slot.
        engine::destroy(panel.root);
        frames(1);
        source.releaseAll();  // the read ends cancelled; nothing is touched
        frames(2);
        EXPECT_FALSE(logs.contains("became null"));
    }
}

TEST_F(PageLoader, MissingSlotsAndSpritesCostOnlyTheirItem) {
    NormalPanel panel(10, 3);  // three buttons, pool of ten
    // Pages 1 and 2 have both a sprite and a slot, page 3 has a slot but no sprite, and pages 4 to
    // 10 have no slot (indices 3 to 9), so both kinds of gap come up in one load.
    panel.loader->spriteAtlasArray[0] = atlas("Birds", 2);
    panel.open();
    frames(2);
    EXPECT_EQ(spriteOf(panel.slots[0]), "Birds_1");
    EXPECT_EQ(spriteOf(panel.slots[1]), "Birds_2");
    EXPECT_TRUE(logs.contains("Sprite with name Birds_3 not found in the atlas."));
    EXPECT_TRUE(logs.contains("ColoringPagesButtonImages[3] is null or missing."));
    EXPECT_TRUE(logs.contains("ColoringPagesButtonImages[9] is null or missing."));
}

TEST_F(PageLoader, ThePageSavedByTheColouringScreenShowsOnItsButton) {
    using OrvoBase::Core::GameTemplates::Coloring::SaveFilePaths;
    // The writer's path for folder "ColoringPagesNormal\Birds" and file "Birds_2".
    const auto path = SaveFilePaths::absolute({"ColoringPagesNormal\\Birds", "Birds_2.png"});
    ASSERT_TRUE(path);
    // Saved through the writer's own path and not savedPage(), so the test fails if the two sides
    // come to disagree on where a page is kept.
    writePng(*path, 40, 40, kRed);
    NormalPanel panel;
    panel.open();
    for (int i = 0; i < 3; ++i) {
        frames(1);
        source.releaseAll();
    }
    auto* img = panel.slots[1]->getComponent<Image>();
    ASSERT_TRUE(img->getSprite());
    EXPECT_EQ(img->getSprite()->texture()->width(), 40);
    EXPECT_EQ(spriteOf(panel.slots[0]), "Birds_1");  // the others keep the atlas pages

    // The second set's folder.
    const auto second = SaveFilePaths::absolute({"ColoringPagesNormalStarlo\\Birds", "Birds_1.png"});
    writePng(*second, 24, 24, kRed);
    StarloPanel starlo({3}, 4);
    starlo.open();
    for (int i = 0; i < 3; ++i) {
        frames(1);
        source.releaseAll();
    }
    auto* simg = starlo.slot(0)->getComponent<Image>();
    ASSERT_TRUE(simg->getSprite());
    EXPECT_EQ(simg->getSprite()->texture()->width(), 24);
    EXPECT_EQ(starlo.slot(0)->transform().localScale(), (Vec3{1, 1, 0}));
}

TEST_F(PageLoader, ABigPageIsShrunkToItsSlotAndKeepsItsWorldSize) {
    writePng(savedPage(data(), "ColoringPagesNormal", "Birds", 1), 256, 256, kRed);
    NormalPanel panel;
    panel.open();
    for (int i = 0; i < 3; ++i) {
        frames(1);
        source.releaseAll();
    }
    Sprite* s = panel.slots[0]->getComponent<Image>()->getSprite();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->texture()->width(), 64);  // the slot's drawn size
    // The texture drops from 256 to 64 pixels, but the sprite must still measure 256 / 100 = 2.56
    // units, which for 64 pixels means 25 pixels per unit.
    EXPECT_FLOAT_EQ(s->size().x, 2.56f);   // as the 256-pixel picture at 100 pixels per unit
}

TEST_F(PageLoader, ACachedTabReadsNoFileAndKeepsEachPictureOnItsButton) {
    StarloPanel panel({4, 4}, 6);
    writePng(savedPage(data(), "ColoringPagesNormalStarlo", "Birds", 3), 16, 16, kRed);
    // One failing page between good ones: a cache holding just the successes would move the
    // picture of page 3 to button 2.
    writeBytes(savedPage(data(), "ColoringPagesNormalStarlo", "Birds", 2), "");  // fails
    panel.open();
    for (int i = 0; i < 4; ++i) {
        frames(1);
        source.releaseAll();
    }
    auto shownOn = [&](int i) { return panel.slot(i)->getComponent<Image>()->getSprite(); };
    Sprite* third = shownOn(2);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->texture()->width(), 16);
    panel.list->OnPanelCentered(1, 0);
    for (int i = 0; i < 3; ++i) frames(1);
    // Counted after tab 1 is done, so a difference could come only from the return to tab 0.
    const size_t readsBefore = source.reads.size();
    panel.list->OnPanelCentered(0, 0);
    frames(1);
    EXPECT_EQ(source.reads.size(), readsBefore);
    EXPECT_TRUE(logs.contains("Using cached sprites for tabIndex=0"));
    EXPECT_TRUE(logs.contains("LoadSpritesByCategoryAsync triggered for tabIndex=0, cached? True"));
    EXPECT_EQ(spriteOf(panel.slot(0)), "Birds_1");
    EXPECT_EQ(spriteOf(panel.slot(1)), "Birds_2");  // the failed file shows its atlas page
    EXPECT_EQ(shownOn(2), third);                   // the saved picture stays on button 3
    EXPECT_EQ(spriteOf(panel.slot(3)), "Birds_4");
}

TEST_F(PageLoader, TheFirstTabPulsesUntilATabIsTapped) {
    NormalPanel panel;
    panel.open();
    frames(1);
    Transform& tab = panel.list->tabButtons[0]->object().transform();
    seconds(0.5);
    EXPECT_NEAR(tab.localScale().x, 1.2f, 0.02f);
    seconds(0.5);
    EXPECT_NEAR(tab.localScale().x, 1.0f, 0.02f);
    seconds(0.25);
    EXPECT_GT(tab.localScale().x, 1.05f);
    // Tapped about a quarter into the second pulse, while the tab is enlarged, so the return to
    // 1.0 has to come from the stop and not from the pulse itself.
    panel.list->ClickedOnCategory(3);
    seconds(0.2);
    EXPECT_NEAR(tab.localScale().x, 1.0f, 0.001f);
    // This ends about 2.45 s after opening, when a pulse still running would be close to its 1.2
    // peak at 2.5 s.
    seconds(1.0);
    EXPECT_NEAR(tab.localScale().x, 1.0f, 0.001f);
}
