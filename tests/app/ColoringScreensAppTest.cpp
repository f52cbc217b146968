// The vehicle, sticker and painting-page screens played through the headless app: the vehicle's three
// parts coloured in turn and shown on the car after play; a sticker coloured, photographed, saved with
// its book thumbnail and coloured again on reopening; the character's parts painted with every tool,
// undone, photographed into the "Image" album and cleared.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/AppRun.hpp"
#include "engine/image/Png.hpp"

namespace fs = std::filesystem;

namespace {

engine::Color32 pixelAt(const fs::path& png, int x, int yFromTop) {
    auto r = engine::readPngFile(png.string());
    if (!r.ok()) return {0, 0, 0, 0};
    // Pictures are stored bottom-up.
    return r.picture->pixel(x, r.picture->height() - 1 - yFromTop);
}

bool isWhite(engine::Color32 c) { return c.r > 240 && c.g > 240 && c.b > 240; }

}  // namespace

// Screen points on the 1920 x 1080 headless screen; the vehicle's body at (1050, 410), its wheels
// below at (870, 790) and (1250, 790); Previous, Next, Done and Play along the bottom.
TEST(ColoringScreensApp, VehiclePartsAreColouredInTurnSavedAndShownOnTheCar) {
    const char* script = R"({"scene": 1}
{"handOver": {"gamePrefabName": "ColorAndDash_Level_1", "GameIndex": 0}}
{"load": 4}
{"scene": 4}
{"wait": 3}
{"tap": "ToolButtons/Bucket"}
{"wait": 0.2}
{"tap": [1729, 539]}
{"wait": 0.8}
{"tap": [897, 463]}
{"wait": 0.3}
{"tap": [1840, 539]}
{"wait": 0.8}
{"tap": [969, 343]}
{"wait": 0.5}
{"tap": "DriveButtons/Next"}
{"wait": 2}
{"tap": [870, 706]}
{"wait": 0.5}
{"capture": "v_part1.png"}
{"tap": "DriveButtons/Previous"}
{"wait": 1}
{"tap": "ToolButtons/Undo"}
{"wait": 0.5}
{"tap": "DriveButtons/Next"}
{"wait": 2}
{"tap": "DriveButtons/Next"}
{"wait": 2}
{"tap": [1250, 706]}
{"wait": 0.5}
{"tap": "DriveButtons/Tick"}
{"wait": 0.5}
{"tap": "DriveButtons/Play"}
{"wait": 6}
{"capture": "v_drive.png"}
{"expect": {"file": "SaveFiles/ColorAndDash/Car1_1.png"}}
{"expect": {"file": "SaveFiles/ColorAndDash/Car1_3.png"}}
{"expect": {"file": "SaveFiles/ColorAndDash/Car1_2.png"}}
{"expect": {"log": "Game Over"}}
{"expect": {"log": "PREV 0"}}
{"quit": true}
)";
    engine::Color32 body{}, window{}, rearTyre{}, frontTyre{}, driveBody{};
    AppRun r = runApp("", script, [&](const fs::path& shots) {
        const fs::path saves = shots.parent_path() / "data/SaveFiles/ColorAndDash";
        body = pixelAt(saves / "Car1_1.png", 300, 330);
        window = pixelAt(saves / "Car1_1.png", 420, 160);
        rearTyre = pixelAt(saves / "Car1_3.png", 256, 56);
        frontTyre = pixelAt(saves / "Car1_2.png", 256, 56);
        driveBody = pixelAt(shots / "v_drive.png", 800, 560);
    });
    ASSERT_EQ(r.status, 0) << r.log;
    // The body was filled red; the window's orange was undone after coming back to the body; both
    // wheels kept their orange tyres; the car of the drive half shows the saved body.
    EXPECT_GT(body.r, 200);
    EXPECT_LT(body.g, 100);
    EXPECT_TRUE(isWhite(window)) << int(window.r) << "," << int(window.g) << "," << int(window.b);
    EXPECT_GT(rearTyre.r, 200);
    EXPECT_GT(rearTyre.g, 100);
    EXPECT_LT(rearTyre.b, 60);
    EXPECT_EQ(frontTyre, rearTyre);
    EXPECT_GT(driveBody.r, 200);
    EXPECT_LT(driveBody.g, 100);
}

// The sticker book page (scene 12) shows sticker 3 at (1500, 540); on the colouring screen the
// sticker's body lies at (990, 540) and its tail at (1311, 540); the centred swatch sits at
// (1729, 539), the one after it at (1840, 539) and the one before it at (1619, 539).
TEST(ColoringScreensApp, StickerIsColouredSavedWithItsThumbnailAndColouredAgainOnReopening) {
    const char* script = R"({"scene": 1}
{"handOver": {"SelectedPageIndex": "2", "selectedStickerIndex": 3, "selectedStickerSprite": "Sticker_Pic_3", "selectedBorderSprite": "Sticker_Outline_3"}}
{"load": 13}
{"scene": 13}
{"wait": 2.5}
{"tap": "ToolButtons/Bucket"}
{"wait": 0.2}
{"tap": [1840, 539]}
{"wait": 0.8}
{"tap": [1311, 540]}
{"wait": 2.5}
{"tap": [1619, 539]}
{"wait": 0.8}
{"tap": [990, 540]}
{"wait": 2.5}
{"tap": "ToolButtons/Camera"}
{"wait": 3}
{"tap": "ToolButtons/Back"}
{"scene": 12}
{"wait": 1}
{"capture": "s_book.png"}
{"expect": {"file": "SaveFiles/Stickers/2_3.png"}}
{"expect": {"file": "Sticker_Thumbnails/2_3.png"}}
{"tap": [1500, 540]}
{"scene": 13}
{"wait": 2.5}
{"capture": "s_reopened.png"}
{"quit": true}
)";
    engine::Color32 savedBody{}, savedTail{}, thumbCorner{}, reopenedTail{};
    int thumbW = 0, thumbH = 0, gallery = 0;
    AppRun r = runApp("", script, [&](const fs::path& shots) {
        const fs::path data = shots.parent_path() / "data";
        savedBody = pixelAt(data / "SaveFiles/Stickers/2_3.png", 216, 256);
        savedTail = pixelAt(data / "SaveFiles/Stickers/2_3.png", 440, 256);
        auto thumb = engine::readPngFile((data / "Sticker_Thumbnails/2_3.png").string());
        if (thumb.ok()) {
            thumbW = thumb.picture->width(), thumbH = thumb.picture->height();
            thumbCorner = thumb.picture->pixel(0, 0);
        }
        reopenedTail = pixelAt(shots / "s_reopened.png", 1311, 540);
        std::error_code ec;
        for (auto& e : fs::directory_iterator(data / "Gallery/Coloring_Pages", ec))
            gallery += e.is_regular_file();
    });
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_NE(r.log.find("SPRITE NAME ####Sticker_Pic_3"), std::string::npos);
    EXPECT_GT(savedBody.r, 200);
    EXPECT_LT(savedBody.g, 100);
    EXPECT_GT(savedTail.g, 100);  // orange
    EXPECT_LT(savedTail.b, 60);
    EXPECT_EQ(thumbW, 1024);
    EXPECT_EQ(thumbH, 1024);
    EXPECT_EQ(thumbCorner.a, 0) << "the thumbnail is transparent around the sticker";
    EXPECT_EQ(gallery, 1);
    EXPECT_GT(reopenedTail.g, 100) << "the reopened sticker restores its colours";
    EXPECT_LT(reopenedTail.b, 60);
}

// The painting page (scene 7): the character's body at (1040, 720), head at (1040, 300), tail at
// (1250, 690); the tool buttons down the left. Captures of a point just touched wait for the touch
// feedback's particles to fade.
TEST(ColoringScreensApp, PaintingPagePartsArePaintedUndonePhotographedAndCleared) {
    const char* script = R"({"scene": 1}
{"load": 7}
{"scene": 7}
{"wait": 1.5}
{"tap": "ToolButtons/Bucket"}
{"wait": 0.4}
{"tap": [1040, 720]}
{"wait": 0.4}
{"tap": [1840, 540]}
{"wait": 0.8}
{"tap": [1040, 300]}
{"wait": 0.4}
{"tap": "ToolButtons/MediumSize"}
{"wait": 0.4}
{"tap": "ToolButtons/GlitterButton"}
{"wait": 0.4}
{"drag": [[1180, 700], [1250, 680], [1330, 650]], "seconds": 0.5}
{"wait": 0.4}
{"tap": "ToolButtons/SprayButton"}
{"wait": 0.4}
{"drag": [[900, 600], [1000, 650], [1150, 800]], "seconds": 0.8}
{"wait": 0.4}
{"tap": "ToolButtons/PencilButton"}
{"wait": 0.4}
{"drag": [[950, 850], [1100, 850]], "seconds": 0.4}
{"wait": 0.4}
{"tap": "ToolButtons/PatternButton"}
{"wait": 0.4}
{"drag": [[960, 250], [1100, 250]], "seconds": 0.4}
{"wait": 0.4}
{"tap": "ToolButtons/EraserButton"}
{"wait": 0.4}
{"drag": [[1000, 340], [1080, 340]], "seconds": 0.3}
{"wait": 2.5}
{"capture": "p_erased.png"}
{"tap": "ToolButtons/Undo"}
{"wait": 0.4}
{"capture": "p_undone.png"}
{"tap": "ToolButtons/Camera"}
{"wait": 0.1}
{"capture": "p_capturing.png"}
{"wait": 3}
{"tap": "ToolButtons/Clear"}
{"wait": 0.5}
{"capture": "p_cleared.png"}
{"expect": {"log": "SUCCESS SCREENSHOT--------------->True"}}
{"expect": {"log": "CLEARING : Head"}}
{"quit": true}
)";
    engine::Color32 bodyFilled{}, erased{}, undone{}, cleared{};
    int inAlbum = 0;
    bool uiHidden = false;
    AppRun r = runApp("", script, [&](const fs::path& shots) {
        bodyFilled = pixelAt(shots / "p_undone.png", 900, 700);
        erased = pixelAt(shots / "p_erased.png", 1040, 340);
        undone = pixelAt(shots / "p_undone.png", 1040, 340);
        cleared = pixelAt(shots / "p_cleared.png", 1040, 300);
        // The tool buttons' panel is hidden while the screen is photographed.
        uiHidden = pixelAt(shots / "p_capturing.png", 150, 900) != pixelAt(shots / "p_undone.png", 150, 900);
        std::error_code ec;
        for (auto& e : fs::directory_iterator(shots.parent_path() / "data/Gallery/Image", ec))
            inAlbum += e.path().extension() == ".png";
    });
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_GT(bodyFilled.r, 200);
    EXPECT_LT(bodyFilled.g, 100);
    EXPECT_TRUE(isWhite(erased));
    EXPECT_GT(undone.r, 200) << "undo brings the head's orange back";
    EXPECT_LT(undone.b, 60);
    EXPECT_TRUE(isWhite(cleared));
    EXPECT_TRUE(uiHidden);
    EXPECT_EQ(inAlbum, 1);
}
