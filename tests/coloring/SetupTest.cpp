// Set-up of the colouring engine: region objects, orders, layers, state, fixed seeds and mapping.
#include <gtest/gtest.h>

#include "ColoringFixtures.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/ProjectSettings.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/TypeRegistry.hpp"

using namespace coloring_test;
using engine::Vec2i;

namespace {

// Three regions side by side (lines at x = 3 and x = 7), a line row on top.
Picture threeRegionPage() {
    // Rows are listed from the top down while y counts upwards: the last string is y = 0 and the
    // line row is y = 3. The regions therefore occupy y 0 to 2.
    return pageFromRows({
        "###########",
        "...#...#...",
        "...#...#...",
        "...#...#...",
    });
}

// Pages made with the default flag, or with true, begin set-up by themselves while frames run.
// Those made with false wait for Initialize, which lets a test arrange children or step through
// the loading state first.
class ColoringSetupTest : public EngineTest {
  protected:
    TempFolders folders{"coloring_setup"};
};

}  // namespace

TEST_F(ColoringSetupTest, BuildsOneLayerPerRegionAndLinesOnTop) {
    Picture pic = threeRegionPage();
    PageObject page = makePage(pic, "page3", true, 0);
    page.engine->UniqueId = "1";
    int completions = 0;
    page.engine->OnLoadingComplete.addListener([&] { ++completions; });
    frames(3);
    ASSERT_TRUE(page.engine->Loaded());
    EXPECT_FALSE(page.engine->Loading());
    EXPECT_EQ(completions, 1);
    ASSERT_EQ(page.engine->regionCount(), 3);
    const int character = engine::ProjectSettings::get().layerIndex("Character");
    for (int i = 0; i < 3; ++i) {
        engine::Object* r = page.engine->regionObject(i);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->name(), "Part_" + std::to_string(i));
        EXPECT_EQ(r->layer(), character);
        // Orders count up from the page's own, here 0: region i gets i + 1, and the lines come one
        // above the last region.
        EXPECT_EQ(r->getComponent<engine::SpriteRenderer>()->sortingOrder, i + 1);
        EXPECT_FALSE(page.engine->painter(i)->inputEnabled());
    }
    // Region 0 is the left column block: 3 x 3 box, so a 12 x 12 mask at (-5, -5).
    EXPECT_EQ(page.engine->paddings()[0], Vec2i(-5, -5));
    // The width is the last column minus the first plus 10: 2 - 0 + 10 = 12. Five empty columns
    // come before the region and four after it. The other mask widths in these tests follow the
    // same sum.
    EXPECT_EQ(page.engine->maskTexture(0)->width(), 12);
    ASSERT_TRUE(page.engine->BorderObject);
    EXPECT_EQ(page.engine->BorderObject->name(), "Border");
    auto* lines = page.engine->BorderObject->getComponent<engine::SpriteRenderer>();
    EXPECT_EQ(lines->sortingOrder, 4);
    // The line picture keeps only the dark pixels.
    EXPECT_EQ(page.engine->BorderTexture->picture().pixel(3, 0), kLine);
    // A white page pixel becomes fully transparent in the line picture, so the region layers
    // beneath it stay visible.
    EXPECT_EQ(page.engine->BorderTexture->picture().pixel(0, 0), (Color32{0, 0, 0, 0}));
}

TEST_F(ColoringSetupTest, LinesStayAboveRegionsOnAPageWithItsOwnOrder) {
    Picture pic = threeRegionPage();
    PageObject page = makePage(pic, "page3", true, 5);
    page.engine->UniqueId = "1";
    // A child that is not a region must not shift the orders. With a page order of 5, region 2
    // still gets 5 + 2 + 1 = 8 and the lines get 5 + 3 + 1 = 9.
    engine::Object::create("Decoration", &page.object->transform());
    frames(2);
    ASSERT_TRUE(page.engine->Loaded());
    EXPECT_EQ(page.engine->regionObject(2)->getComponent<engine::SpriteRenderer>()->sortingOrder, 8);
    EXPECT_EQ(page.engine->BorderObject->getComponent<engine::SpriteRenderer>()->sortingOrder, 9);
}

TEST_F(ColoringSetupTest, SecondInitializeWhileLoadingIsIgnoredAndAfterLoadedRebuilds) {
    ColoringMultipleSprites::frameBudgetMs = 0;  // one piece of work per frame
    Picture pic = threeRegionPage();
    PageObject page = makePage(pic, "page3", false);
    page.engine->UniqueId = "1";
    int completions = 0;
    page.engine->OnLoadingComplete.addListener([&] { ++completions; });
    frames(1);
    page.engine->Initialize();
    ASSERT_TRUE(page.engine->Loading());
    // Ignored because the first set-up is still running; one completion and three regions below
    // show that it neither restarted nor doubled the work.
    page.engine->Initialize();
    for (int i = 0; i < 20 && !page.engine->Loaded(); ++i) frames(1);
    ASSERT_TRUE(page.engine->Loaded());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(page.engine->regionCount(), 3);
    engine::Object* oldRegion = page.engine->regionObject(0);
    // The Ref turns false once its object is destroyed, whereas the raw pointer would dangle.
    // After the rebuild, just the Ref is used.
    engine::Ref<engine::Object> oldRef(oldRegion);

    page.engine->Initialize();
    // Relies on Initialize clearing Loaded() at once; otherwise the loop would end before the
    // rebuild had run.
    for (int i = 0; i < 20 && !page.engine->Loaded(); ++i) frames(1);
    frames(1);
    EXPECT_EQ(completions, 2);
    EXPECT_FALSE(oldRef);
    EXPECT_EQ(page.engine->regionCount(), 3);
    // Counted among the page's children, since old objects that were not removed would give six
    // parts and two borders although regionCount() says three.
    int parts = 0, borders = 0;
    for (engine::Transform* c : page.object->transform().children()) {
        parts += c->object().name().rfind("Part_", 0) == 0;
        borders += c->object().name() == "Border";
    }
    EXPECT_EQ(parts, 3);
    EXPECT_EQ(borders, 1);
}

TEST_F(ColoringSetupTest, DeactivationDuringSetupLetsALaterSetupRun) {
    ColoringMultipleSprites::frameBudgetMs = 0;
    Picture pic = threeRegionPage();
    PageObject page = makePage(pic, "page3", false);
    page.engine->UniqueId = "1";
    frames(1);
    page.engine->Initialize();
    ASSERT_TRUE(page.engine->Loading());
    // Deactivating has to clear Loading() immediately, with no frame in between. If the flag
    // stayed set, the later Initialize would be taken for a repeat and ignored, and the page would
    // never load.
    page.object->setActive(false);
    EXPECT_FALSE(page.engine->Loading());
    page.object->setActive(true);
    page.engine->Initialize();
    for (int i = 0; i < 20 && !page.engine->Loaded(); ++i) frames(1);
    EXPECT_TRUE(page.engine->Loaded());
    EXPECT_EQ(page.engine->regionCount(), 3);
}

TEST_F(ColoringSetupTest, PageWithoutFillablePixelsStillGetsLinesAndCompletes) {
    Picture pic(6, 6, engine::PixelFormat::RGBA8, kLine);
    PageObject page = makePage(pic, "dark");
    page.engine->UniqueId = "1";
    int completions = 0;
    page.engine->OnLoadingComplete.addListener([&] { ++completions; });
    frames(2);
    // Completion is raised with zero regions too, so code waiting for the event is not left
    // hanging.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(page.engine->regionCount(), 0);
    EXPECT_TRUE(page.engine->BorderObject);
}

TEST_F(ColoringSetupTest, FixedSeedsKeepTheirIndices) {
    Picture pic = threeRegionPage();  // 11 x 4; world x of pixel px is px + 0.5 - 5.5 = px - 5
    PageObject page = makePage(pic, "page3");
    page.engine->UniqueId = "1";
    page.engine->UseFixedPoints = true;
    // A seed for page pixel (px, py) is written as (px - 5, py - 2), the offset from the middle of
    // the 11 x 4 page with the halves rounded down. The first seed, (3 - 5, 1 - 2), thus names
    // pixel (3, 1).
    page.engine->Points = {
        {3.f - 5.f, 1.f - 2.f},  // on the line at x = 3: both neighbours' regions join it
        {1.f - 5.f, 0.f - 2.f},  // inside region 0's area: already taken, only the seed pixel
        {40.f, 0.f},             // outside the page
        {9.f - 5.f, 0.f - 2.f},  // the right-hand region
    };
    engine::log::Capture cap;
    frames(2);
    ASSERT_TRUE(page.engine->Loaded());
    // One region per seed, whatever became of it. A region's index is its seed's position in
    // Points, so dropping the outside seed would turn Part_3 into Part_2.
    ASSERT_EQ(page.engine->regionCount(), 4);
    EXPECT_TRUE(cap.contains(engine::LogLevel::Error, "outside the page"));
    const std::optional<Picture> split0 = page.engine->maskTexture(0);
    // Region 0: the line seed plus the left and middle blocks (x 0..6).
    EXPECT_EQ(split0->width(), 6 + 10);
    EXPECT_EQ(layerAt(*page.engine, 0, 3, 1), kWhite);  // the seed on the line
    // Of the line at x = 3 just the seed pixel joins the region; its neighbour below stays outside
    // and has no layer colour.
    EXPECT_EQ(layerAt(*page.engine, 0, 3, 0), (Color32{0, 0, 0, 0}));
    // Region 1 holds only its seed pixel.
    EXPECT_EQ(page.engine->maskTexture(1)->width(), 10);
    EXPECT_EQ(layerAt(*page.engine, 1, 1, 0), kWhite);
    // Region 2 is an empty placeholder; region 3 is the right-hand block.
    EXPECT_EQ(page.engine->maskTexture(2)->alphaBounds().width, 0);
    EXPECT_EQ(page.engine->maskTexture(3)->width(), 2 + 10);
    EXPECT_EQ(page.engine->regionObject(3)->name(), "Part_3");
}

TEST_F(ColoringSetupTest, WorldToTextureRoundsHalvesToEven) {
    // 100 x 60 pixels at 1 pixel per unit: the scale is 1, so world offsets are pixel offsets.
    Picture pic(100, 60, engine::PixelFormat::RGBA8, kWhite);
    PageObject page = makePage(pic, "map", false);
    struct Case {
        float offset;
        int pixel;
    };
    // A tie goes to the even number: 2.5 becomes 2 and lands on 50 + 2 = 52, while 3.5 becomes 4
    // and lands on 54. Rounding ties upwards would give 53 for the first.
    for (Case c :
         {Case{2.5f, 52}, Case{3.5f, 54}, Case{-2.5f, 48}, Case{0.5f, 50}, Case{1.5f, 52}, Case{2.4f, 52}}) {
        Vec2i p = ColoringMultipleSprites::WorldToTexture({c.offset, c.offset}, *page.renderer);
        EXPECT_EQ(p.x, c.pixel) << c.offset;
        // The same offset is used on both axes, so swapping the centre of the width, 50, for that
        // of the height, 30, gives y: 52 becomes 32.
        EXPECT_EQ(p.y, c.pixel - 50 + 30) << c.offset;
    }
    page.object->transform().setPosition({10.f, 0.f, 0.f});
    // The position is taken relative to the page: 12.5 - 10 is 2.5, which again gives 52.
    // TextureToLocal gives a result in the page's own space, so the move does not enter it.
    EXPECT_EQ(ColoringMultipleSprites::WorldToTexture({12.5f, 0.f}, *page.renderer).x, 52);
    EXPECT_EQ(ColoringMultipleSprites::TextureToLocal({52, 30}, *page.renderer), Vec2(2.f, 0.f));
}

TEST_F(ColoringSetupTest, EditorModeWithoutPackagedMasksKeepsEmptyRegions) {
    Picture pic = threeRegionPage();
    PageObject page = makePage(pic, "page3", false);
    page.engine->UniqueId = "1";
    page.engine->TextureSplitMode = SplitMode::Editor;
    page.engine->BorderTexture = engine::AssetRef<engine::Texture>(engine::Texture::create(pic, "outline"));
    // In this mode the regions use children that are already on the page, so they must exist under
    // these names before Initialize runs.
    for (int i = 0; i < 3; ++i)
        engine::Object::create("Part_" + std::to_string(i), &page.object->transform());
    engine::Object::create("Border", &page.object->transform());
    engine::log::Capture cap;
    frames(1);
    page.engine->Initialize();
    for (int i = 0; i < 20 && !page.engine->Loaded(); ++i) frames(1);
    ASSERT_TRUE(page.engine->Loaded());
    EXPECT_TRUE(cap.contains("page3/page3_0 PATH --------------"));
    EXPECT_TRUE(cap.contains(engine::LogLevel::Error, "packaged mask page3/page3_0 is missing"));
    // A missing mask is logged as an error but does not remove its region, so the indices still
    // match the page's children.
    ASSERT_EQ(page.engine->regionCount(), 3);
    EXPECT_EQ(page.engine->regionObject(1)->name(), "Part_1");  // the page's own children
    EXPECT_EQ(page.engine->BorderObject->name(), "Border");
    EXPECT_EQ(page.engine->BorderObject->getComponent<engine::SpriteRenderer>()->sortingOrder, 4);
}

TEST(ColoringRegistry, SceneDataFieldsAreRegistered) {
    const auto* t = engine::TypeRegistry::get().find("ColoringMultipleSprites");
    ASSERT_TRUE(t);
    // The registry is searched by string, so a renamed member or a dropped registration still
    // compiles and is noticed here.
    for (const char* f : {"TextureSplitMode", "UniqueId", "InitializeOnStart", "UseFixedPoints", "Points",
                          "BorderTexture", "categoryFolderName", "fileName", "CurrentBrushData",
                          "OnPointerDown", "OnLoadingComplete", "BgPart", "sprayInterval"})
        EXPECT_TRUE(t->findField(f)) << f;
    EXPECT_TRUE(t->findOp("Initialize"));
    EXPECT_TRUE(t->findOp("SaveTexture"));
    for (const char* type :
         {"ColoringGameManager", "BrushSetter", "ColoringManager", "Painter", "RegionPointerRelay"})
        EXPECT_TRUE(engine::TypeRegistry::get().find(type)) << type;
    const auto* brush = engine::TypeRegistry::get().find("BrushData");
    ASSERT_TRUE(brush);
    EXPECT_TRUE(brush->findField("GradientBrushTexture"));
}

TEST_F(ColoringSetupTest, LayerPixelsLieOnTheirPagePixelsOnOddSizes) {
    // 11 x 5: region 0 is 4 pixels wide (a 13-pixel mask), region 1 is 6 wide (a 15-pixel mask).
    Picture pic = pageFromRows({
        "....#......",
        "....#......",
        "....#......",
        "....#......",
        "....#......",
    });
    PageObject page = makePage(pic, "odd");
    page.engine->UniqueId = "1";
    frames(2);
    ASSERT_EQ(page.engine->regionCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const Vec2i pad = page.engine->paddings()[static_cast<size_t>(i)];
        // Opposite corners and an inner pixel of each region: (0, 0), (3, 4) and (2, 2) for the
        // left one, (5, 0), (10, 4) and (7, 2) for the right one.
        for (auto [x, y] : {std::pair{i ? 5 : 0, 0}, std::pair{i ? 10 : 3, 4}, std::pair{i ? 7 : 2, 2}}) {
            auto p = page.engine->painter(i)->screenToLayer(pixelPoint(pic, x, y));
            ASSERT_TRUE(p);
            // Layer coordinates are page coordinates less the padding. The left padding is -5, so
            // x = 3 maps to 8; the right one is 5 - 5 = 0, so x = 7 stays 7. The tolerance is far
            // below the half pixel that centring an odd-sized mask could introduce.
            EXPECT_NEAR(p->x, static_cast<float>(x - pad.x), 1e-4f) << i << " " << x;
            EXPECT_NEAR(p->y, static_cast<float>(y - pad.y), 1e-4f) << i << " " << y;
        }
    }
}
