// One of each widget drawn through offscreen OpenGL, with labels in three languages (one right to
// left). Skipped where no GL context can be created. The capture is written next to the binaries.
#include <gtest/gtest.h>

#include "UiTestSupport.hpp"
#include "engine/core/Screen.hpp"
#include "engine/image/Png.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/CanvasScaler.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/LayoutGroup.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/Toggle.hpp"

using namespace engine;

namespace {

// Builds a white-or-tinted square whose corners can be stretched without distortion. The 6-pixel
// border on each side leaves a 4 x 4 middle, so a sliced image keeps the corners at their own size
// and stretches the rest.
std::shared_ptr<Sprite> roundedSprite(Color32 c) {
    // 16 x 16 with transparent corners and a 6-pixel border for slicing.
    Picture p(16, 16, PixelFormat::RGBA8, c);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // dx and dy are the distances to the nearest vertical and horizontal edge, which
            // handles all four corners with one test. Pixel (1, 1) gives 1 + 1 = 2 and is cleared,
            // while (3, 0) gives 3 and stays. Six pixels go from each corner, all inside the
            // slicing border.
            int dx = std::min(x, 15 - x), dy = std::min(y, 15 - y);
            if (dx + dy < 3) p.setPixel(x, y, {0, 0, 0, 0});
        }
    auto tex = Texture::create(p, "rounded");
    return Sprite::create(tex, {0, 0, 16, 16}, {0.5f, 0.5f}, 100.f, "rounded", {6, 6, 6, 6});
}

class UiCaptureTest : public UiTest {
  protected:
    // The base SetUp comes first because it sets an 800 x 600 screen, which this one then replaces
    // with 480 x 360. A skip here returns at once, so neither the camera setup nor the test body
    // runs, but gtest still calls TearDown.
    void SetUp() override {
        UiTest::SetUp();
        if (!render::useOffscreenGL())
            GTEST_SKIP() << "offscreen OpenGL ES 3.0 (EGL surfaceless) is not available here";
        Screen::setSize(480, 360);
        Object* camObj = Object::create("Main Camera");
        camObj->transform().setPosition({0, 0, -10});
        auto* cam = camObj->addComponent<Camera>();
        cam->backgroundColor = {0.93f, 0.93f, 0.88f, 1};
        camObj->setTag("MainCamera");
    }
    // Puts the null backend back before the base teardown, so tests that run later in the same
    // process do not draw through OpenGL. It also runs after a skip.
    void TearDown() override {
        render::useNullBackend();
        UiTest::TearDown();
    }
    // Pins a rect by its top-left corner to the parent's top-left corner, so pos reads as right
    // and, when negative, down: {20, -20} is 20 in and 20 below. Because both anchors coincide,
    // the rect's size delta is its actual size. The pixel checks at the end of the test depend on
    // this convention.
    RectTransform* at(RectTransform* r, Vec2 pos) {
        r->setAnchorMin({0, 1});
        r->setAnchorMax({0, 1});
        r->setPivot({0, 1});
        r->setAnchoredPosition(pos);
        return r;
    }
    // Makes a text object placed through at(), so pos and size follow the same top-left
    // convention. The default colour is dark, with red near 26 of 255, which lets the ink count
    // below tell glyphs from the white panel.
    Text* label(const std::string& name, Transform* parent, const std::string& s, Vec2 pos, Vec2 size,
                int fontSize, Color c = {0.1f, 0.1f, 0.2f, 1}) {
        auto* r = at(makeRect(name, parent, size), pos);
        auto* t = r->object().addComponent<Text>();
        t->setText(s);
        t->setFontSize(fontSize);
        t->color = c;
        return t;
    }
};

TEST_F(UiCaptureTest, OneOfEachWidgetWithTextInThreeLanguages) {
    auto* canvas = makeCanvas();
    auto* scaler = canvas->object().addComponent<CanvasScaler>();
    scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
    // The reference resolution equals the screen size set in SetUp, so the scale factor is 1 and
    // one canvas unit is one pixel. Changing either size alone would shift the sampled points.
    scaler->referenceResolution = {480, 360};
    Transform* root = &canvas->transform();
    auto rounded = roundedSprite({255, 255, 255, 255});

    // A sliced panel behind everything.
    auto* panel = makeRect("Panel", root, {-20, -20});
    // With the anchors on opposite corners, the -20 size delta is taken off the parent's size: 480
    // x 360 becomes 460 x 340. That leaves a 10-pixel margin all round, which is the 10 and the
    // 350 in the pixel checks.
    panel->setAnchorMin({0, 0});
    panel->setAnchorMax({1, 1});
    auto* panelImg = panel->object().addComponent<Image>();
    panelImg->setSprite(rounded);
    panelImg->type = ImageType::Sliced;
    panelImg->color = {1, 1, 1, 1};

    // Button with a label and an outline.
    auto* btn = at(makeRect("PlayButton", panel, {140, 44}), {20, -20});
    auto* btnImg = btn->object().addComponent<Image>();
    btnImg->setSprite(rounded);
    btnImg->type = ImageType::Sliced;
    btnImg->color = {0.20f, 0.55f, 0.95f, 1};
    btn->object().addComponent<Button>();
    auto* btnText = label("Label", btn, "Play", {0, 0}, {140, 44}, 22, {1, 1, 1, 1});
    // label() pinned the text to the top-left, and this stretches it over the button instead. The
    // size delta has to be cleared too, since with stretched anchors the 140 x 44 would be added
    // to the button's own size and give 280 x 88.
    btnText->rectTransform()->setAnchorMin({0, 0});
    btnText->rectTransform()->setAnchorMax({1, 1});
    btnText->rectTransform()->setPivot({0.5f, 0.5f});
    btnText->rectTransform()->setAnchoredPosition({0, 0});
    btnText->rectTransform()->setSizeDelta({0, 0});
    btnText->alignment = TextAnchor::MiddleCenter;
    btnText->object().addComponent<Outline>()->effectColor = {0, 0, 0.4f, 0.8f};

    // Toggle: box and check mark.
    auto* tog = at(makeRect("Toggle", panel, {32, 32}), {180, -26});
    auto* box = tog->object().addComponent<Image>();
    box->color = {0.3f, 0.3f, 0.3f, 1};
    auto* check = makeRect("Checkmark", tog, {20, 20});
    auto* checkImg = check->object().addComponent<Image>();
    checkImg->color = {0.1f, 0.8f, 0.3f, 1};
    auto* toggle = tog->object().addComponent<Toggle>();
    // The toggle has to know its check mark graphic before its state can show in the picture.
    toggle->graphic = checkImg;
    toggle->setIsOn(true);
    label("ToggleLabel", panel, "Sound", {220, -28}, {90, 30}, 18);

    // Slider: background, fill and handle at 60 %.
    auto* sl = at(makeRect("Slider", panel, {200, 16}), {20, -90});
    sl->object().addComponent<Image>()->color = {0.75f, 0.75f, 0.75f, 1};
    auto* fill = makeRect("Fill", sl, {0, 0});
    // The fill has no size of its own and follows its anchors, so the slider can show its value by
    // how far across the bar the fill reaches. The value is set after both rects are assigned.
    fill->setAnchorMin({0, 0});
    fill->setAnchorMax({1, 1});
    fill->object().addComponent<Image>()->color = {0.95f, 0.55f, 0.1f, 1};
    auto* handle = makeRect("Handle", sl, {20, 28});
    handle->object().addComponent<Image>()->color = {0.3f, 0.3f, 0.3f, 1};
    auto* slider = sl->object().addComponent<Slider>();
    slider->fillRect = fill;
    slider->handleRect = handle;
    slider->setValue(0.6f);

    // A radial fill at 70 %.
    auto* radial = at(makeRect("Radial", panel, {60, 60}), {250, -75});
    auto* radialImg = radial->object().addComponent<Image>();
    radialImg->type = ImageType::Filled;
    radialImg->fillMethod = FillMethod::Radial360;
    radialImg->fillOrigin = 2;
    radialImg->setFillAmount(0.7f);
    radialImg->color = {0.8f, 0.2f, 0.6f, 1};

    // A raw image showing a checker texture.
    Picture checker(8, 8, PixelFormat::RGBA8, {40, 40, 40, 255});
    // Squares with an odd x + y turn yellow and the others stay dark. The 8 x 8 picture is shown
    // at 48 x 48, so each texel covers 6 x 6 pixels, and point filtering keeps the edges hard.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if ((x + y) % 2) checker.setPixel(x, y, {250, 220, 60, 255});
    auto checkerTex = Texture::create(checker, "checker");
    checkerTex->setFilterMode(FilterMode::Point);
    auto* raw = at(makeRect("Raw", panel, {48, 48}), {330, -80});
    raw->object().addComponent<RawImage>()->texture = checkerTex;

    // Scroll view: a masked viewport over a vertical list of five rows.
    auto* sv = at(makeRect("ScrollView", panel, {200, 110}), {20, -140});
    sv->object().addComponent<Image>()->color = {0.85f, 0.9f, 1.0f, 1};
    sv->object().addComponent<RectMask2D>();
    auto* content = makeRect("Content", sv, {0, 0});
    // Anchored along the viewport's top edge with its pivot at the top, the content grows
    // downwards when the fitter sets its height. Five rows of 30, four gaps of 4 and 12 of padding
    // make 178, more than the 110 of the viewport, so there is something to clip.
    content->setAnchorMin({0, 1});
    content->setAnchorMax({1, 1});
    content->setPivot({0.5f, 1});
    auto* list = content->object().addComponent<VerticalLayoutGroup>();
    list->spacing = 4;
    list->padding = {6, 6, 6, 6};
    list->childForceExpandHeight = false;
    list->childControlHeight = false;
    content->object().addComponent<ContentSizeFitter>()->verticalFit =
        ContentSizeFitter::FitMode::PreferredSize;
    for (int i = 0; i < 5; ++i) {
        auto* row = makeRect("Row" + std::to_string(i), content, {0, 30});
        auto* le = row->object().addComponent<Image>();
        le->color = i % 2 ? Color{0.6f, 0.75f, 0.95f, 1} : Color{0.45f, 0.6f, 0.9f, 1};
        label("Text", row, "Page " + std::to_string(i + 1), {8, -4}, {150, 24}, 16);
    }
    auto* scroll = sv->object().addComponent<ScrollRect>();
    scroll->content = content;
    scroll->horizontal = false;

    // Three languages, one right to left.
    label("English", panel, "Colour the picture!", {240, -140}, {200, 30}, 18);
    label("French", panel, "Colorie le dessin !", {240, -175}, {200, 30}, 18);
    // The escapes are in reading order, first letter first. Placing them from right to left is
    // left to the text component, and that is what the ink count checks.
    Text* arabic = label("Arabic", panel, "\u0644\u0648\u0651\u0646 \u0627\u0644\u0635\u0648\u0631\u0629!",
                         {240, -210}, {200, 34}, 22);
    arabic->alignment = TextAnchor::MiddleRight;

    // Everything above only configures components, so frames have to run before there is a picture
    // to capture.
    frames(3);
    render::Capture cap = render::captureScreen();
    ASSERT_TRUE(cap.hasPixels);
    const Picture& p = cap.picture;
    // The file is written before the colour checks, so a failing check still leaves a picture to
    // look at.
    writePngFile(std::string(ENGINE_BIN_DIR) + "/ui_widgets.png", p);

    // Screen rows are bottom-up: canvas point (x, -y from the panel's top-left) is pixel (10 + x, 350 - y).
    Color32 btnPx = p.pixel(10 + 28, 350 - 40);
    EXPECT_GT(btnPx.b, 200) << "the button's blue";
    EXPECT_LT(btnPx.r, 90);
    // The bar runs from 20 to 220 across the panel, so 60 % falls at 140. This sample is at 60 and
    // the next at 200, both clear of the 20-wide handle. The fill's red is about 242 and the bare
    // bar's about 191, so 200 separates them.
    Color32 fillPx = p.pixel(10 + 20 + 40, 350 - 98);
    EXPECT_GT(fillPx.r, 200) << "slider fill left of the 60 % mark";
    Color32 emptyPx = p.pixel(10 + 20 + 180, 350 - 98);
    EXPECT_LT(emptyPx.r, 200) << "no fill right of it";
    // The fifth row lies below the viewport and is clipped: the panel shows there.
    Color32 belowView = p.pixel(10 + 120, 350 - 140 - 110 - 20);
    // The sample is 130 below the viewport's top and 20 below its bottom. Rows start at 6, 40, 74,
    // 108 and 142, so without the mask the row that starts at 108 would cover this point.
    EXPECT_EQ(belowView, (Color32{255, 255, 255, 255}));
    // The right-to-left label has ink near its right edge.
    int ink = 0;
    // The label's box spans 240 to 440 across and 210 to 244 down the panel, and the scan covers
    // its last 60 columns. Counting dark pixels against a low limit avoids depending on exact
    // glyph shapes.
    for (int y = 350 - 244; y < 350 - 210; ++y)
        for (int x = 10 + 380; x < 10 + 440; ++x)
            if (p.pixel(x, y).r < 128) ++ink;
    EXPECT_GT(ink, 20);
}

}  // namespace
