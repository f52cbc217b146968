// The generator refuses a catalogue in which a name look-up could find the wrong asset.
#include <gtest/gtest.h>

#include "tools/content_gen/Catalog.hpp"

namespace {

using content_gen::Location;

// A case is sound when checkCatalog should return an empty result for it.
struct Case {
    const char* what;
    std::vector<Location> locations;
    bool sound;
};

// Names are found by containment within a type. "ButtonClick" lies inside "PlayButtonClick", so
// that pair is refused, while "Sound_ButtonClick" does not lie inside "Sound_PlayButtonClick".
// "Cat_1" also occurs in the id "Sprites/Cat_1/Big.png", which is listed first and would be found
// in its place. Equal names of different types do not clash.
TEST(CatalogCheck, AcceptsOnlyCataloguesWhoseNamesFindTheirOwnAsset) {
    const std::vector<Case> cases = {
        {"distinct names",
         {{"Audio/Sound_ButtonClick.wav", "Sound_ButtonClick", "audio", {"Audios"}},
          {"Audio/Sound_PlayButtonClick.wav", "Sound_PlayButtonClick", "audio", {"Audios"}}},
         true},
        {"same name, other types",
         {{"Json/Birds.json", "Birds", "text", {"Json"}},
          {"Sprites/Birds.png", "Birds", "sprite", {"Sprites"}}},
         true},
        {"duplicate address",
         {{"a/One.png", "One", "sprite", {"Sprites"}}, {"b/One.png", "One", "sprite", {"Sprites"}}},
         false},
        {"address inside another",
         {{"Audio/ButtonClick.wav", "ButtonClick", "audio", {"Audios"}},
          {"Audio/PlayButtonClick.wav", "PlayButtonClick", "audio", {"Audios"}}},
         false},
        {"earlier id holds the name",
         {{"Sprites/Cat_1/Big.png", "Big", "sprite", {"Sprites"}},
          {"Sprites/Cat_1.png", "Cat_1", "sprite", {"Sprites"}}},
         false},
        {"duplicate id",
         {{"x.png", "A", "sprite", {"Sprites"}}, {"x.png", "B", "sprite", {"Sprites"}}},
         false},
        {"unknown label", {{"x.png", "A", "sprite", {"Pictures"}}}, false},
        {"unknown type", {{"x.png", "A", "texture", {"Sprites"}}}, false},
        {"no label", {{"x.png", "A", "sprite", {}}}, false},
    };
    for (const Case& c : cases) {
        // Compares only whether problems were reported, not which ones; the text in what
        // identifies the failing case.
        EXPECT_EQ(content_gen::checkCatalog(c.locations).empty(), c.sound) << c.what;
    }
}

}  // namespace
