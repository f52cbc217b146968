// The sticker screen's set-up from the sticker book's hand-over: the engine's fields, the order of the
// set-up and the one-second wait before the tool bar reacts, sizes and the bucket's sound, and a bad
// hand-over that names its field, sets nothing up and saves nothing.
#include <gtest/gtest.h>

#include "ScreenFixtures.hpp"
#include "coloring/screens/SaveHold.hpp"
#include "coloring/screens/StickerColoringManager.hpp"
#include "engine/core/Log.hpp"

using namespace screens_test;

namespace {

// The sticker book passes its choice through static fields, so every one of them must be cleared
// after a test or the next test would start with a sticker already chosen.
class StickerScreenTest : public EngineTest {
  protected:
    TempFolders folders{"sticker_screen"};
    // The number 15 is repeated in handOver, which draws the border's line down column 15, so page
    // and outline agree.
    Picture sticker = twoRegionPage(32, 32, 15);
    PageScreen s;
    StickerColoringManager* bar = nullptr;

    void TearDown() override {
        PageToolBar::soundHook() = nullptr;
        StickerManager::selectedStickerIndex = -1;
        StickerManager::selectedStickerSprite.reset();
        StickerManager::selectedBorderSprite.reset();
        NonTemplateSubSelectionHandlerStatics::SelectedPageIndex.reset();
        SaveHold::reset();
        EngineTest::TearDown();
    }
    // Page and index are always written, but sprite and border are only set and never cleared.
    // Passing false therefore means missing only if the statics were reset beforehand, which
    // TearDown does.
    void handOver(const char* page, int index, bool sprite = true, bool border = true) {
        NonTemplateSubSelectionHandlerStatics::SelectedPageIndex =
            page ? std::optional<std::string>(page) : std::nullopt;
        StickerManager::selectedStickerIndex = index;
        if (sprite)
            StickerManager::selectedStickerSprite =
                engine::Sprite::create(engine::Texture::create(sticker, "Sticker_A"), {0, 0, 32, 32},
                                       {0.5f, 0.5f}, 1.f, "Sticker_A");
        if (border) {
            Picture lines(32, 32, engine::PixelFormat::RGBA8, Color32{0, 0, 0, 0});
            for (int y = 0; y < 32; ++y) lines.setPixel(15, y, kLine);
            StickerManager::selectedBorderSprite = engine::Texture::create(lines, "Outline_A");
        }
    }
    // Call handOver first, then build, then run frames. The engine's own start is switched off
    // before its first frame, so that the set-up is left to the tool bar.
    void build() {
        buildScreen<StickerColoringManager>(s, sticker);
        bar = static_cast<StickerColoringManager*>(s.bar);
        s.page.engine->InitializeOnStart = false;
    }
};

TEST_F(StickerScreenTest, SetUpFillsTheEngineAndBindsTheToolsAfterOneSecond) {
    handOver("2", 3);
    // Opened before the build so that lines logged during the set-up are caught.
    engine::log::Capture cap;
    build();
    frames(2);
    auto& e = *s.page.engine;
    EXPECT_EQ(e.categoryFolderName, "Stickers/");
    EXPECT_EQ(e.fileName, "2_3");
    EXPECT_EQ(e.UniqueId, "2");
    EXPECT_TRUE(cap.contains("SPRITE NAME ####Sticker_A"));
    EXPECT_FALSE(s.page.renderer->enabled());
    EXPECT_EQ(e.CurrentBrushData.PatternScale, engine::Vec2(1, 1));
    EXPECT_FALSE(bar->bound());
    // Emptied so that the following checks count only sounds made from here on; the press below
    // must add none, and the set-up's click arrives after the wait.
    s.sounds.clear();
    bar->_brushTool[2]->onClick.invoke();
    EXPECT_TRUE(s.sounds.empty()) << "nothing reacts before the one-second wait";
    seconds(1.1);
    ASSERT_TRUE(bar->bound());
    EXPECT_EQ(std::count(s.sounds.begin(), s.sounds.end(), CommonSound::ButtonClick), 1)
        << "one click, from the set-up's colour tool";
    // Loading takes a number of frames that is not fixed, so the test waits for it, but for no
    // more than 60.
    for (int i = 0; i < 60 && !e.Loaded(); ++i) frames(1);
    struct Case {
        int button;
        float size;
    };
    // Button 2 goes first so that the fall from 0.6 to 0.2 is visible; buttons 0 and 1 share the
    // smaller size.
    for (const Case& c : {Case{2, 0.6f}, Case{0, 0.2f}, Case{1, 0.2f}}) {
        bar->_brushTool[static_cast<size_t>(c.button)]->onClick.invoke();
        EXPECT_FLOAT_EQ(e.CurrentBrushData.BrushSize, c.size) << c.button;
    }
    bar->OnBucketButtonClick();
    // On this screen the bucket is a brush of size 100 and the engine's bucket mode stays off, so
    // a fill is an ordinary press with a very large brush.
    EXPECT_FLOAT_EQ(e.CurrentBrushData.BrushSize, 100.f);
    EXPECT_FALSE(e.IsBucketColoring());
    s.sounds.clear();
    ColoringPointer p{pixelPoint(sticker, 4, 4), 0};
    relayOf(e, 0)->OnPointerDown(p);
    relayOf(e, 0)->OnPointerUp(p);
    // Comparing the whole list proves that press and release together make exactly one sound.
    EXPECT_EQ(s.sounds, std::vector<CommonSound>{CommonSound::ExtraButtonClick1});
    // An item press scrolls its list without a sound.
    s.sounds.clear();
    auto* content = bar->_colorScrollSnap->scrollRect()->contentRect();
    content->children()[1]->object().getComponent<engine::Button>()->onClick.invoke();
    EXPECT_TRUE(s.sounds.empty());
}

TEST_F(StickerScreenTest, ABadHandOverNamesItsFieldAndNothingIsSetUpOrSaved) {
    struct Case {
        const char* field;
        const char* page;
        int index;
        bool sprite, border;
    };
    // Each row leaves out one part of the hand-over and keeps the other three valid, so the logged
    // field name can only come from the missing one. An index of -1 and a null page stand for
    // nothing chosen.
    const Case cases[] = {{"selectedStickerSprite", "2", 3, false, true},
                          {"selectedBorderSprite", "2", 3, true, false},
                          {"selectedStickerIndex", "2", -1, true, true},
                          {"SelectedPageIndex", nullptr, 3, true, true}};
    for (const Case& c : cases) {
        handOver(c.page, c.index, c.sprite, c.border);
        // A new capture for each row keeps a message from an earlier row from satisfying this one.
        engine::log::Capture cap;
        build();
        // Longer than the one-second wait, so a set-up that was merely delayed would show up in
        // the checks.
        seconds(1.2);
        EXPECT_TRUE(cap.contains(std::string("has no ") + c.field)) << c.field;
        EXPECT_FALSE(bar->handOverValid());
        EXPECT_FALSE(s.page.engine->Loading() || s.page.engine->Loaded()) << c.field;
        // Going back is the step that would save; the frames after it give a wrongly started save
        // time to create its folders.
        bar->BackFromBlankColoring();
        frames(3);
        EXPECT_FALSE(std::filesystem::exists(folders.data / "SaveFiles")) << c.field;
        EXPECT_FALSE(std::filesystem::exists(folders.data / "Sticker_Thumbnails")) << c.field;
        // Run by hand so that each row gets a new engine and cleared statics, which handOver
        // relies on. The pair stays balanced, because the test framework's own TearDown follows
        // the last SetUp. The temporary folders are shared by all rows.
        TearDown();
        SetUp();
    }
}

}  // namespace
