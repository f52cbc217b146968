/*
 * Builds a whole colouring screen in code, so that tests can press its buttons and read back what
 * happened. The helpers stack up: tinySprite supplies pictures, rectOn supplies rect transforms,
 * makeButton uses rectOn, and makePalette fills a list with makeButton's buttons. buildScreen then
 * makes the page, puts bar, buttons and palettes under one canvas and fills the bar's fields by
 * hand. The result lands in a PageScreen owned by the test, and the sound hook writes into that
 * same object, so the hook must be cleared before the PageScreen goes. Tests run their own frames
 * after the build.
 */
#pragma once
// A page screen made in code: the engine on a two-region page and a tool bar with its buttons and five
// palettes (three colours each; glitter and pattern items with pictures), sounds recorded.
#include <memory>
#include <string>
#include <vector>

#include "coloring/ColoringFixtures.hpp"
#include "coloring/screens/ColoringManagerNew.hpp"
#include "coloring/screens/LoopingSound.hpp"
#include "engine/paint/PaintController.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/ScrollSnap.hpp"
#include "foundation/HandOver.hpp"

namespace screens_test {

using namespace coloring_test;
using engine::Color;

// The rect covers the whole 4 x 4 picture and the pivot is its centre. Each call makes a new
// texture, so two sprites never share one, even under the same name.
inline std::shared_ptr<engine::Sprite> tinySprite(const std::string& name, Color32 c = {255, 255, 255, 255}) {
    Picture p(4, 4, engine::PixelFormat::RGBA8, c);
    return engine::Sprite::create(engine::Texture::create(p, name), {0, 0, 4, 4}, {0.5f, 0.5f}, 100.f, name);
}

// A second call on the same object finds the rect transform put there by the first and returns it,
// so callers need not track whether it was swapped already.
inline engine::RectTransform* rectOn(engine::Object* o) {
    if (auto* r = dynamic_cast<engine::RectTransform*>(&o->transform())) return r;
    return static_cast<engine::RectTransform*>(
        o->replaceTransform(std::make_unique<engine::RectTransform>()));
}

inline engine::Button* makeButton(const std::string& name, engine::Transform* parent) {
    engine::Object* o = engine::Object::create(name, parent);
    rectOn(o)->setSizeDelta({96, 96});
    o->addComponent<engine::Image>();
    return o->addComponent<engine::Button>();
}

// A palette with a snapping list of items; tints or pictures.
inline engine::Object* makePalette(const std::string& name, engine::Transform* parent,
                                   const std::vector<Color>& tints, bool pictures) {
    // Child i of Content is the item made from tints[i], so a test can pick an item by its place
    // in children().
    engine::Object* o = engine::Object::create(name, parent);
    rectOn(o)->setSizeDelta({330, 120});
    engine::Object* content = engine::Object::create("Content", &o->transform());
    rectOn(content)->setSizeDelta({600, 110});
    auto* scroll = o->addComponent<engine::ScrollRect>();
    scroll->content = rectOn(content);
    // The list is still empty when the ScrollSnap is added. Anything it needs to know about the
    // items has to be read later than this call.
    o->addComponent<engine::ScrollSnap>();
    for (size_t i = 0; i < tints.size(); ++i) {
        engine::Button* b = makeButton(name + "_" + std::to_string(i), &content->transform());
        auto* img = b->object().getComponent<engine::Image>();
        img->color = tints[i];
        if (pictures) img->setSprite(tinySprite(name + "_pic" + std::to_string(i)));
    }
    return o;
}

// The bar is held by its base type so that one struct serves every kind of tool bar; a test casts
// it back to the type it gave buildScreen.
struct PageScreen {
    PageObject page;
    PageToolBar* bar = nullptr;
    engine::Object* panel = nullptr;
    std::vector<CommonSound> sounds;
};

// The first colour is red, which is what the tests expect on the brush after a tool picks its
// first item. The list is a function static, so the returned reference stays valid.
inline const std::vector<Color>& colours() {
    static const std::vector<Color> c = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    return c;
}

// Builds the screen (ColoringManagerNew when blank is false) and runs two frames.
template <class Bar>
void buildScreen(PageScreen& s, const Picture& pic,
                 const std::vector<std::string>& sizeNames = {"Size_1", "Size_2", "Size_3"}) {
    // The paint controller is one shared instance, so settings from an earlier test would
    // otherwise carry over into this screen.
    engine::PaintController::instance().resetSettings();
    s.page = makePage(pic, "screen");
    engine::Object* canvas = engine::Object::create("Canvas");
    canvas->addComponent<engine::Canvas>();
    s.panel = engine::Object::create("PalettePanel", &canvas->transform());
    rectOn(s.panel)->setSizeDelta({380, 200});
    engine::Object* bar = engine::Object::create("ToolBar", &canvas->transform());
    // The bar is added before its fields are filled below. Work that reads those fields must
    // therefore wait for a later frame, and no frame may run between here and the end of the
    // function.
    Bar* b = bar->addComponent<Bar>();
    s.bar = b;
    b->_coloringManger = s.page.engine;
    // The order of the names decides the index in _brushTool, which is how tests choose a size.
    for (const std::string& n : sizeNames) b->_brushTool.emplace_back(makeButton(n, &canvas->transform()));
    b->_bucketTool = makeButton("Bucket", &canvas->transform());
    b->_colorButton = makeButton("Colour", &canvas->transform());
    b->_sprayButton = makeButton("Spray", &canvas->transform());
    b->_realisticPatternButton = makeButton("Pencil", &canvas->transform());
    b->_glitterButton = makeButton("Glitter", &canvas->transform());
    b->_patternButton = makeButton("Pattern", &canvas->transform());
    b->_EraserButton = makeButton("Eraser", &canvas->transform());
    b->_undoButton = makeButton("Undo", &canvas->transform());
    b->_redoButton = makeButton("Redo", &canvas->transform());
    b->_colorPalette = makePalette("ColourPalette", &s.panel->transform(), colours(), false);
    b->_SprayPalette = makePalette("SprayPalette", &s.panel->transform(), colours(), false);
    b->_realisticPatternPalette = makePalette("PencilPalette", &s.panel->transform(), colours(), true);
    // One white item is enough here: white leaves the item's picture untinted, and tests expect a
    // white brush from it.
    b->_glitterPalette = makePalette("GlitterPalette", &s.panel->transform(), {Color::white()}, true);
    b->_patternPalette = makePalette("PatternPalette", &s.panel->transform(), {Color::white()}, true);
    b->EraserColorHidePanel = engine::Object::create("Cover", &s.panel->transform());
    b->_selectedLineSizeSprite.asset = tinySprite("sel");
    b->_nonSelectedLineSizeSprite.asset = tinySprite("nonsel");
    b->_selectedBucket.asset = tinySprite("bucketSel");
    b->_nonSelectedBucket.asset = tinySprite("bucketNon");
    // The four stamps are separate textures, so a test can tell by address which one the shared
    // brush holds.
    b->_brushImage.asset = tinySprite("brushStamp");
    b->_sprayImage.asset = tinySprite("sprayStamp");
    b->_pencilImage.asset = tinySprite("pencilStamp");
    b->_defaultImage.asset = tinySprite("solidStamp");
    // The hook belongs to the class and not to this bar, and it keeps a reference to s. A fixture
    // sets it back to null in TearDown, before s is destroyed.
    PageToolBar::soundHook() = [&s](CommonSound c) { s.sounds.push_back(c); };
}

}  // namespace screens_test
