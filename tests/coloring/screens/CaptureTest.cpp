// Thumbnails and page shots through offscreen GL, loading captures back, and the page's gallery capture
// with its permission states, hidden objects, preview and names on a fixed clock.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ScreenFixtures.hpp"
#include "coloring/screens/PageGalleryCapture.hpp"
#include "coloring/screens/PictureCapture.hpp"
#include "coloring/screens/ScreenShotManager.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/ProjectSettings.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/TextFormat.hpp"
#include "engine/image/Png.hpp"
#include "engine/platform/Gallery.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/ui/Image.hpp"
#include "foundation/PluginManager.hpp"
#include "foundation/ServiceHandlers.hpp"

using namespace screens_test;
using namespace engine;
namespace fs = std::filesystem;

namespace {

// Builds a sprite of one colour at one pixel per unit with a centred pivot, so its size in pixels
// is also its size in world units.
std::shared_ptr<Sprite> solid(int w, int h, Color32 c) {
    auto tex = Texture::create(Picture(w, h, PixelFormat::RGBA8, c), "solid");
    return Sprite::create(tex, {0, 0, static_cast<float>(w), static_cast<float>(h)}, {0.5f, 0.5f}, 1.f,
                          "solid");
}

// Places a 2 x 2 unit square centred on the given position. The layer is looked up by name and
// decides which captures include the square, which is what the layer tests rely on.
Object* quad(const std::string& name, Vec3 at, Color32 c, const std::string& layer) {
    Object* o = Object::create(name);
    o->transform().setPosition(at);
    o->addComponent<SpriteRenderer>()->sprite = solid(2, 2, c);
    o->setLayer(ProjectSettings::get().layerIndex(layer));
    return o;
}

// Records the dialogs that are requested instead of showing them. The double-button form joins
// title, message and both button texts with bars, so one string comparison covers the whole
// dialog.
struct PopUps : Component, IPopUpDialogHandler {
    std::vector<std::string> titles;
    Action negative;
    void ShowPopUpWithNoButton(const std::string& t, const std::string&, bool) override {
        titles.push_back(t);
    }
    void ShowPopUpWithSingleButton(const std::string& t, const std::string&, const std::string&, Action,
                                   bool) override {
        titles.push_back(t);
    }
    void ShowPopUpWithDoubleButton(const std::string& t, const std::string& m, const std::string& p, Action,
                                   const std::string& n, Action na, bool) override {
        titles.push_back(t + "|" + m + "|" + p + "|" + n);
        negative = na;
    }
    void HidePopUpDialog() override {}
};

// Captures are written below a temporary folder, then read back as PNG and compared at chosen
// pixels. Tests that render need offscreen GL and skip themselves where it cannot be started. The
// gallery fixture further down builds on this one and checks which files exist at given moments of
// the frame clock.
class CaptureTest : public EngineTest {
  protected:
    TempFolders folders{"captures"};
    // The fixed time and the sound hook live outside the fixture, so they are cleared here for the
    // next test.
    void TearDown() override {
        text::setFixedNow(std::nullopt);
        PageToolBar::soundHook() = nullptr;
        EngineTest::TearDown();
    }
    bool gl() { return render::useOffscreenGL(); }
    // 64 pixels per unit in a 1024 square of a camera showing 8 units above and below its centre.
    static Vec2i px(float wx, float wy, float cx = 0) {
        // World -2.5,0 gives pixel 352,512. With the camera centred on x = -2.5 the same point
        // moves to 512,512. Row 0 is the lowest, as pixel y grows with world y.
        return {static_cast<int>((wx - cx + 8) * 64), static_cast<int>((wy + 8) * 64)};
    }
};

TEST_F(CaptureTest, ThumbnailsSeeOnlyTheCharacterLayerLinesIncluded) {
    if (!gl()) GTEST_SKIP() << "offscreen OpenGL ES 3.0 (EGL surfaceless) is not available here";
    engine::Screen::setSize(320, 180);
    Object* camObj = Object::create("Main Camera");
    camObj->setTag("MainCamera");
    camObj->transform().setPosition({0, 0, -10});
    auto* cam = camObj->addComponent<Camera>();
    cam->orthographicSize = 8;
    cam->backgroundColor = {0.9f, 0.9f, 1, 1};
    quad("Hero", {-2.5f, 0, 0}, {255, 0, 0, 255}, "Character");
    quad("Scenery", {4, 0, 0}, {0, 0, 255, 255}, "Default");
    Picture pagePic = twoRegionPage(20, 10, 9);
    PageObject page = makePage(pagePic, "thumbPage");
    page.object->transform().setPosition({-4, 4, 0});
    // 100 pixels per unit, as the content's pages (the line layer uses that density).
    page.renderer->sprite =
        Sprite::create(page.renderer->sprite->texture(), {0, 0, 20, 10}, {0.5f, 0.5f}, 100.f, "thumbPage");
    // The sprite of 0.2 x 0.1 units becomes 4 x 2, so the page spans x -6 to -2 and y 3 to 5, and
    // a page pixel is 0.2 units wide. The line in column 9 then covers x -4.2 to -4.0, which is
    // why -4.1 is probed for the line. The probe at -5.1 falls in column 4, inside region 0.
    page.object->transform().setLocalScale({20, 20, 1});
    // The tool bar puts the page's line layer on "Character" once the page is set up.
    Object::create("Bar")->addComponent<ColoringManagerNew>()->_coloringManger = page.engine;
    // Loading takes a number of frames, so the loop steps until the page reports it is loaded,
    // with 60 frames as the limit. The check after it ends the test if the limit was reached.
    for (int i = 0; i < 60 && !page.engine->Loaded(); ++i) frames(1);
    ASSERT_TRUE(page.engine->Loaded());

    // The background is fully transparent, so an alpha of 0 at a probe means that nothing was
    // drawn there.
    auto task = PaintableScreenshot::Save("BlankColoring_Thumbnails", "7", Color(0, 0, 0, 0));
    ASSERT_TRUE(task.valid() && task.wait(20));
    EXPECT_TRUE(task.result().ok) << task.result().error;
    auto png = readPngFile((folders.data / "BlankColoring_Thumbnails/7.png").string());
    ASSERT_TRUE(png.ok());
    const Picture& p = *png.picture;
    ASSERT_EQ(p.width(), 1024);
    ASSERT_EQ(p.height(), 1024);
    auto at = [&](float x, float y, float cx = 0) { return p.pixel(px(x, y, cx).x, px(x, y, cx).y); };
    EXPECT_EQ(at(-2.5f, 0), (Color32{255, 0, 0, 255})) << "the Character quad";
    EXPECT_EQ(at(4, 0).a, 0) << "another layer is left out";
    EXPECT_EQ(at(0, -5).a, 0) << "transparent where nothing is drawn";
    EXPECT_EQ(at(-5.1f, 4.1f).a, 255) << "a region of the page";
    const Color32 line = at(-4.1f, 4.1f);
    EXPECT_GE(line.a, 200) << "the page's lines are on the Character layer too";
    EXPECT_LT(line.r, 100);
    EXPECT_EQ(Camera::all().size(), 1u) << "the temporary camera is gone";

    // The character thumbnail looks from x = -2.5: the quad sits in the middle.
    auto task2 = ScreenShotHandler::Instance()->Save("Thumbnails/Animals", "Lion", Color(0, 0, 0, 0));
    ASSERT_TRUE(task2.valid() && task2.wait(20));
    auto lion = readPngFile((folders.data / "Thumbnails/Animals/Lion.png").string());
    ASSERT_TRUE(lion.ok());
    EXPECT_EQ(lion.picture->pixel(512, 512), (Color32{255, 0, 0, 255}));
    // The shot was centred on x = -2.5 while the main camera is still at 0, so the capture did not
    // move the main camera.
    EXPECT_EQ(cam->transform().position().x, 0.f) << "the main camera stays where it is";
}

TEST_F(CaptureTest, PageShotOnBackIsTheCaptureCamerasLayerMaskAndHoldsTheSwitch) {
    if (!gl()) GTEST_SKIP() << "offscreen OpenGL ES 3.0 (EGL surfaceless) is not available here";
    engine::Screen::setSize(320, 180);
    auto* pm = Object::create("Services")->addComponent<PluginManager>();
    Object* camObj = Object::create("ShotCamera");
    camObj->transform().setPosition({0, 0, -10});
    auto* cam = camObj->addComponent<Camera>();
    cam->orthographicSize = 8;
    cam->backgroundColor = {1, 1, 1, 1};
    quad("Drawing", {0, 0, 0}, {0, 200, 0, 255}, "Stickers");
    quad("Hidden", {4, 0, 0}, {0, 0, 255, 255}, "Default");
    auto* h = Object::create("Shots")->addComponent<ScreenShotHandler>();
    h->captureCamera = cam;
    // The mask has one bit per layer index. With the Stickers bit alone set, the blue square on
    // Default must be missing from the shot.
    h->layerMask.value = 1u << ProjectSettings::get().layerIndex("Stickers");
    frames(1);
    log::Capture cap;
    h->startRoutine(h->CaptureScreenShotOnBack("SaveFiles/Drawing", "2.png", 2048, 2048));
    // Checked before a frame has run, so the routine has to set the flag in its first step, as
    // soon as it is started.
    EXPECT_TRUE(pm->waitForBackPermission) << "held until the shot is on disk";
    // The encode runs on a worker: give it real time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The loop steps frames so that the routine can go on and sleeps so that the worker gets real
    // time. The deadline turns a shot that does not finish into a failed check instead of a hang.
    while (pm->waitForBackPermission && std::chrono::steady_clock::now() < until) {
        frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(pm->waitForBackPermission);
    EXPECT_TRUE(cap.contains(format("layerMask {0}", h->layerMask.value)));
    auto png = readPngFile((folders.data / "SaveFiles/Drawing/2.png").string());
    ASSERT_TRUE(png.ok());
    ASSERT_EQ(png.picture->width(), 2048);
    EXPECT_EQ(png.picture->pixel(1024, 1024), (Color32{0, 200, 0, 255}));
    // 2048 pixels over 16 units make 128 per unit, so x = 4 is at pixel 1024 + 512 = 1536. This is
    // the centre of the blue square, and the background's white shows there because its layer is
    // masked out.
    EXPECT_EQ(png.picture->pixel(1024 + 4 * 128, 1024), (Color32{255, 255, 255, 255}));
}

TEST_F(CaptureTest, LoadGivesASpriteOfTheAskedSizeOrNone) {
    fs::create_directories(folders.data / "Thumbs");
    ASSERT_TRUE(writePngFile((folders.data / "Thumbs/big.png").string(), Picture(64, 64)));
    ASSERT_TRUE(writePngFile((folders.data / "Thumbs/small.png").string(), Picture(16, 16)));
    fs::copy_file(folders.data / "Thumbs/big.png", folders.data / "Thumbs/cut.png");
    // Cut to 40 bytes, the copy is still found under its name but cannot be decoded, which covers
    // a damaged file as opposed to a missing one.
    fs::resize_file(folders.data / "Thumbs/cut.png", 40);
    struct Case {
        std::string folder, name;
        int w, h;
        int expectW, expectH;  // 0: none
        std::string log;
    };
    // A height of 0 asks for a square, so 32 and 0 give 32 x 32. A file smaller than the requested
    // size gives no sprite and is not enlarged. Missing folder, missing file and unreadable file
    // end in the same empty result and differ in the logged text.
    const Case cases[] = {
        {"Thumbs", "big", 32, 0, 32, 32, "File Exists"},
        {"Thumbs", "big", 32, 16, 32, 16, "File Exists"},
        {"Thumbs", "small", 32, 32, 0, 0, "smaller than the 32 x 32"},
        {"Nowhere", "big", 32, 32, 0, 0, "P PATH ---"},
        {"Thumbs", "missing", 32, 32, 0, 0, "File Does Not Exists"},
        {"Thumbs", "cut", 32, 32, 0, 0, "cut.png"},
    };
    for (const Case& c : cases) {
        log::Capture cap;
        auto s = ScreenShotHandler::Instance()->Load(c.folder, c.name, c.w, c.h);
        EXPECT_EQ(static_cast<bool>(s), c.expectW > 0) << c.name;
        if (s) {
            EXPECT_EQ(s->rect().width, static_cast<float>(c.expectW));
            EXPECT_EQ(s->rect().height, static_cast<float>(c.expectH));
            EXPECT_EQ(s->pivot(), Vec2(0.5f, 0.5f));
        }
        EXPECT_TRUE(cap.contains(c.log)) << c.name << " " << c.log;
    }
    auto thumb = PaintableScreenshot::Load("Thumbs", "big", 7);
    ASSERT_FALSE(thumb) << "a 64 x 64 file cannot back a 1024 sprite";
}

// Adds a page, a tool bar object that captures must hide, and a preview object that starts hidden.
// The clock stands at 9:05:07, and the file name joins hour, minute and second without padding,
// which gives Screenshot957.
class GalleryCaptureTest : public CaptureTest {
  protected:
    Picture pic = twoRegionPage(20, 10, 9);
    PageObject page;
    PageGalleryCapture* shot = nullptr;
    Object* toolbar = nullptr;
    Object* preview = nullptr;
    PopUps* popups = nullptr;
    void SetUp() override {
        CaptureTest::SetUp();
        // Points the gallery into the temporary folder, so the tests can look for saved files
        // there and the folder goes with the fixture.
        Gallery::get().setRoot((folders.data / "Gallery").string());
        text::setFixedNow(text::DateTime{2026, 1, 15, 9, 5, 7});
        Object* services = Object::create("Services");
        popups = services->addComponent<PopUps>();
        services->addComponent<PluginManager>();
        page = makePage(pic, "galleryPage");
        toolbar = Object::create("ToolButtons");
        page.engine->screenshotExclusionObjects = {toolbar};
        preview = Object::create("Preview");
        preview->setActive(false);
        shot = Object::create("Shot")->addComponent<PageGalleryCapture>();
        shot->_coloringManager = page.engine;
        shot->displayUI = preview;
        frames(2);
    }
};

TEST_F(GalleryCaptureTest, PermissionStatesDecideWhetherAPictureIsTaken) {
    struct Case {
        const char* state;
        GalleryPermission permission;
        std::optional<GalleryPermission> answer;
        bool saved;
        bool popup;
    };
    // The answer column is the user's reply when permission has to be asked for. A permission that
    // is already denied opens the dialog offering the settings, but a refusal given just now does
    // not. An unknown state neither saves nor opens a dialog.
    const Case cases[] = {
        {"granted", GalleryPermission::Granted, std::nullopt, true, false},
        {"denied", GalleryPermission::Denied, std::nullopt, false, true},
        {"ask then granted", GalleryPermission::AskFirst, GalleryPermission::Granted, true, false},
        {"ask then denied", GalleryPermission::AskFirst, GalleryPermission::Denied, false, false},
        {"unknown", GalleryPermission::Unknown, std::nullopt, false, false}};
    const fs::path album = folders.data / "Gallery/Coloring_Pages";
    for (const Case& c : cases) {
        // With the clock fixed, the cases would share one file name. A picture left by an earlier
        // case would then make a refused capture look saved.
        fs::remove_all(album);
        popups->titles.clear();
        Gallery::get().setPermission(c.permission);
        Gallery::get().setNextAnswer(c.answer);
        shot->SaveTextureCamera();
        // Long enough for a complete capture, which takes about 2.5 s until the hidden objects
        // return. They have to be visible again after a refusal too.
        seconds(3);
        EXPECT_EQ(fs::exists(album / "Screenshot957.png"), c.saved) << c.state;
        EXPECT_EQ(popups->titles.size(), c.popup ? 1u : 0u) << c.state;
        if (c.popup)
            EXPECT_EQ(popups->titles[0],
                      "Permission denied!|Open Setting for saving media to device|Ok|Cancel");
        EXPECT_TRUE(toolbar->activeSelf()) << c.state;
        EXPECT_FALSE(shot->capturing()) << c.state;
    }
}

TEST_F(GalleryCaptureTest, TargetCaptureIsTakenSoonerWithItsOwnCamera) {
    Object* main = Object::create("Main Camera");
    main->setTag("MainCamera");
    main->transform().setPosition({0, 0, -10});
    main->addComponent<Camera>();
    Object* target = Object::create("Target");
    target->transform().setPosition({3, 2, 0});
    // Counted with the main camera already in place, so an equal count after the shot means that
    // the capture removed the camera it added.
    const size_t cameras = Camera::all().size();
    shot->SaveTextureCamera(&target->transform());
    // The two waits bracket the moment of the shot: no file after 0.6 s, a file after 0.8 s.
    // Without a target the shot comes at about 1 s.
    seconds(0.6);
    EXPECT_FALSE(fs::exists(folders.data / "Gallery/Coloring_Pages/Screenshot957.png"));
    seconds(0.2);
    EXPECT_TRUE(fs::exists(folders.data / "Gallery/Coloring_Pages/Screenshot957.png")) << "after 0.7 s";
    EXPECT_EQ(Camera::all().size(), cameras) << "the temporary camera is gone";
    seconds(2);
    EXPECT_TRUE(toolbar->activeSelf());
}

// The checks fall on both sides of the changes. The shot and the preview come at about 1 s, the
// preview goes at about 2.2 s and the tool bar returns at about 2.5 s. The waits add up to roughly
// 0.9, 1.2, 2.1, 2.3 and 2.7 s, so changing one of these durations means moving the waits as well.
TEST_F(GalleryCaptureTest, CaptureHidesThePreviewsAndRestoresOnTheClock) {
    shot->SaveTextureCamera();
    frames(1);
    EXPECT_FALSE(toolbar->activeSelf()) << "excluded objects hide first";
    seconds(0.9);
    EXPECT_FALSE(preview->activeSelf());
    seconds(0.3);
    EXPECT_TRUE(preview->activeSelf()) << "the preview after about 1 s";
    EXPECT_TRUE(fs::exists(folders.data / "Gallery/Coloring_Pages/Screenshot957.png"));
    seconds(0.9);
    EXPECT_TRUE(preview->activeSelf()) << "shown 1.2 s";
    seconds(0.2);
    EXPECT_FALSE(preview->activeSelf());
    EXPECT_FALSE(toolbar->activeSelf()) << "0.3 s more before the screen comes back";
    seconds(0.4);
    EXPECT_TRUE(toolbar->activeSelf());
    shot->SaveTextureCamera();
    seconds(3);
    EXPECT_TRUE(fs::exists(folders.data / "Gallery/Coloring_Pages/Screenshot957-2.png"))
        << "same second, no overwrite";
    // The name from the clock still has no suffix, so the -2 is added when the file is saved and
    // the plain name is found taken.
    EXPECT_EQ(PageGalleryCapture::fileNameNow(), "Screenshot957.png");
}

}  // namespace

namespace {

TEST_F(GalleryCaptureTest, ScreenShotManagerReplacesItsCaptureResizesAndReportsTheGallerySave) {
    using OrvoBase::GameUtils::Scripts::ScreenShotManager;
    // The aspect ratio is 300 / 200 = 1.5, and the texture's width is derived from its height: 5 *
    // 1.5 = 7.5 and 3 * 1.5 = 4.5. Both are halves, and they separate rounding to even, 8 and 4,
    // from rounding up, which would give 8 and 5.
    engine::Screen::setSize(300, 200);
    RenderTexture target(10, 5);
    auto* m = Object::create("Shots")->addComponent<ScreenShotManager>();
    m->_ssTexture = &target;
    m->_resizeTextureToAspectRatio = true;
    frames(1);
    EXPECT_FLOAT_EQ(m->_aspectRatio, 1.5f);
    EXPECT_EQ(target.width(), 8) << "7.5 rounds to even";
    target.setSize(10, 3);
    m->SetRenderTextureSize();
    EXPECT_EQ(target.width(), 4) << "4.5 rounds to even";
    EXPECT_EQ(m->GetScreenShotImagePath(), (folders.data / "ScreenShots/TempScreenShot.png").string());

    // Puts an old picture and its .meta companion in place, so the test can see both removed by
    // the next capture.
    std::ofstream(m->GetScreenShotImagePath()) << "stale";
    std::ofstream(m->GetScreenShotImagePath() + ".meta") << "stale";
    int completed = 0;
    m->onScreenShotTakeComplete.addListener([&] { ++completed; });
    m->_ssTexture.reset();  // this capture fails: the stale picture must be gone anyway
    m->TakeScreenshotAndSave();
    frames(2);
    // The completion event is raised for the failed capture too, so a listener has to check
    // whether there is a picture.
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(fs::exists(m->GetScreenShotImagePath()));
    EXPECT_FALSE(fs::exists(m->GetScreenShotImagePath() + ".meta"));
    m->GallerySave();
    EXPECT_TRUE(popups->titles.empty()) << "no capture, nothing happens";

    m->_ssTexture = &target;
    m->TakeScreenshotAndSave();
    frames(2);
    ASSERT_TRUE(m->GetScreenShot());
    m->GallerySave();
    // The same picture is saved twice, first with permission and then without, so the two results
    // arrive in that order as two dialogs.
    Gallery::get().setPermission(GalleryPermission::Denied);
    m->GallerySave();
    ASSERT_EQ(popups->titles.size(), 2u);
    EXPECT_EQ(popups->titles[0], "Saved Successfully!");
    EXPECT_EQ(popups->titles[1], "Failed to save!");
    // This save uses the album Coloring and a name made from the date, unlike the page capture
    // with its time-based name in Coloring_Pages.
    EXPECT_TRUE(fs::exists(folders.data / "Gallery/Coloring/Screenshot15 January 2026.png"));
}

}  // namespace
