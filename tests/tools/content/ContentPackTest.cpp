// The content pack: reproducible output, a catalogue whose look-ups find the right assets, atlases,
// sounds, tiling textures and the localisation table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

#include "PackFiles.hpp"

namespace fs = std::filesystem;

namespace content_test {
namespace {

// Each byte is xored in and then spread by a multiplication, which wraps at 64 bits because the
// type is unsigned. Reading bytes as unsigned char keeps values above 127 from sign-extending into
// the upper bits. The results are compared only with each other.
std::uint64_t digest(const std::string& bytes) {  // FNV-1a, 64 bits
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Relative path -> digest of every file under the folder.
std::map<std::string, std::uint64_t> digestTree(const fs::path& root) {
    // Keyed by relative path, so trees in different folders compare equal when their files match.
    std::map<std::string, std::uint64_t> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = digest(readText(e.path()));
    }
    return files;
}

// Returns the status from std::system, where 0 means success. The single quotes keep paths with
// spaces in one piece, so the paths themselves must not contain one.
int runGenerator(const fs::path& out) {
    const std::string cmd = std::string("'") + ENGINE_BIN_DIR + "/content_gen' --source '" +
                            ENGINE_SOURCE_DIR + "' --out '" + out.string() + "'";
    return std::system(cmd.c_str());
}

TEST(ContentGenerator, TwoRunsWriteIdenticalPacks) {
    const fs::path base = fs::temp_directory_path() / ("content_gen_test_" + std::to_string(::getpid()));
    fs::remove_all(base);
    ASSERT_EQ(runGenerator(base / "a"), 0);
    ASSERT_EQ(runGenerator(base / "b"), 0);
    const auto a = digestTree(base / "a"), b = digestTree(base / "b");
    ASSERT_TRUE(a.count("catalog.json"));
    // These files are compared by name first, so that a failure says which one differs. Comparing
    // the whole maps afterwards also catches a file that only one run wrote.
    for (const char* f :
         {"catalog.json", "Sprites/Pages/Dinos/Dinos_01.png", "SpriteAtlas/Birds_Thumbnails.png",
          "Sprites/Palette/Glitter_Gold.png", "Audio/Sound_MainAppBgMusic.wav"}) {
        SCOPED_TRACE(f);
        ASSERT_TRUE(a.count(f));
        EXPECT_EQ(a.at(f), b.at(f));
    }
    EXPECT_EQ(a, b);
    // The build's own pack came from the same sources.
    EXPECT_EQ(a.at("catalog.json"), digest(readText(packDir() / "catalog.json")));
    fs::remove_all(base);
}

TEST(ContentGenerator, FailsWithoutItsSources) {
    // This folder is not created, so the source path under it cannot exist. The generator must
    // then report failure and leave no catalogue behind; its error output is expected and
    // discarded.
    const fs::path base = fs::temp_directory_path() / ("content_gen_bad_" + std::to_string(::getpid()));
    const std::string cmd = std::string("'") + ENGINE_BIN_DIR + "/content_gen' --source '" + base.string() +
                            "/none' --out '" + (base / "out").string() + "' 2>/dev/null";
    EXPECT_NE(std::system(cmd.c_str()), 0);
    EXPECT_FALSE(fs::exists(base / "out" / "catalog.json"));
    fs::remove_all(base);
}

struct Loc {
    std::string id, address, type;
    std::vector<std::string> labels;
};

// Keeps the order of the file, which decides the look-ups: the first match wins. A catalogue that
// does not parse gives an empty list.
std::vector<Loc> catalog() {
    std::vector<Loc> out;
    const nlohmann::json doc = readJson(packDir() / "catalog.json");
    if (doc.is_discarded()) return out;
    for (const auto& l : doc["locations"]) {
        out.push_back({l["id"], l["address"], l["type"], l["labels"].get<std::vector<std::string>>()});
    }
    return out;
}

TEST(Catalogue, LocationsExistAndNamesFindTheirOwnAsset) {
    const nlohmann::json doc = readJson(packDir() / "catalog.json");
    ASSERT_FALSE(doc.is_discarded());
    EXPECT_EQ(doc["format"], 1);
    const std::vector<Loc> locs = catalog();
    const std::set<std::string> labels = {"GameAssets", "Sprites", "SpriteAtlas", "Json", "Audios"};
    std::set<std::string> ids;
    for (const Loc& l : locs) {
        SCOPED_TRACE(l.id);
        EXPECT_TRUE(fs::is_regular_file(packDir() / l.id));
        // The second member is false when the id was already in the set, which is how a duplicate
        // shows.
        EXPECT_TRUE(ids.insert(l.id).second);
        ASSERT_FALSE(l.labels.empty());
        for (const std::string& lb : l.labels) EXPECT_TRUE(labels.count(lb)) << lb;
        for (const Loc& o : locs) {
            // The location skips itself by address in memory, not by name, so two entries with the
            // same name are still compared and fail. Other types are skipped because look-ups stay
            // within one type.
            if (&o == &l || o.type != l.type) continue;
            EXPECT_EQ(o.address.find(l.address), std::string::npos) << l.address << " inside " << o.address;
        }
        // Loaders take the first location of the type whose identifier contains the name.
        const auto first = std::find_if(locs.begin(), locs.end(), [&](const Loc& o) {
            return o.type == l.type && o.id.find(l.address) != std::string::npos;
        });
        ASSERT_NE(first, locs.end());
        // Fails when an earlier id of the same type holds this name anywhere in its path, folders
        // included.
        EXPECT_EQ(first->id, l.id);
    }
}

TEST(Catalogue, HoldsPagesAtlasesPalettesSoundsAndTables) {
    // One type is kept per address, the last one listed, so the addresses checked below must not
    // be shared between types. Asking for an absent address yields an empty string, which fails
    // the comparison instead of throwing.
    std::map<std::string, std::string> byAddress;  // address -> type
    for (const Loc& l : catalog()) byAddress[l.address] = l.type;
    // Ten pages for every tab of the normal page list (addresses "<category>_<NN>"), and the insects.
    const std::pair<const char*, int> pages[] = {
        {"Birds", 10},     {"Dinos", 10},       {"DomesticAnimals", 10}, {"Foods", 10},
        {"Fruits", 10},    {"Princess", 10},    {"Underwater", 10},      {"Vegetables", 10},
        {"Vehicales", 10}, {"WildAnimals", 10}, {"Insects", 6}};
    for (const auto& [c, count] : pages) {
        for (int n = 1; n <= count; ++n) {
            // Pads to two digits: 1 gives "Birds_01" and 10 gives "Birds_10".
            const std::string address = std::string(c) + (n < 10 ? "_0" : "_") + std::to_string(n);
            EXPECT_EQ(byAddress[address], "sprite") << address;
        }
        EXPECT_EQ(byAddress[std::string(c) + "_Thumbnails"], "spriteAtlas") << c;
    }
    // The second page set's tabs have atlases of their own.
    for (const char* c : {"Birds", "Animals", "Underwater", "Insects", "Vehicales", "Dino", "MoreAppQuibbet"})
        EXPECT_EQ(byAddress[std::string(c) + "_StarloThumbnails"], "spriteAtlas") << c;
    for (const char* s :
         {"MainAppBgMusic", "PlayButtonClick", "ButtonClick", "RightFeedback", "WrongFeedback", "ItemPick",
          "InGameBGMusic", "Error", "CameraClick", "PencilPick", "ExtraButtonClick1", "ExtraButtonClick2",
          "Brush", "Eraser", "BucketFill", "Spray"}) {
        EXPECT_EQ(byAddress[std::string("Sound_") + s], "audio") << s;
    }
    for (const char* a :
         {"ColorSwatch", "BrushHardDisc", "BrushGradient", "Glitter_Gold", "Pattern_PolkaDots"}) {
        EXPECT_EQ(byAddress[a], "sprite") << a;
    }
    for (const char* a : {"MainTable", "FontTable", "BasicToolbarPalette", "ColoringPages"})
        EXPECT_EQ(byAddress[a], "text") << a;
}

TEST(Catalogue, AtlasSpritesLieInsideTheirTexture) {
    for (const Loc& l : catalog()) {
        if (l.type != "spriteAtlas") continue;
        SCOPED_TRACE(l.id);
        const nlohmann::json atlas = readJson(packDir() / l.id);
        ASSERT_FALSE(atlas.is_discarded());
        Picture tex;
        ASSERT_TRUE(readPng(packDir() / atlas["texture"].get<std::string>(), tex));
        // Both "Birds_Thumbnails" and "Birds_StarloThumbnails" give "Birds", so the sprites of
        // either atlas must be named "Birds_1", "Birds_2" and so on, in order and without gaps.
        const std::string category = l.address.substr(0, l.address.find('_'));
        ASSERT_GE(atlas["sprites"].size(), 1u);
        int n = 0;
        for (const auto& s : atlas["sprites"]) {
            EXPECT_EQ(s["name"], category + "_" + std::to_string(++n));
            const int x = s["rect"][0], y = s["rect"][1], w = s["rect"][2], h = s["rect"][3];
            EXPECT_TRUE(x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= tex.width && y + h <= tex.height);
            // The rectangle is measured from the bottom; the cell's picture is not blank.
            int dark = 0;
            // Rows are stored from the top, so the rectangle is flipped: in a texture 1000 high, y
            // = 700 with h = 200 covers rows 100 to 299.
            for (int yy = tex.height - y - h; yy < tex.height - y; ++yy) {
                for (int xx = x; xx < x + w; ++xx) dark += tex.at(xx, yy)[0] < 100;
            }
            // Requires more dark pixels than four full rows of the cell hold: a cell 128 wide
            // needs more than 512.
            EXPECT_GT(dark, w * 4);
        }
        // Sprite 1 sits at the top-left of the picture, which is the highest rectangle.
        EXPECT_EQ(atlas["sprites"][0]["rect"][1].get<int>() + atlas["sprites"][0]["rect"][3].get<int>(),
                  tex.height);
    }
}

struct Wav {
    int channels = 0, rate = 0, bits = 0, format = 0;
    std::vector<std::int16_t> samples;
};

// Accepts just one layout: a 44-byte header with the data chunk's name at byte 36 and nothing
// after the samples. A WAV file with further chunks is refused. compare() returns 0 for equal
// text, so a nonzero result means a mismatch.
bool readWav(const fs::path& p, Wav& w) {
    const std::string b = readText(p);
    if (b.size() < 44 || b.compare(0, 4, "RIFF") || b.compare(8, 8, "WAVEfmt ") || b.compare(36, 4, "data"))
        return false;
    // WAV numbers are little-endian and are put together byte by byte, whatever the byte order of
    // the machine. The bytes 0x44 0xAC give 0xAC44, which is 44100. Without the unsigned casts a
    // byte above 127 would turn negative.
    auto u16 = [&](std::size_t o) {
        return static_cast<int>(static_cast<unsigned char>(b[o]) | static_cast<unsigned char>(b[o + 1]) << 8);
    };
    auto u32 = [&](std::size_t o) {
        return static_cast<std::size_t>(u16(o)) | static_cast<std::size_t>(u16(o + 2)) << 16;
    };
    w.format = u16(20);
    w.channels = u16(22);
    w.rate = static_cast<int>(u32(24));
    w.bits = u16(34);
    const std::size_t n = u32(40);
    // The stated data size must account for the whole rest of the file, which also keeps the loop
    // below within the buffer.
    if (44 + n != b.size()) return false;
    w.samples.resize(n / 2);
    for (std::size_t i = 0; i < w.samples.size(); ++i)
        w.samples[i] = static_cast<std::int16_t>(u16(44 + 2 * i));
    return true;
}

TEST(Sounds, AreShortAudiblePcmClips) {
    for (const Loc& l : catalog()) {
        if (l.type != "audio") continue;
        SCOPED_TRACE(l.id);
        Wav w;
        ASSERT_TRUE(readWav(packDir() / l.id, w));
        // Format 1 is uncompressed PCM.
        EXPECT_EQ(w.format, 1);
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(w.rate, 44100);
        EXPECT_EQ(w.bits, 16);
        // The name decides which limits apply: "Sound_MainAppBgMusic" is checked as a loop,
        // "Sound_Brush" as a one-shot. At 44100 samples a second, the lower limits are 220500 and
        // 2205 samples.
        const bool music = l.address.find("Music") != std::string::npos;
        const double seconds = static_cast<double>(w.samples.size()) / 44100;
        EXPECT_GT(seconds, music ? 5.0 : 0.05);
        EXPECT_LT(seconds, music ? 30.0 : 1.0);
        int peak = 0;
        // Measured as int, so a sample of -32768 counts as 32768 and breaks the upper limit.
        // Staying below 32767 means that no sample touches full scale, where clipping would show.
        for (std::int16_t s : w.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 8000);
        EXPECT_LT(peak, 32767);
        if (music) {  // a loop: the last sample leads smoothly into the first
            EXPECT_LT(std::abs(w.samples.back() - w.samples.front()), 1500);
        } else {  // a one-shot fades out
            EXPECT_LT(std::abs(static_cast<int>(w.samples.back())), 300);
        }
    }
}

// A texture tiles when the step across its edge is no larger than the steps inside it.
TEST(Textures, GlitterAndPatternsTileSeamlessly) {
    int checked = 0;
    for (const Loc& l : catalog()) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        if (l.address.rfind("Glitter_", 0) != 0 && l.address.rfind("Pattern_", 0) != 0) continue;
        SCOPED_TRACE(l.id);
        Picture p;
        ASSERT_TRUE(readPng(packDir() / l.id, p));
        ASSERT_EQ(p.width, p.height);
        // Adds up the red, green and blue differences along two whole columns, leaving out alpha.
        // Columns 256 high that differ by 2 in each channel give 2 * 3 * 256 = 1536.
        auto colDiff = [&](int a, int b) {
            double d = 0;
            for (int y = 0; y < p.height; ++y) {
                for (int k = 0; k < 3; ++k) d += std::abs(p.at(a, y)[k] - p.at(b, y)[k]);
            }
            return d;
        };
        auto rowDiff = [&](int a, int b) {
            double d = 0;
            for (int x = 0; x < p.width; ++x) {
                for (int k = 0; k < 3; ++k) d += std::abs(p.at(x, a)[k] - p.at(x, b)[k]);
            }
            return d;
        };
        double inCols = 0, inRows = 0;
        // The largest step between neighbouring columns or rows sets the limit, so a pattern with
        // hard edges inside may have an equally hard one at its border.
        for (int i = 0; i + 1 < p.width; ++i) inCols = std::max(inCols, colDiff(i, i + 1));
        for (int i = 0; i + 1 < p.height; ++i) inRows = std::max(inRows, rowDiff(i, i + 1));
        // In a tiled surface the last column lies next to the first, so this pair is the seam.
        EXPECT_LE(colDiff(p.width - 1, 0), inCols);
        EXPECT_LE(rowDiff(p.height - 1, 0), inRows);
        ++checked;
    }
    // Without a minimum, a catalogue with no such textures would pass unchecked.
    EXPECT_GE(checked, 10);
}

TEST(Textures, BrushStampIsAHundredPixelHardDisc) {
    Picture p;
    ASSERT_TRUE(readPng(packDir() / "Sprites/Brushes/BrushHardDisc.png", p));
    ASSERT_EQ(p.width, 100);
    ASSERT_EQ(p.height, 100);
    EXPECT_EQ(p.at(50, 50)[3], 255);
    // This point is 48 pixels left of the centre and inside a disc of radius 50; the corner, about
    // 71 pixels away, is outside and must be transparent.
    EXPECT_EQ(p.at(2, 50)[3], 255);
    EXPECT_EQ(p.at(0, 0)[3], 0);
    EXPECT_EQ(p.at(50, 50)[0], 255);
}

TEST(Localisation, MainTableHasEveryKeyInEveryLanguage) {
    const nlohmann::json t = readJson(packDir() / "localization/MainTable.json");
    ASSERT_FALSE(t.is_discarded());
    const auto langs = t["languages"].get<std::vector<std::string>>();
    EXPECT_GE(langs.size(), 3u);
    EXPECT_NE(std::find(langs.begin(), langs.end(), "en"), langs.end());
    // Arabic and Hebrew are written from right to left; the table must hold at least one of them.
    EXPECT_TRUE(std::find(langs.begin(), langs.end(), "ar") != langs.end() ||
                std::find(langs.begin(), langs.end(), "he") != langs.end());
    const std::map<std::string, std::string> english = {
        {"version", "Version:"},
        {"error", "Error"},
        {"no-internet-connection", "No internet connection. Please try again."},
        {"internal-error-occured", "Oops! An internal error has occurred. Please try again."},
        {"ok", "OK"},
        {"Permission_denied", "Permission denied!"},
        {"Open_Setting_saving_media", "Open Setting for saving media to device"},
        {"Cancel", "Cancel"},
    };
    for (const auto& [key, en] : english) {
        // Stops the test here, because reading a missing key from a const JSON object is
        // undefined.
        ASSERT_TRUE(t["entries"].contains(key)) << key;
        EXPECT_EQ(t["entries"][key]["en"], en);
    }
    // The loop above fixes the English wording of known keys; this one covers the table's whole
    // key list. A language that is absent reads as an empty string, so missing and blank texts
    // both fail.
    for (const auto& [key, texts] : t["entries"].items()) {
        for (const std::string& l : langs) EXPECT_FALSE(texts.value(l, "").empty()) << key << " " << l;
    }
    const nlohmann::json fonts = readJson(packDir() / "localization/FontTable.json");
    ASSERT_FALSE(fonts.is_discarded());
    // A language also needs a font file, given as a path relative to the pack.
    for (const std::string& l : langs) {
        EXPECT_TRUE(fs::is_regular_file(packDir() / fonts["entries"]["font"][l].get<std::string>())) << l;
    }
}

}  // namespace
}  // namespace content_test
