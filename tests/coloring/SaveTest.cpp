// The saved page picture: format, the round trip through a save and a reopen, refusals and bad files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ColoringFixtures.hpp"
#include "coloring/SaveFilePaths.hpp"
#include "engine/core/Log.hpp"
#include "engine/image/Png.hpp"
#include "engine/paint/PaintController.hpp"

using namespace coloring_test;

namespace {

// Every page made by open() carries the same category folder and file name, and savedFile() spells
// out the path that follows from them, so the two have to change together. A test can put a file
// at that path before open() to see it restored, or call save() and read the path back.
class ColoringSaveTest : public EngineTest {
  protected:
    TempFolders folders{"coloring_save"};
    void SetUp() override {
        EngineTest::SetUp();
        // The controller is reached through instance() and outlives a single test, so brush
        // settings left by an earlier test would otherwise carry over into this one.
        engine::PaintController::instance().resetSettings();
    }

    // The names are set before the frames run, because set-up happens during those frames and
    // looks for the saved file under them. The check on Loaded() is an EXPECT since gtest's ASSERT
    // macros cannot be used in a function that returns a value.
    PageObject open(const Picture& pic, const std::string& name) {
        PageObject p = makePage(pic, name);
        p.engine->categoryFolderName = "ColoringPagesNormal\\Animals";
        p.engine->fileName = "Animals_1";
        frames(2);
        EXPECT_TRUE(p.engine->Loaded());
        return p;
    }
    // A save may take several frames. The loop stops as soon as saving() clears and gives up after
    // ten frames, so a stuck save shows up in the caller's read of the file and not as a hang.
    void save(PageObject& p) {
        p.engine->SaveTexture();
        for (int i = 0; i < 10 && p.engine->saving(); ++i) frames(1);
    }
    std::filesystem::path savedFile() const {
        return folders.data / "SaveFiles" / "ColoringPagesNormal\\Animals" / "Animals_1.png";
    }
    // Goes straight to the engine's pointer handler with the relay of the region that owns the
    // pixel; region 0's relay serves just to reach the owner. The pixel must therefore lie inside
    // a region, as regionAt() returns null for lines and gaps and its result is dereferenced.
    // Bucket mode stays on afterwards.
    void bucket(PageObject& p, const Picture& pic, int x, int y, engine::Color c) {
        p.engine->SetIsBucketColoring(true);
        p.engine->CurrentBrushData.BrushColor = c;
        ColoringPointer e{pixelPoint(pic, x, y), 0};
        relayOf(*p.engine, 0)->owner->OnRegionPointerDown(*regionAt(p, x, y), e);
    }
    // A padding is the page position of a mask's first pixel, so subtracting it turns a page pixel
    // into a mask pixel: with a padding of (-5, -5), page pixel (3, 7) is mask pixel (8, 12). The
    // result may fall outside the mask being asked, which coverage() has to accept. The first
    // region with full coverage wins.
    RegionPointerRelay* regionAt(PageObject& p, int x, int y) {
        for (int i = 0; i < p.engine->regionCount(); ++i) {
            auto pad = p.engine->paddings()[static_cast<size_t>(i)];
            const Picture m = *p.engine->maskTexture(i);
            if (m.coverage(x - pad.x, y - pad.y) == 255) return relayOf(*p.engine, i);
        }
        return nullptr;
    }
};

// Regions with anti-aliased grey line pixels, a pixel that is neither, and a single-pixel region.
Picture detailPage(int w, int h) {
    Picture p(w, h, engine::PixelFormat::RGBA8, kWhite);
    // On a 12 x 9 page the line is column 6 and the mixed column is 7. Together with row 4, drawn
    // below, they cut the page into four separate areas.
    for (int y = 0; y < h; ++y) {
        p.setPixel(w / 2, y, kLine);
        p.setPixel(w / 2 + 1, y, {80, 80, 80, 255});  // line and fillable: joins the right region
    }
    // Drawn after the columns, so it replaces their pixels where they cross and leaves a gap in
    // the line there.
    for (int x = 0; x < w; ++x) p.setPixel(x, h / 2, {40, 40, 40, 199});  // neither
    p.setPixel(1, 1, {0, 0, 0, 230});
    // These two line pixels close off the corner pixel from its side neighbours, and (1, 1) above
    // closes the diagonal.
    p.setPixel(0, 1, kLine);
    p.setPixel(1, 0, kLine);
    p.setPixel(0, 0, kWhite);  // a single pixel in the corner
    return p;
}

}  // namespace

TEST_F(ColoringSaveTest, SavedPictureFormat) {
    Picture pic = detailPage(12, 9);
    PageObject page = open(pic, "detail");
    // Row 4 divides the left half, so the fill at (3, 7) colours just the part on its own side of
    // that row. The checks below sample one pixel of each kind that detailPage() draws.
    bucket(page, pic, 3, 7, {1, 0, 0, 1});
    save(page);
    auto decoded = engine::readPngFile(savedFile().string());
    ASSERT_TRUE(decoded.ok()) << savedFile();
    const Picture& s = *decoded.picture;
    ASSERT_EQ(s.width(), 12);
    ASSERT_EQ(s.height(), 9);
    EXPECT_EQ(s.pixel(3, 7), (Color32{255, 0, 0, 255}));   // painted region
    EXPECT_EQ(s.pixel(9, 7), kWhite);                      // untouched region
    EXPECT_EQ(s.pixel(6, 2), kLine);                       // line
    EXPECT_EQ(s.pixel(7, 2), (Color32{80, 80, 80, 255}));  // both: region colour, then the line pixel
    EXPECT_EQ(s.pixel(3, 4), (Color32{0, 0, 0, 0}));       // neither: alpha 199 is below the line threshold
    EXPECT_EQ(s.pixel(0, 0), (Color32{0, 0, 0, 0}));       // single-pixel region
    EXPECT_EQ(s.pixel(1, 1), (Color32{0, 0, 0, 230}));     // line pixel with alpha 230
}

TEST_F(ColoringSaveTest, SaveAndReopenIsTheIdentityOnEvenAndOddSizes) {
    for (auto size : {engine::Vec2i{12, 10}, engine::Vec2i{13, 9}, engine::Vec2i{11, 11}}) {
        SCOPED_TRACE(::testing::Message() << size.x << "x" << size.y);
        Picture pic = detailPage(size.x, size.y);
        // The save file is not removed between sizes. From the second size on, open() finds the
        // previous size's picture and has to ignore it because the dimensions differ; the save
        // below then replaces it.
        PageObject first = open(pic, "detail");
        // The two fills lie on opposite sides of both the line column and the middle row: on 13 x
        // 9 they are (2, 7) and (11, 2), around column 6 and row 4. Channels such as 0.9 give
        // 229.5 out of 255, but whole pictures are compared, so no rounding rule is fixed here.
        bucket(first, pic, 2, size.y - 2, {0.2f, 0.4f, 0.6f, 1});
        bucket(first, pic, size.x - 2, 2, {0.9f, 0.1f, 0.3f, 1});
        save(first);
        auto a = engine::readPngFile(savedFile().string());
        ASSERT_TRUE(a.ok());
        // The painted page is gone before the next one opens, so what the new page shows can come
        // from the file alone.
        engine::destroy(first.object);
        frames(1);

        // The second round opens the file written by the first, and both are compared with the
        // original save, so a small loss on each pass would show.
        for (int round = 0; round < 2; ++round) {
            PageObject again = open(pic, "detail");
            EXPECT_EQ(again.engine->FlattenPage(), *a.picture);
            save(again);
            auto b = engine::readPngFile(savedFile().string());
            ASSERT_TRUE(b.ok());
            EXPECT_EQ(*b.picture, *a.picture);
            engine::destroy(again.object);
            frames(1);
        }
    }
}

TEST_F(ColoringSaveTest, PartlyTransparentSavedPixelsDoNotShrinkRegions) {
    Picture pic = twoRegionPage(10, 6, 4);
    Picture bad(10, 6);
    bad.fill({0, 0, 0, 0});
    // Two neighbouring pixels of the left region, one opaque and one with alpha 100. The opaque
    // one is restored, while the other starts white like the fully transparent rest.
    bad.setPixel(1, 1, {10, 200, 10, 255});
    bad.setPixel(2, 1, {10, 200, 10, 100});
    ASSERT_TRUE(engine::writePngFile(savedFile().string(), bad));
    PageObject page = open(pic, "two");
    EXPECT_EQ(layerAt(*page.engine, 0, 1, 1), (Color32{10, 200, 10, 255}));
    EXPECT_EQ(layerAt(*page.engine, 0, 2, 1), kWhite);
    EXPECT_EQ(layerAt(*page.engine, 0, 0, 0), kWhite);
    // The left region starts at page pixel (0, 0) and its mask begins five pixels earlier, so page
    // pixel (2, 1) is mask pixel (7, 6). It must stay fillable although its saved colour was
    // dropped.
    EXPECT_EQ(page.engine->maskTexture(0)->coverage(5 + 2, 5 + 1), 255);
}

TEST_F(ColoringSaveTest, SavedPictureOfAnotherSizeOrUndecodableIsIgnored) {
    Picture pic = twoRegionPage(10, 6, 4);
    for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant);
        if (variant == 0) {
            ASSERT_TRUE(engine::writePngFile(savedFile().string(),
                                             Picture(12, 6, engine::PixelFormat::RGBA8, {255, 0, 0, 255})));
        } else {
            // An ofstream does not create folders. It relies on variant 0 having written its
            // picture to the same path first, so the order of the variants matters.
            std::ofstream(savedFile(), std::ios::binary) << "not a png";
        }
        engine::log::Capture cap;
        PageObject page = open(pic, "two");
        // The message is expected in both variants: the file is reported as found before its
        // content turns out to be unusable.
        EXPECT_TRUE(cap.contains("Save file found at "));
        EXPECT_EQ(layerAt(*page.engine, 0, 1, 1), kWhite);
        engine::destroy(page.object);
        frames(1);
    }
}

TEST_F(ColoringSaveTest, MissingSaveStartsWhite) {
    engine::log::Capture cap;
    Picture pic = twoRegionPage(10, 6, 4);
    PageObject page = open(pic, "two");
    EXPECT_TRUE(cap.contains("Save file not found"));
    EXPECT_EQ(layerAt(*page.engine, 1, 8, 3), kWhite);
}

TEST_F(ColoringSaveTest, SaveWhileSettingUpLeavesTheFileAlone) {
    // With no time budget the set-up does one piece of work per frame, which keeps the page in its
    // loading state long enough for a save to be requested in the middle.
    ColoringMultipleSprites::frameBudgetMs = 0;
    Picture pic = twoRegionPage(10, 6, 4);
    Picture previous(10, 6, engine::PixelFormat::RGBA8, {1, 2, 3, 255});
    ASSERT_TRUE(engine::writePngFile(savedFile().string(), previous));
    PageObject page = makePage(pic, "two", false);
    page.engine->categoryFolderName = "ColoringPagesNormal\\Animals";
    page.engine->fileName = "Animals_1";
    frames(1);
    page.engine->Initialize();
    ASSERT_TRUE(page.engine->Loading());
    engine::log::Capture cap;
    page.engine->SaveTexture();
    // Set-up runs to its end before the file is read, so a save that was merely postponed until
    // completion would be caught as well.
    for (int i = 0; i < 20 && !page.engine->Loaded(); ++i) frames(1);
    EXPECT_TRUE(cap.contains("still being set up"));
    auto kept = engine::readPngFile(savedFile().string());
    ASSERT_TRUE(kept.ok());
    EXPECT_EQ(*kept.picture, previous);
}

TEST_F(ColoringSaveTest, SaveBeforeTheFirstFrameAndWithoutAFileNameWritesNothing) {
    Picture pic = twoRegionPage(10, 6, 4);
    PageObject early = makePage(pic, "two", false);
    // Without a category folder and file name, the path is built from the page's name and
    // UniqueId, here two/3.png.
    early.engine->UniqueId = "3";
    early.engine->SaveTexture();  // before the first frame
    frames(1);
    EXPECT_FALSE(std::filesystem::exists(folders.data / "SaveFiles" / "two" / "3.png"));

    PageObject unnamed = makePage(pic, "two");
    frames(2);
    engine::log::Capture cap;
    unnamed.engine->SaveTexture();
    frames(2);
    EXPECT_TRUE(cap.contains(engine::LogLevel::Error, "no save file name"));
    // Not even the page's folder may exist, so the refusal has to come before any folder is
    // created. This also covers the early save above, which would have used the same folder.
    EXPECT_FALSE(std::filesystem::exists(folders.data / "SaveFiles" / "two"));

    // The same page saves once it has an id, so an earlier refusal must not block later saves.
    unnamed.engine->UniqueId = "3";
    unnamed.engine->SaveTexture();
    frames(2);
    EXPECT_TRUE(std::filesystem::exists(folders.data / "SaveFiles" / "two" / "3.png"));
}

TEST_F(ColoringSaveTest, LinePictureOfAnotherSizeIsCentred) {
    Picture pic = twoRegionPage(10, 6, 4);
    PageObject page = makePage(pic, "two", false);
    page.engine->UniqueId = "1";
    Picture lines(6, 4);
    lines.setPixel(0, 0, {9, 9, 9, 255});
    // A 6 x 4 line picture on a 10 x 6 page is shifted by half the difference, (10 - 6) / 2 = 2
    // across and (6 - 4) / 2 = 1 up, so its pixel (0, 0) lands on page pixel (2, 1). It is
    // assigned before set-up, which then uses it in place of lines taken from the page.
    page.engine->BorderTexture = engine::AssetRef<engine::Texture>(engine::Texture::create(lines, "outline"));
    frames(1);
    page.engine->Initialize();
    frames(1);
    Picture flat = page.engine->FlattenPage();
    EXPECT_EQ(flat.pixel(2, 1), (Color32{9, 9, 9, 255}));
    EXPECT_EQ(flat.pixel(3, 0), kWhite);
    EXPECT_EQ(flat.pixel(4, 0),
              (Color32{0, 0, 0, 0}));  // the page's own line pixel is not in this line picture
}

TEST(SaveFilePaths, JoinsCheckedParts) {
    engine::Paths::setPersistentDataPath("/data");
    struct Case {
        std::vector<std::string_view> parts;
        const char* expected;  // null: refused
    };
    using namespace std::string_view_literals;
    // A part may hold several folders separated by slashes, and one trailing slash is tolerated,
    // but a doubled slash, a leading slash and dot components are refused. Backslashes pass
    // through as ordinary characters. The sv suffix matters for the name with a zero byte: without
    // it the view would end at that byte and the case would test plain x.
    const Case cases[] = {
        {{"ColoringPagesNormal\\Animals", "Animals_1.png"},
         "SaveFiles/ColoringPagesNormal\\Animals/Animals_1.png"},
        {{"page", "3.png"}, "SaveFiles/page/3.png"},
        {{"a/b", "c.png"}, "SaveFiles/a/b/c.png"},
        {{"..", "x.png"}, nullptr},
        {{"a/../b", "x.png"}, nullptr},
        {{"/etc", "x.png"}, nullptr},
        {{"a", ""}, nullptr},
        {{"a", "x\0y.png"sv}, nullptr},
        {{"a//b", "x.png"}, nullptr},
        {{"Stickers/", "2_3.png"}, "SaveFiles/Stickers/2_3.png"},
        {{"Stickers//", "2_3.png"}, nullptr},
        {{"/", "x.png"}, nullptr},
        {{"./", "x.png"}, nullptr},
        {{"../", "x.png"}, nullptr},
        {{}, nullptr},
    };
    engine::log::Capture cap;
    for (const Case& c : cases) {
        auto rel = SaveFilePaths::relative(c.parts);
        if (c.expected) {
            ASSERT_TRUE(rel) << c.expected;
            EXPECT_EQ(*rel, c.expected);
            EXPECT_EQ(*SaveFilePaths::absolute(c.parts), std::string("/data/") + c.expected);
        } else {
            EXPECT_FALSE(rel);
            EXPECT_FALSE(SaveFilePaths::absolute(c.parts));
        }
    }
    engine::Paths::setPersistentDataPath("");
    EXPECT_FALSE(SaveFilePaths::absolute({"a", "b.png"}));
}

TEST_F(ColoringSaveTest, RestoresAPageSavedEarlier) {
    // A saved page from a file: red left region, blue right region with one half-transparent pixel.
    std::filesystem::create_directories(savedFile().parent_path());
    std::filesystem::copy_file(
        std::filesystem::path(ENGINE_SOURCE_DIR) / "tests/coloring/fixtures/saved_6x4.png", savedFile(),
        std::filesystem::copy_options::overwrite_existing);
    Picture pic = twoRegionPage(6, 4, 2);
    PageObject page = open(pic, "six");
    // The page has its line at x = 2, so these samples lie in the left and right regions. The
    // half-transparent pixel at (4, 1) comes back white, and the save below then writes it as
    // opaque white.
    EXPECT_EQ(layerAt(*page.engine, 0, 0, 3), (Color32{200, 10, 10, 255}));
    EXPECT_EQ(layerAt(*page.engine, 1, 5, 0), (Color32{10, 10, 200, 255}));
    EXPECT_EQ(layerAt(*page.engine, 1, 4, 1), kWhite);
    save(page);
    // The file the engine writes: a PNG of the page's size, 8-bit RGBA, the pixels it restored.
    std::ifstream in(savedFile(), std::ios::binary);
    // The braces stand for a default-made iterator, which marks the end of the stream, so the
    // whole file is read.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    // The signature takes 8 bytes and the header chunk 25, so a file with any content after them
    // exceeds 33. The check also keeps the fixed offsets below in range.
    ASSERT_GT(bytes.size(), 33u);
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    EXPECT_TRUE(std::equal(signature, signature + 8, bytes.begin()));
    // PNG stores numbers with the high byte first: 0, 0, 0, 6 reads as 6. The casts come before
    // the shifts because a byte of 128 or more moved up by 24 bits does not fit a signed int.
    auto be32 = [&](size_t at) {
        return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) |
               (uint32_t(bytes[at + 2]) << 8) | bytes[at + 3];
    };
    // Width and height follow the 8-byte signature and the chunk's 4-byte length and 4-byte type,
    // hence offsets 16 and 20.
    EXPECT_EQ(be32(16), 6u);
    EXPECT_EQ(be32(20), 4u);
    EXPECT_EQ(bytes[24], 8);  // bit depth
    EXPECT_EQ(bytes[25], 6);  // RGBA
    auto decoded = engine::readPngFile(savedFile().string());
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded.picture->pixel(1, 2), (Color32{200, 10, 10, 255}));
    EXPECT_EQ(decoded.picture->pixel(4, 1), kWhite);
    EXPECT_EQ(decoded.picture->pixel(2, 0), kLine);
}
