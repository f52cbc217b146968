// The maze: orientation, the piece table, the path rules (forward through inlets, back along the last
// link, presses mid-path, completion on enter or release), the grid layout, bad mazes, the walk, and the
// generated mazes checked as a property over many seeds and sizes, some played through the real generator.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"
#include "engine/image/Picture.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/Texture.hpp"
#include "gamekit/templates/maze/MazeGameManager.hpp"
#include "gamekit/templates/maze/MazeGenerator.hpp"
#include "gamekit/templates/maze/MazeTile.hpp"
#include "support/EngineTest.hpp"
#include "tools/content_gen/MazeLayout.hpp"

using namespace engine;
using namespace OrvoBase::Core::GameTemplates::Maze;
using O = MazeGenerator::Orientation;

namespace {

// The sprite's name is the part the tests use: PieceFor() and shown() give it back, so a chosen
// picture can be checked as a short string such as "BR". The 1 x 1 picture is only there to make a
// texture.
std::shared_ptr<Sprite> named(const char* n) {
    auto tex = Texture::create(Picture(1, 1), n);
    return Sprite::create(tex, {0, 0, 1, 1}, {0.5f, 0.5f}, 100.f, n);
}

class MazeTest : public EngineTest {
  protected:
    // A maze from a layout: the generator on "Maze", tiles under "Maze/Grid" at the grid's places.
    MazeGenerator* build(const content_gen::MazeLayout& m, float size = 1.f, float spacing = 0.1f) {
        // The root is inactive while the fields, tiles, links and listeners are filled in. It is
        // switched on as the last step, followed by one frame, so the maze comes up with its data
        // complete.
        root = Object::create("Maze");
        root->setActive(false);
        Object* grid = Object::create("Grid");
        grid->transform().setParent(&root->transform(), false);
        gen = root->addComponent<MazeGenerator>();
        gen->_width = m.width;
        gen->_height = m.height;
        gen->_size = size;
        gen->_spacing = spacing;
        auto& s = gen->_mazeTileTextures;
        s.TopLeft = {named("TL")}, s.TopRight = {named("TR")}, s.BottomLeft = {named("BL")};
        s.BottomRight = {named("BR")}, s.Horizontal = {named("H")}, s.Vertical = {named("V")};
        gen->_startTileTexture = {named("Start")};
        gen->_endTileTexture = {named("End")};
        // A test may build more than once. Without this the old pointers would stay in front and
        // tiles[i] would no longer be tile i of the new maze.
        tiles.clear();
        // Centre to centre distance of neighbouring tiles: 1 + 0.1 = 1.1 with the default
        // arguments.
        const float pitch = size + spacing;
        for (int i = 0; i < m.width * m.height; ++i) {
            Object* o = Object::create("Tile " + std::to_string(i));
            o->transform().setParent(&grid->transform(), false);
            // Tiles are numbered row by row with row 0 at the bottom. In a 3 x 2 grid tile 4 has r
            // = 1, c = 1 and lands at (0, 0.55).
            const int r = i / m.width, c = i % m.width;
            o->transform().setLocalPosition(
                {(c - (m.width - 1) / 2.f) * pitch, (r - (m.height - 1) / 2.f) * pitch, 0});
            o->addComponent<SpriteRenderer>()->setEnabled(false);
            tiles.push_back(o->addComponent<MazeTile>());
        }
        // Links need a second pass: an inlet or outlet may name a tile with a higher number, which
        // does not exist until the first loop has ended.
        for (int i = 0; i < m.width * m.height; ++i) {
            MazeTile* t = tiles[static_cast<size_t>(i)];
            for (int k : m.inlets[static_cast<size_t>(i)])
                t->_inlets.push_back(Ref<MazeTile>(tiles[static_cast<size_t>(k)]));
            for (int k : m.outlets[static_cast<size_t>(i)])
                t->_outlets.push_back(Ref<MazeTile>(tiles[static_cast<size_t>(k)]));
            t->_isStartTile = i == m.start;
            t->_isEndTile = i == m.end;
            t->_isCorrectTile = m.correct[static_cast<size_t>(i)];
            gen->_mazeTiles.push_back(Ref<MazeTile>(t));
        }
        // The listeners record what the tests compare: a count of completions, and one letter per
        // entered tile in the order of the events, "c" for correct and "i" for incorrect.
        gen->OnMazeComplete.addListener([this](MazeTile*) { ++completions; });
        gen->OnCorrectTileEnter.addListener([this](MazeTile*) { events += "c"; });
        gen->OnIncorrectTileEnter.addListener([this](MazeTile*) { events += "i"; });
        root->setActive(true);
        frames(1);
        return gen;
    }
    // A hand-made 3 x 1 row: 0 -> 1 -> 2, start 0, end 2, plus a dead end 1 -> 4 above in a 3 x 2 grid.
    content_gen::MazeLayout row() {
        content_gen::MazeLayout m;
        m.width = 3;
        m.height = 2;
        // Tile 4 is in row 1, column 1, right above tile 1. Each outlet here has its matching
        // entry in the inlets below; tiles 3 and 5 have no links at all.
        m.outlets = {{1}, {2, 4}, {}, {}, {}, {}};
        m.inlets = {{}, {0}, {1}, {}, {1}, {}};
        // Tile 4 can be reached but is not correct, so entering it raises the incorrect event.
        m.correct = {true, true, true, false, false, false};
        m.start = 0;
        m.end = 2;
        return m;
    }
    const char* shown(int i) const {
        const Sprite* s = tiles[static_cast<size_t>(i)]->ShownSprite();
        // The string is static so that the returned pointer outlives the call. The next call
        // overwrites it, so compare one result before asking for another; "-" stands for a tile
        // with no sprite.
        static std::string n;
        n = s ? s->name() : "-";
        return n.c_str();
    }
    Object* root = nullptr;
    MazeGenerator* gen = nullptr;
    std::vector<MazeTile*> tiles;
    // build() does not reset this, so a test that plays several mazes must set it to zero for each
    // one.
    int completions = 0;
    std::string events;
};

TEST(MazeOrientation, DirectionsSplitAtHalf) {
    struct Case {
        Vec3 b;
        O expected;
    };
    // The expected values fit a split at 0.5 on the y part of the unit direction, not at the
    // diagonal: (1, 0.99) has y of about 0.70 and is Top, while (-1, -0.5) has about -0.45 and
    // stays Left. A step of zero length counts as Right.
    const Case cases[] = {{{1, 0, 0}, O::Right},       {{-1, 0, 0}, O::Left},     {{0, 1, 0}, O::Top},
                          {{0, -1, 0}, O::Bottom},     {{1, 0.99f, 0}, O::Top},   {{1, 1.01f, 0}, O::Top},
                          {{-1, -0.9f, 0}, O::Bottom}, {{-1, -0.5f, 0}, O::Left}, {{0, 0, 0}, O::Right}};
    for (const Case& c : cases)
        EXPECT_EQ(MazeGenerator::GetOrientation({0, 0, 0}, c.b), c.expected) << c.b.x << "," << c.b.y;
}

TEST_F(MazeTest, ThePieceTableJoinsTheEnteredSideToTheNewStep) {
    build(row());
    struct Case {
        O step, entered;
        const char* piece;
    };
    // The second value is the direction of travel into the tile, not the side it came from. Corner
    // pieces are named after the corner of a box: entered going Right and leaving to the Top joins
    // left and top, which is the bottom right corner, "BR". The four reversals, such as Top after
    // Bottom, are not in the table.
    const Case cases[] = {
        {O::Top, O::Top, "V"},       {O::Top, O::Left, "BL"},     {O::Top, O::Right, "BR"},
        {O::Bottom, O::Bottom, "V"}, {O::Bottom, O::Left, "TL"},  {O::Bottom, O::Right, "TR"},
        {O::Left, O::Top, "TR"},     {O::Left, O::Bottom, "BR"},  {O::Left, O::Left, "H"},
        {O::Right, O::Top, "TL"},    {O::Right, O::Bottom, "BL"}, {O::Right, O::Right, "H"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gen->PieceFor(c.step, c.entered)->name(), c.piece)
            << static_cast<int>(c.step) << " " << static_cast<int>(c.entered);
}

TEST_F(MazeTest, TheGridOfThreeByTwoSitsAroundTheOrigin) {
    build(row());
    // With a pitch of 1.1 the three columns are one pitch apart around 0, and the two rows lie
    // half a pitch, 0.55, on either side of it.
    const float xs[3] = {-1.1f, 0, 1.1f}, ys[2] = {-0.55f, 0.55f};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(tiles[static_cast<size_t>(i)]->transform().position().x, xs[i % 3], 1e-5);
        EXPECT_NEAR(tiles[static_cast<size_t>(i)]->transform().position().y, ys[i / 3], 1e-5);
    }
}

TEST_F(MazeTest, ThePathGoesForwardThroughInletsAndBackAlongTheLastLink) {
    build(row());
    gen->Tile_OnPointerDown(tiles[0]);
    EXPECT_STREQ(shown(0), "Start");
    gen->Tile_OnPointerEnter(tiles[3]);  // not linked: nothing, and the previous tile stays
    EXPECT_STREQ(shown(3), "-");
    EXPECT_EQ(gen->PreviousTile(), tiles[0]);
    gen->Tile_OnPointerEnter(tiles[1]);
    EXPECT_STREQ(shown(1), "H");
    gen->Tile_OnPointerEnter(tiles[4]);  // the dead end above
    EXPECT_STREQ(shown(1), "BR");        // entered going right, now up: joins left and top
    EXPECT_STREQ(shown(4), "V");
    // The press on the start and the refused tile 3 raise no event, so only tile 1 ("c") and tile
    // 4 ("i") are recorded.
    EXPECT_EQ(events, "ci");
    gen->Tile_OnPointerEnter(tiles[1]);  // back along the last link
    EXPECT_STREQ(shown(4), "-");
    // Stepping back wipes the tile that was left and raises the event of the tile returned to,
    // here correct again.
    EXPECT_EQ(events, "cic");
    gen->Tile_OnPointerUp(tiles[1]);
    // A press mid-path does nothing; a press on the head resumes there with the start picture.
    gen->Tile_OnPointerDown(tiles[0]);  // the start, whose outlet is enabled: drawing resumes from it
    gen->Tile_OnPointerUp(tiles[0]);
    gen->Tile_OnPointerDown(tiles[1]);
    EXPECT_STREQ(shown(1), "Start");
    gen->Tile_OnPointerEnter(tiles[2]);
    EXPECT_EQ(completions, 1);
    EXPECT_STREQ(shown(2), "End");
    EXPECT_TRUE(gen->IsComplete());
    // Tile 1 is the previous tile, so before completion this would be a step back that wipes the
    // end picture.
    gen->Tile_OnPointerEnter(tiles[1]);  // ignored once complete
    EXPECT_STREQ(shown(2), "End");
    EXPECT_EQ(completions, 1);
}

TEST_F(MazeTest, AReleaseOnTheEndWithAnEnabledInletCompletes) {
    build(row());
    gen->Tile_OnPointerDown(tiles[0]);
    gen->Tile_OnPointerEnter(tiles[1]);
    // The finger reaches the end between frames without an enter; the release goes to the end tile.
    gen->Tile_OnPointerUp(tiles[2]);
    EXPECT_EQ(completions, 1);
    // A second release on the end must not raise the completion again.
    gen->Tile_OnPointerUp(tiles[2]);
    EXPECT_EQ(completions, 1);
}

TEST_F(MazeTest, BrokenLinksAreNamedTileByTile) {
    content_gen::MazeLayout m = row();
    // Tile 1 keeps its outlet to tile 2, so the link now exists in one direction only.
    m.inlets[2] = {};           // 1 -> 2 not matched both ways
    // Tile 0 is at row 0, column 0 and tile 5 at row 1, column 2, so they share no edge.
    m.outlets[0].push_back(5);  // not a neighbour (and not matched)
    m.start = 0;
    // The capture is opened before build() so that it holds the messages of the build as well as
    // those of the explicit calls below.
    log::Capture cap;
    build(m);
    gen->Validate();
    EXPECT_TRUE(cap.contains(LogLevel::Error,
                             "Tile 1 (tile 1) has an outlet to Tile 2 (tile 2), which does not list it"));
    EXPECT_TRUE(cap.contains(LogLevel::Error,
                             "Tile 0 (tile 0) has an outlet to Tile 5 (tile 5), which is not its neighbour"));
    // GenerateMaze refuses an empty grid with its message.
    gen->_width = 0;
    gen->GenerateMaze();
    EXPECT_TRUE(
        cap.contains(LogLevel::Error, "Width and Height cannot be zero. And Size cannot be less than 0.5"));
}

TEST_F(MazeTest, GetCorrectTilesStopsOnACycle) {
    content_gen::MazeLayout m = row();
    m.end = 5;  // the end is not on the correct tiles' chain
    // The correct outlets now run 0, 1, 2, 1 and so on without meeting the end. The walk has to
    // notice this by itself; the test only asks that it returns with no more tiles than the maze
    // has.
    m.outlets[2] = {1};
    m.inlets[1].push_back(2);
    build(m);
    EXPECT_LE(gen->GetCorrectTiles().size(), tiles.size());
}

TEST(MazeFacing, TheWalkerFacesItsStep) {
    // Angles are in degrees, counter-clockwise from +x. A step to the left must give 180, not
    // -180, since the comparison is exact.
    EXPECT_EQ(MazeGameManager::FacingAngle({0, 0, 0}, {0, 1, 0}), 90.f);
    EXPECT_EQ(MazeGameManager::FacingAngle({0, 0, 0}, {0, -1, 0}), -90.f);
    EXPECT_EQ(MazeGameManager::FacingAngle({0, 0, 0}, {1, 0, 0}), 0.f);
    EXPECT_EQ(MazeGameManager::FacingAngle({0, 0, 0}, {-1, 0, 0}), 180.f);
}

// Runs 7 widths x 5 heights x 60 seeds, 2100 mazes. Each tile but the start having one inlet,
// together with every tile being reached from the start, is what makes the links a spanning tree.
TEST(MazeLayoutProperty, GeneratedMazesAreSpanningTreesWithOneCorrectPathToAnEdgeEnd) {
    for (int w = 2; w <= 8; ++w)
        for (int h = 2; h <= 6; ++h)
            for (std::uint64_t seed = 1; seed <= 60; ++seed) {
                const content_gen::MazeLayout m = content_gen::makeMaze(w, h, seed);
                const int n = w * h;
                SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " seed " + std::to_string(seed));
                ASSERT_NE(m.start, m.end);
                const int er = m.end / w, ec = m.end % w;
                EXPECT_TRUE(er == 0 || ec == 0 || er == h - 1 || ec == w - 1);
                std::set<int> reached{m.start};
                std::vector<int> todo{m.start};
                while (!todo.empty()) {
                    const int t = todo.back();
                    todo.pop_back();
                    for (int o : m.outlets[static_cast<size_t>(t)]) {
                        const int d = std::abs(o - t);
                        // A difference of w is a step up or down. A difference of 1 counts only
                        // within a row: at width 3, tiles 2 and 3 differ by 1 but lie at opposite
                        // ends of two rows.
                        ASSERT_TRUE(d == w || (d == 1 && o / w == t / w)) << t << "->" << o;
                        const auto& in = m.inlets[static_cast<size_t>(o)];
                        ASSERT_EQ(in.size(), 1u);
                        ASSERT_EQ(in[0], t);
                        // A tile is queued only the first time it is reached, so the search ends
                        // even if the links held a cycle.
                        if (reached.insert(o).second) todo.push_back(o);
                    }
                }
                EXPECT_EQ(static_cast<int>(reached.size()), n);
                EXPECT_TRUE(m.inlets[static_cast<size_t>(m.start)].empty());
                // The correct tiles are exactly the path, each but the end with one correct outlet.
                std::set<int> path(m.path.begin(), m.path.end());
                for (int i = 0; i < n; ++i) {
                    EXPECT_EQ(static_cast<bool>(m.correct[static_cast<size_t>(i)]), path.count(i) == 1);
                    if (!m.correct[static_cast<size_t>(i)] || i == m.end) continue;
                    int correctOut = 0;
                    for (int o : m.outlets[static_cast<size_t>(i)])
                        correctOut += m.correct[static_cast<size_t>(o)] ? 1 : 0;
                    // Exactly one correct outlet per tile means that following the correct tiles
                    // from the start never has to choose.
                    EXPECT_EQ(correctOut, 1);
                }
                // The set above loses the order of the path, so its two ends are checked on the
                // list itself.
                EXPECT_EQ(m.path.front(), m.start);
                EXPECT_EQ(m.path.back(), m.end);
            }
}

TEST_F(MazeTest, GeneratedMazesArePlayedAlongTheirPathToOneCompletion) {
    for (std::uint64_t seed : {3u, 17u, 22u, 99u}) {
        for (auto [w, h] : {std::pair{2, 2}, std::pair{6, 4}, std::pair{8, 6}}) {
            resetAll();
            completions = 0;
            const content_gen::MazeLayout m = content_gen::makeMaze(w, h, seed);
            log::Capture cap;
            build(m);
            EXPECT_TRUE(gen->Validate());
            // Covers the build and Validate(), since the capture was opened before both.
            EXPECT_EQ(cap.count(LogLevel::Error), 0);
            gen->Tile_OnPointerDown(tiles[static_cast<size_t>(m.path[0])]);
            for (size_t i = 1; i < m.path.size(); ++i)
                gen->Tile_OnPointerEnter(tiles[static_cast<size_t>(m.path[i])]);
            // Entering the end has already completed the maze, and a release there can complete it
            // too. The count must still be 1.
            gen->Tile_OnPointerUp(tiles[static_cast<size_t>(m.path.back())]);
            EXPECT_EQ(completions, 1) << w << "x" << h << " seed " << seed;
            std::vector<MazeTile*> correct = gen->GetCorrectTiles();
            // The list from GetCorrectTiles() includes both the start and the end, as m.path does.
            EXPECT_EQ(correct.size(), m.path.size());
        }
    }
}

}  // namespace
