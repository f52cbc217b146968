// The vehicle's tool bar over three part engines: what each tool writes to every part, sizes, per-part
// undo and redo, the undo cap, the dustbin, the part states of next and previous, the play step's
// saves, and reading a saved part back onto a renderer.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "ScreenFixtures.hpp"
#include "coloring/screens/ColoringManagerForCar.hpp"
#include "coloring/screens/SaveHold.hpp"
#include "engine/core/Log.hpp"
#include "engine/image/Png.hpp"
#include "engine/paint/Painter.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/platform/Paths.hpp"

using namespace screens_test;
using engine::Color;

namespace {

// Drives one tool bar over several engines. The parts list and the bar's _coloringMangerList are
// filled in the same order, so one index means the same part in both, and CurrentSpriteIndex
// chooses the part that undo, redo and the dustbin act on.
class VehicleToolBarTest : public EngineTest {
  protected:
    TempFolders folders{"vehicle_toolbar"};
    // A 128 x 64 body of four regions and two 64 x 64 wheels of two.
    Picture body = fourRegionBody(), wheel = twoRegionPage(64, 64, 31);
    PageScreen s;
    std::vector<PageObject> parts;
    ColoringManagerForCar* car = nullptr;

    // The page comes with its dividing line at column 63; the line added along row 31 cuts both
    // halves in two, giving four regions.
    static Picture fourRegionBody() {
        Picture p = twoRegionPage(128, 64, 63);
        for (int x = 0; x < 128; ++x) p.setPixel(x, 31, kLine);
        return p;
    }

    // The hook refers to s and the save hold is shared between tests, so both are reset before the
    // base class tears down.
    void TearDown() override {
        PageToolBar::soundHook() = nullptr;
        SaveHold::reset();
        EngineTest::TearDown();
    }

    void build(int count = 3) {
        buildScreen<ColoringManagerForCar>(s, body);
        car = static_cast<ColoringManagerForCar*>(s.bar);
        // buildScreen linked the bar to the screen's single engine; that link is emptied so that
        // the bar has only its list to work with.
        car->_coloringManger = {};
        // The screen's own page stands in for nothing: the parts are three engines of their own.
        s.page.object->setActive(false);
        // The names do not follow the list order: part 1 saves as Car_3 and part 2 as Car_2. A
        // mix-up of index and file number would therefore show in the saved files.
        const char* files[] = {"Car_1", "Car_3", "Car_2"};
        for (int i = 0; i < count; ++i) {
            PageObject p = makePage(i == 0 ? body : wheel, "part" + std::to_string(i));
            // Folder and name are set before the first frame, and together they give the save
            // path, such as SaveFiles/Cars/Car_1.png.
            p.engine->categoryFolderName = "Cars";
            p.engine->fileName = files[i % 3];
            // Only the first part starts active, so the others stay without a set-up until a test
            // or the bar activates them.
            if (i > 0) p.object->setActive(false);
            parts.push_back(p);
            car->_coloringMangerList.emplace_back(p.engine);
        }
        frames(2);
        for (int i = 0; i < 60 && !parts[0].engine->Loaded(); ++i) frames(1);
    }
    // Activates part i (as the game's next does) and waits for its set-up.
    void reach(int i) {
        parts[static_cast<size_t>(i)].object->setActive(true);
        for (int k = 0; k < 60 && !parts[static_cast<size_t>(i)].engine->Loaded(); ++k) frames(1);
        // The reached part is left as the current one, so a test that reaches several parts and
        // wants an earlier one must set the index back afterwards.
        car->CurrentSpriteIndex = i;
    }
    // Presses and releases on one point, which counts as a single undoable stroke. Region 0 is
    // touched at (4, 4) and any other number at four pixels from the right edge: x = 124 on the
    // body, 60 on a wheel. The press goes straight to the given part's relay, whichever part is
    // current.
    void stroke(int part, int region = 0) {
        const Picture& pic = part == 0 ? body : wheel;
        ColoringPointer e{pixelPoint(pic, region == 0 ? 4 : pic.width() - 4, 4), 0};
        relayOf(*parts[static_cast<size_t>(part)].engine, region)->OnPointerDown(e);
        relayOf(*parts[static_cast<size_t>(part)].engine, region)->OnPointerUp(e);
    }
    BrushData& brush(int i) { return parts[static_cast<size_t>(i)].engine->CurrentBrushData; }
};

TEST_F(VehicleToolBarTest, EveryToolWritesEveryPartInListOrder) {
    build();
    // All parts are brought up first, so the loop below checks the tools on loaded engines; the
    // index then returns to part 0.
    for (int i = 1; i < 3; ++i) reach(i);
    car->CurrentSpriteIndex = 0;
    struct Case {
        const char* tool;
        void (ColoringManagerForCar::*op)();
        bool usePattern, spray;
        Color colour;                                                    // alpha 0: not checked
        engine::AssetRef<engine::Sprite> ColoringManagerForCar::*stamp;  // shared stamp, or null
        bool pencilPattern;                                              // PatternTexture is the pencil stamp
    };
    const Case cases[] = {
        {"spray", &ColoringManagerForCar::InitSpray, true, true, Color(1, 0, 0, 1),
         &ColoringManagerForCar::_sprayImage, false},
        {"pencil", &ColoringManagerForCar::InitRealisticPattern, false, false, Color(1, 0, 0, 1),
         &ColoringManagerForCar::_pencilImage, true},
        {"glitter", &ColoringManagerForCar::InitGlitter, true, false, Color::white(), nullptr, false},
        {"pattern", &ColoringManagerForCar::InitPattern, true, false, Color::white(), nullptr, false},
        {"eraser", &ColoringManagerForCar::InitEraser, false, false, Color::white(),
         &ColoringManagerForCar::_defaultImage, false},
    };
    // The rows run one after another on the same engines, so each tool also has to undo what the
    // last one set: the pencil, for instance, must turn off the pattern and the spray mode left by
    // the spray.
    for (const Case& c : cases) {
        (car->*c.op)();
        frames(1);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(brush(i).UsePattern, c.usePattern) << c.tool << " part " << i;
            EXPECT_EQ(parts[static_cast<size_t>(i)].engine->IsSprayMode(), c.spray)
                << c.tool << " part " << i;
            EXPECT_EQ(brush(i).BrushColor, c.colour) << c.tool << " part " << i;
            // The pencil hands its stamp to the parts as the pattern texture although UsePattern
            // stays false, so the texture needs a check of its own.
            if (c.pencilPattern)
                EXPECT_EQ(brush(i).PatternTexture.get(), car->_pencilImage->texture().get()) << "part " << i;
        }
        // The brush stamp lives once in the paint controller and not in each part, so it is
        // compared a single time, by the picture's address. Glitter and pattern have no fixed
        // stamp and skip this.
        if (c.stamp)
            EXPECT_EQ(engine::PaintController::instance().sharedBrush().texture.get(),
                      &(car->*c.stamp)->texture()->picture())
                << c.tool;
    }
    car->InitColor(false);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(brush(i).UsePattern);
        EXPECT_FALSE(parts[static_cast<size_t>(i)].engine->IsSprayMode());
    }
}

TEST_F(VehicleToolBarTest, SizesReachEveryPartWithoutALogAndLeaveBucketMode) {
    build();
    struct Case {
        int index;
        float size;
    };
    // Indices 0 to 2 are the three size buttons. Both 3, which is past the end, and -1 fall back
    // to 0.15.
    for (const Case& c : {Case{0, 0.08f}, Case{1, 0.3f}, Case{2, 0.5f}, Case{3, 0.15f}, Case{-1, 0.15f}}) {
        engine::log::Capture cap;
        car->ChangeBrushSize(c.index);
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(brush(i).BrushSize, c.size) << c.index << " part " << i;
        EXPECT_FALSE(cap.contains("BRUSH SIZE "));
    }
    // Bucket mode is switched on directly in every engine, so that the size press has something to
    // end on each part.
    for (auto& p : parts) p.engine->SetIsBucketColoring(true);
    car->_brushTool[0]->onClick.invoke();
    for (auto& p : parts) EXPECT_FALSE(p.engine->IsBucketColoring()) << "a size press ends bucket mode";
    car->OnBucketButtonClick();
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(brush(i).BrushSize, 100.f);
}

TEST_F(VehicleToolBarTest, UndoAndRedoActOnTheCurrentPartOnly) {
    build();
    // Two strokes in different regions go into the one list of part 0, so its length is 2 although
    // two layers were painted.
    stroke(0);
    stroke(0, 1);
    reach(1);
    // Part 1 is current and has no strokes yet, so this undo must do nothing; a single list shared
    // by the parts would take one from part 0 here.
    car->OnUndoButtonClick();
    EXPECT_EQ(car->undoList(0).size(), 2u) << "part 0's strokes wait while part 1 is current";
    EXPECT_TRUE(parts[0].engine->painter(1)->layer().canUndo());
    stroke(1);
    car->OnUndoButtonClick();
    EXPECT_TRUE(car->undoList(1).empty());
    EXPECT_EQ(car->redoList(1).size(), 1u);
    EXPECT_EQ(car->undoList(0).size(), 2u);
    // Back on part 0: its strokes undo again; part 1's redo stays with part 1.
    car->CurrentSpriteIndex = 0;
    // Part 0 has nothing to redo at this point while part 1 has one stroke waiting, so an
    // unchanged count of 1 shows that the lists are kept apart.
    car->OnRedoButtonClick();
    EXPECT_EQ(car->redoList(1).size(), 1u) << "a redo never acts on another part";
    // The stroke moves from undo to redo, making the counts 1 and 1, and the redo that follows
    // brings them back to 2 and 0.
    car->OnUndoButtonClick();
    EXPECT_EQ(car->undoList(0).size(), 1u);
    EXPECT_EQ(car->redoList(0).size(), 1u);
    car->OnRedoButtonClick();
    EXPECT_EQ(car->undoList(0).size(), 2u);
    EXPECT_TRUE(car->redoList(0).empty());
}

TEST_F(VehicleToolBarTest, ThreeHundredStrokesLeave249UndosOnThePart) {
    build();
    // The strokes alternate between two regions, 150 in each, so neither region reaches the limit
    // alone. The 249 that remain show that the cap counts the strokes of the whole part.
    for (int i = 0; i < 300; ++i) stroke(0, i % 2);
    EXPECT_EQ(car->undoList(0).size(), 249u);
}

TEST_F(VehicleToolBarTest, DustbinClearsOnlyTheCurrentPart) {
    build();
    reach(1);
    // reach left part 1 current, so the index goes back to 0 for the first stroke and then to 1,
    // the part to be cleared.
    car->CurrentSpriteIndex = 0;
    stroke(0);
    car->CurrentSpriteIndex = 1;
    stroke(1);
    engine::log::Capture cap;
    car->DustbinButtonClick();
    EXPECT_TRUE(cap.contains("PART "));
    // Pixel (4, 4) is where stroke lands in region 0, so white there means that the paint is gone,
    // and any other colour on part 0 means that its paint survived.
    EXPECT_EQ(layerAt(*parts[1].engine, 0, 4, 4), kWhite);
    EXPECT_NE(layerAt(*parts[0].engine, 0, 4, 4), kWhite) << "part 0 keeps its stroke";
}

TEST_F(VehicleToolBarTest, NextAndPreviousGreyAndWakeTheParts) {
    build();
    // Reads four things from region 0 as a sample of its part: tint, sorting layer, and whether
    // its painter and its collider are on. A part that is put away must have both switched off, or
    // it would still take strokes.
    auto look = [&](int part) {
        auto* o = parts[static_cast<size_t>(part)].engine->regionObject(0);
        auto* sr = o->getComponent<engine::SpriteRenderer>();
        return std::make_tuple(sr->color, sr->sortingLayerName, o->getComponent<engine::Painter>()->enabled(),
                               o->getComponent<engine::Collider2D>()->enabled());
    };
    const Color grey(0.5f, 0.5f, 0.5f, 1);
    engine::log::Capture cap;
    // The game's next: part 0 greyed on "Midground", part 1 activated and set up by its activation.
    car->ChangeToSelectedSpriteLayer("Midground");
    car->ChangeColorOfSpriteParts(false);
    // OnIndexChanged is a coroutine, so it is started as a routine and given a frame; false means
    // forward and true means back.
    car->startRoutine(car->OnIndexChanged(false));
    frames(1);
    EXPECT_EQ(car->CurrentSpriteIndex, 1);
    EXPECT_TRUE(parts[1].object->activeSelf());
    EXPECT_FALSE(parts[2].object->activeSelf());
    // Part 1 was only just activated, so its engine needs time to load before its regions can be
    // coloured and moved.
    for (int k = 0; k < 60 && !parts[1].engine->Loaded(); ++k) frames(1);
    car->ChangeColorOfSpritePartsToWhite();
    car->ChangeToSelectedSpriteLayer("Character");
    EXPECT_EQ(look(0), std::make_tuple(grey, std::string("Midground"), false, false));
    EXPECT_EQ(look(1), std::make_tuple(Color::white(), std::string("Character"), true, true));
    EXPECT_TRUE(cap.contains("CHANGE INDEX 0 Midground"));
    EXPECT_TRUE(cap.contains("CHANGE INDEX 1 Character"));
    // The game's previous: part 0 white and paintable again, part 1 greyed.
    car->ChangeToSelectedSpriteLayer("Midground");
    // With true the step goes back: the index falls from 1 to 0, part 0 regains its white tint and
    // part 1 is greyed.
    car->ChangeColorOfSpriteParts(true);
    car->startRoutine(car->OnIndexChanged(true));
    frames(1);
    car->ChangeColorOfSpritePartsToWhite();
    car->ChangeToSelectedSpriteLayer("Character");
    EXPECT_TRUE(cap.contains("PREV 0"));
    EXPECT_EQ(look(0), std::make_tuple(Color::white(), std::string("Character"), true, true));
    EXPECT_EQ(look(1), std::make_tuple(grey, std::string("Midground"), false, false));
    // Moving the layer leaves the tint alone but switches painting off, which is why part 0 ends
    // up white and yet cannot be painted.
    car->ChangeAllToSelectedSpriteLayer("Midground");
    EXPECT_EQ(look(0), std::make_tuple(Color::white(), std::string("Midground"), false, false));
}

TEST_F(VehicleToolBarTest, PlayWaitsForEveryPartsSaveAndTwoSecondsThenShowsTheSavedPart) {
    build();
    for (int i = 1; i < 3; ++i) reach(i);
    // Index 2 is the last part, so the next step forward finds no further part and becomes the
    // play step.
    car->CurrentSpriteIndex = 2;
    stroke(0);
    engine::log::Capture cap;
    bool ended = false;
    // The wrapper sets the flag once the inner routine has finished, which makes its end visible
    // to the test. The pointers are passed as parameters because those are copied into the
    // coroutine; captures would belong to the temporary lambda, which is gone before the routine
    // resumes.
    car->startRoutine([](ColoringManagerForCar* c, bool* done) -> engine::Routine {
        co_await c->OnIndexChanged(false);
        *done = true;
    }(car, &ended));
    frames(1);
    EXPECT_TRUE(cap.contains("Game Over"));
    // One frame and 1.5 s are still short of the two seconds; the further second brings the total
    // to about 2.5 s, past the limit.
    seconds(1.5);
    EXPECT_FALSE(ended) << "at least 2 s pass";
    seconds(1.0);
    EXPECT_TRUE(ended);
    // Only part 0 was painted, yet a file is expected for each part, so untouched parts must be
    // saved too.
    for (const char* f : {"Car_1", "Car_3", "Car_2"})
        EXPECT_TRUE(std::filesystem::exists(folders.data / "SaveFiles/Cars" / (std::string(f) + ".png")))
            << f;
    // The saved body shows on the car's renderer, whole and pivoted at its centre.
    engine::Object* carObject = engine::Object::create("CarSprite");
    auto* renderer = carObject->addComponent<engine::SpriteRenderer>();
    // The picture is not expected at once, so up to ten frames may pass before the sprite has to
    // be there.
    car->LoadTexture(renderer, 0);
    for (int k = 0; k < 10 && !renderer->sprite; ++k) frames(1);
    ASSERT_TRUE(renderer->sprite);
    // A width of 128 belongs to the body, whereas a wheel would give 64, so this also shows that
    // index 0 read the right file.
    EXPECT_EQ(renderer->sprite->rect().width, 128.f);
    EXPECT_EQ(renderer->sprite->pivot(), engine::Vec2(0.5f, 0.5f));
}

TEST_F(VehicleToolBarTest, ItsOwnBackSavesEveryLoadedPartAndHoldsTheSwitchUntilAllAreWritten) {
    build();
    reach(1);
    stroke(0);
    stroke(1);
    car->BackFromBlankColoring();
    // Checked before any frame runs: the hold must be taken inside the call itself, or a screen
    // switch in the same frame could come before the saves.
    EXPECT_GT(SaveHold::count(), 0) << "held from the call";
    // The count falls back to 0 when the saves are done, and the loop gives them up to 120 frames.
    for (int i = 0; i < 120 && SaveHold::count() > 0; ++i) frames(1);
    EXPECT_EQ(SaveHold::count(), 0);
    const auto dir = folders.data / "SaveFiles/Cars";
    EXPECT_TRUE(std::filesystem::exists(dir / "Car_1.png")) << "the earlier part is kept too";
    EXPECT_TRUE(std::filesystem::exists(dir / "Car_3.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "Car_2.png")) << "a part never reached has nothing to save";
}

TEST_F(VehicleToolBarTest, LoadTextureKeepsTheSpriteOnAMissingEmptyOrBrokenFile) {
    build();
    engine::Object* o = engine::Object::create("CarSprite");
    auto* renderer = o->addComponent<engine::SpriteRenderer>();
    auto original = tinySprite("original");
    renderer->sprite.asset = original;
    // arrange prepares the disk or the engine just before the load, and logLine is the text that
    // the failure must log.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* logLine;
    };
    // The order of the rows matters: the second clears the folder name of part 0, and the third
    // sets it again before it writes its file.
    const Case cases[] = {
        {"missing", [] {}, "Save file not found"},
        {"no folder", [&] { parts[0].engine->categoryFolderName.clear(); }, "no save folder"},
        {"truncated",
         [&] {
             parts[0].engine->categoryFolderName = "Cars";
             std::filesystem::create_directories(folders.data / "SaveFiles/Cars");
             // Only the first six of the eight bytes of a PNG signature are written, so the file
             // exists but cannot be decoded. The stream is a temporary and closes at the end of
             // the statement, so the bytes are on disk before the load.
             std::ofstream(folders.data / "SaveFiles/Cars/Car_1.png") << "\x89PNG\r\n";
         },
         "Car_1.png"},
    };
    for (const Case& c : cases) {
        c.arrange();
        engine::log::Capture cap;
        car->LoadTexture(renderer, 0);
        // The load may finish over several frames, so the sprite and the log are looked at only
        // after five.
        frames(5);
        // Comparing addresses shows that the very same sprite is still set, not one that merely
        // looks like it.
        EXPECT_EQ(renderer->sprite.get(), original.get()) << c.name;
        EXPECT_TRUE(cap.contains(c.logLine)) << c.name;
    }
    car->LoadTexture(renderer, 7);  // past the list: logged, nothing happens
    frames(2);
    EXPECT_EQ(renderer->sprite.get(), original.get());
}

TEST_F(VehicleToolBarTest, AListWithoutThreeEnginesIsReportedAndNeverActivatesPastItsEnd) {
    // The capture opens before the build because the message about the list is logged while the
    // screen is being set up.
    engine::log::Capture cap;
    build(2);
    EXPECT_TRUE(cap.contains("the vehicle needs 3 part engines, the list holds 2"));
    // With two engines index 1 is the last, so the step forward moves the index to 2, one past the
    // end, with no part there to activate.
    car->CurrentSpriteIndex = 1;
    car->startRoutine(car->OnIndexChanged(false));
    frames(2);
    EXPECT_EQ(car->CurrentSpriteIndex, 2);
    // The index now points past the list, so each of these calls must notice that and return.
    // There is no value to compare; the test passes by getting through them.
    car->OnUndoButtonClick();
    car->DustbinButtonClick();
    car->ChangeColorOfSpriteParts(false);
    SUCCEED();
}

}  // namespace
