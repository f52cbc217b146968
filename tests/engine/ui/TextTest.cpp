/*
 * Checks text layout first as a plain function and then through the Text component. The layout
 * tests pass a string and settings to layoutText and inspect the glyph order, fonts and line
 * widths it returns; clusters are character indices in the source string, listed from left to
 * right as drawn. The component test builds meshes repeatedly and watches the layout counter to
 * see when the text is laid out again.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.hpp"
#include "engine/ui/Font.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/TextLayout.hpp"

using namespace engine;

namespace {

// Tests the reversed range for ascending order, so equal neighbours pass, as do empty and
// single-element lists.
bool decreasing(const std::vector<int>& v) { return std::is_sorted(v.rbegin(), v.rend()); }

TEST(TextLayoutTest, RightToLeftParagraphComesOutInVisualOrder) {
    ASSERT_NE(Font::defaultFont(), nullptr);
    TextSettings s;
    s.fontSize = 20;
    // Hebrew "shalom": no ligatures, one glyph per letter.
    auto L = layoutText("\u05e9\u05dc\u05d5\u05dd", s);
    EXPECT_TRUE(L.rightToLeftParagraph);
    auto v = L.visualClusters(0);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v, (std::vector<int>{3, 2, 1, 0})) << "the first letter is drawn rightmost";
    // Glyphs are stored from left to right as drawn, so pen positions rise even though the text
    // reads the other way.
    for (size_t i = 1; i < L.glyphs.size(); ++i) EXPECT_GT(L.glyphs[i].pen.x, L.glyphs[i - 1].pen.x);
}

TEST(TextLayoutTest, MixedStringKeepsLatinRunsLeftToRightAroundAReversedRun) {
    TextSettings s;
    s.fontSize = 20;
    // "ab " + Hebrew (3..6) + " cd"
    auto L = layoutText("ab \u05e9\u05dc\u05d5\u05dd cd", s);
    EXPECT_FALSE(L.rightToLeftParagraph);
    auto v = L.visualClusters(0);
    // Ten clusters for ten characters: indices count characters, not UTF-8 bytes, of which each
    // Hebrew letter takes two.
    ASSERT_EQ(v.size(), 10u);
    std::vector<int> head(v.begin(), v.begin() + 3), mid(v.begin() + 3, v.begin() + 7),
        tail(v.begin() + 7, v.end());
    EXPECT_EQ(head, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(mid, (std::vector<int>{6, 5, 4, 3}));
    EXPECT_EQ(tail, (std::vector<int>{7, 8, 9}));

    // An Arabic paragraph with a Latin number inside: the digits stay left to right.
    auto A = layoutText("\u0645\u0631\u062d\u0628\u0627 123", s);
    EXPECT_TRUE(A.rightToLeftParagraph);
    auto av = A.visualClusters(0);
    ASSERT_FALSE(av.empty());
    // Indices 0 to 4 are the Arabic letters, 5 is the space and 6 to 8 are the digits; the two
    // filters leave the space out.
    std::vector<int> digits;
    for (int c : av)
        if (c >= 6) digits.push_back(c);
    EXPECT_EQ(digits, (std::vector<int>{6, 7, 8}));
    EXPECT_EQ(av.front(), 6) << "in a right-to-left paragraph the trailing number sits at the left";
    std::vector<int> letters;
    for (int c : av)
        if (c < 5) letters.push_back(c);
    EXPECT_TRUE(decreasing(letters));
}

TEST(TextLayoutTest, MissingGlyphsComeFromTheFallbackChain) {
    auto primary = Font::defaultFont();
    ASSERT_NE(primary, nullptr);
    // Arabic Extended-A letters are missing from the default font on this system.
    char32_t cp = 0x08A0;
    // Finds the first font in the chain that has the letter, which is the one layout is expected
    // to choose.
    const Font* holder = nullptr;
    for (auto& f : Font::fallbackChain())
        if (f->hasGlyph(cp)) {
            holder = f.get();
            break;
        }
    // The result depends on the installed fonts, so the test is skipped when the default font has
    // the letter or when no fallback does.
    if (primary->hasGlyph(cp) || !holder) GTEST_SKIP() << "no font pair that shows the fallback here";
    TextSettings s;
    auto L = layoutText("a\u08a0", s);
    ASSERT_GE(L.glyphs.size(), 2u);
    EXPECT_EQ(&L.glyphs[0].face->font(), primary.get());
    EXPECT_EQ(&L.glyphs[1].face->font(), holder);
    // Glyph index 0 is the font's missing-glyph entry.
    EXPECT_NE(L.glyphs[1].glyph, 0u) << "not the missing-glyph box";
}

TEST(TextLayoutTest, WrapsAtSpacesAndBreaksOverlongWords) {
    TextSettings s;
    s.fontSize = 20;
    auto one = layoutText("hello", s);
    s.wrap = true;
    // One and a half words of width fit one "hello" but not two, so three words take three lines.
    // At half a word's width below, the word itself has to be split.
    s.wrapWidth = one.width * 1.5f;
    auto L = layoutText("hello hello hello", s);
    ASSERT_EQ(L.lineWidths.size(), 3u);
    for (float w : L.lineWidths) EXPECT_NEAR(w, one.width, 0.01f) << "trailing spaces take no room";
    EXPECT_NEAR(L.height, 3 * L.lineHeight, 1e-3f);
    s.wrapWidth = one.width * 0.5f;
    auto broken = layoutText("hello", s);
    EXPECT_GE(broken.lineWidths.size(), 2u);
    // Line breaks count without wrapping as well, and the empty line between b and c makes the
    // fourth.
    auto explicitLines = layoutText("a\nb\n\nc", TextSettings{});
    EXPECT_EQ(explicitLines.lineWidths.size(), 4u);
}

class TextComponentTest : public UiTest {};

TEST_F(TextComponentTest, UnchangedLabelIsNotLaidOutAgainAndGlyphsLandInTheAtlas) {
    auto* canvas = makeCanvas();
    auto* r = makeRect("Label", &canvas->transform(), {300, 40});
    auto* t = r->object().addComponent<Text>();
    t->setText("Colour me!");
    t->setFontSize(24);
    t->alignment = TextAnchor::MiddleCenter;
    std::vector<UiMesh> meshes;
    t->buildMeshes(meshes);
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0].vertices.size(), 9u * 4u) << "one quad per visible glyph (the space has none)";
    ASSERT_NE(meshes[0].texture, nullptr);
    // Read after the first build, so it already includes the initial layout; repeated builds and
    // idle frames must not raise it.
    int before = t->layoutCount();
    for (int i = 0; i < 5; ++i) {
        meshes.clear();
        t->buildMeshes(meshes);
    }
    frames(3);
    EXPECT_EQ(t->layoutCount(), before);
    // Centred: the quads span the middle of the rect.
    float minX = 1e9f, maxX = -1e9f;
    for (auto& v : meshes[0].vertices) {
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
    }
    // The rect's middle is x = 0, so the two edges should cancel out. The tolerance of 3 allows
    // the centre to be off by 1.5, as glyph quads need not fill their advance evenly.
    EXPECT_NEAR(minX + maxX, 0, 3.f);
    t->setText("Changed");
    t->buildMeshes(meshes);
    // Exactly one more layout: the new text invalidates the old result once.
    EXPECT_EQ(t->layoutCount(), before + 1);
}

}  // namespace
