// content_gen: writes the content pack.
//   content_gen --source <repository root> --out <pack folder>
// Output is byte-identical from run to run: every picture and sound is computed from the sources with
// fixed seeds and fixed encoder settings, and the catalogue lists locations in a fixed order.
#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "AdsContent.hpp"
#include "Catalog.hpp"
#include "ColoringScreensContent.hpp"
#include "DialogsContent.hpp"
#include "GameTemplatesContent.hpp"
#include "Image.hpp"
#include "ListsContent.hpp"
#include "MiniGameContent.hpp"
#include "ModelsContent.hpp"
#include "NavigationContent.hpp"
#include "OverlayContent.hpp"
#include "PageSetsContent.hpp"
#include "Palette.hpp"
#include "PromoContent.hpp"
#include "RingsPageContent.hpp"
#include "Sounds.hpp"
#include "SvgRenderer.hpp"

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace content_gen {
namespace {

// Loads the page index and its SVG art, then turns them into pictures, atlases, sounds and JSON
// files in a staging folder. Generator::run sets the order: loadPages fills the page and tab
// lists, queueJobs wraps the rendering in closures over those lists, and runJobs spreads them over
// worker threads. Once the workers are joined, the remaining writers run on the calling thread and
// add their catalogue entries to authored_. Problems gather in errors_, and catalog.json is
// written only when that list is empty and the catalogue checks pass. main then puts the staging
// folder in the place of the old pack.
constexpr int kPageSize = 2048;
constexpr int kThumbSize = 256;
// With 256-pixel cells, three columns make every atlas picture 768 pixels wide; only the height
// grows with the number of pages.
constexpr int kAtlasColumns = 3;
constexpr double kArtUnits = 1024.0;  // every page's SVG uses a 1024 x 1024 view box
constexpr int kSwatchSize = 128;
constexpr int kBrushDiameter = 100;
constexpr int kGradientBrushSize = 128;

// A mark at a point given in the drawing's own 1024-unit coordinates. renderPage converts the
// point to pixels, but the pattern itself has a fixed pixel size and doesn't grow with the
// picture.
struct Trap {
    // Any text other than "pixel" and "pair" is stamped as the diagonal pattern.
    std::string kind;  // "pixel", "pair" or "diagonal"
    double x = 0, y = 0;
};

// One entry of the index. The number is the page's position within its category, counted from 1,
// and isn't stored in the index itself.
struct Page {
    std::string category;
    int number = 0;
    std::string svgFile;
    std::string title;
    std::vector<Trap> traps;
    std::string decor;  // optional: the art shrunk into a framed picture with this decoration
    // For a page with a decoration, loadPages replaces this with the composed picture, so the
    // full-size page and the thumbnails both show the decorated version.
    std::string svg;    // the source text
};

// The drawing inside an SVG file's root element.
std::string svgBody(const std::string& svg) {
    // The body lies between the first '>' after "<svg" and the last "</svg>"; searching from the
    // back keeps the closing tag of a nested svg element from ending it early. For "<svg
    // a><g/></svg>" start is 6 and end is 11, so the four characters "<g/>" from position 7 are
    // returned. Without a closing tag the result is empty. Attributes of the root element are
    // dropped, so the wrapper has to supply the view box.
    const size_t open = svg.find("<svg");
    const size_t start = open == std::string::npos ? std::string::npos : svg.find('>', open);
    const size_t end = svg.rfind("</svg>");
    if (start == std::string::npos || end == std::string::npos || end < start) return {};
    return svg.substr(start + 1, end - start - 1);
}

// The shrunk drawing is 1024 * 0.75 = 768 units wide, which leaves (1024 - 768) / 2 = 128 on each
// side. decoratedSvg repeats 0.75, 128 and 768 as literal text, so change them together, or the
// traps that loadPages moves with these constants no longer land on the art.
constexpr double kDecorScale = 0.75, kDecorOffset = 128;

// A page made of a drawing shrunk into a framed square in the middle and a decoration around it
// ("frame" lies behind the picture, the others in the margin). Nothing of the drawing reaches past
// its square, so the decoration never cuts a shape.
std::string decoratedSvg(const std::string& art, const std::string& decorName, const std::string& decor) {
    const std::string d = svgBody(decor);
    std::string out =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1024 1024\" width=\"1024\" "
        "height=\"1024\">\n";
    // The clip rectangle is read in the coordinates of the group that uses it, after its
    // transform. Its 0 to 1024 therefore becomes 128 to 896 on the page, the same square as the
    // border.
    out +=
        "<defs><clipPath id=\"art\"><rect x=\"0\" y=\"0\" width=\"1024\" "
        "height=\"1024\"/></clipPath></defs>\n";
    // SVG paints in document order, so what is added first ends up underneath.
    if (decorName == "frame") out += d;
    out +=
        "<g transform=\"translate(128 128) scale(0.75)\" clip-path=\"url(#art)\">" + svgBody(art) + "</g>\n";
    // The border comes after the art, so its black line runs over the clipped edge and closes
    // shapes that the clip cuts there. The stroke is centred on the square's edge, with 4.5 units
    // on each side.
    out +=
        "<rect x=\"128\" y=\"128\" width=\"768\" height=\"768\" fill=\"none\" stroke=\"#000\" "
        "stroke-width=\"9\"/>\n";
    if (decorName != "frame") out += d;
    out += "</svg>\n";
    return out;
}

// A page rendered at the shared size oddWidth_ x oddHeight_ instead of kPageSize. It has no
// category, traps, decoration or thumbnail.
struct OddPage {
    int number = 0;
    std::string svgFile;
    std::string svg;
};

// ok tells whether the file could be opened, so an empty file gives empty text with ok true.
// Binary mode keeps the bytes as they are, which lets copyTables write a table back unchanged.
std::string readFile(const fs::path& p, bool& ok) {
    std::ifstream in(p, std::ios::binary);
    ok = static_cast<bool>(in);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces an existing file but can't create its folder; the caller must have made that first.
// Binary mode keeps "\n" line ends on every platform.
bool writeText(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// ordered_json writes keys in the order they were inserted, so reordering assignments in the code
// changes the output bytes.
bool writeJson(const fs::path& p, const ordered_json& j) { return writeText(p, j.dump(2) + "\n"); }

// "<category>_<N>": how lists and atlases name a page.
std::string pageName(const std::string& category, int number) {
    return category + "_" + std::to_string(number);
}

// The page picture's catalogue address, "<category>_<NN>": two digits, so no address is part of another.
std::string pageAddress(const std::string& category, int number) {
    // Number 3 gives "_03" and 12 gives "_12". The padding keeps addresses distinct as substrings
    // up to 99 pages in a category; from 100 on, "_10" would be part of "_100".
    char n[8];
    std::snprintf(n, sizeof n, "%02d", number);
    return category + "_" + n;
}

// The page's line art (black lines on transparency, drawn over the colours), "<category>Lines_<NN>": no
// page address is part of it.
std::string linesAddress(const std::string& category, int number) {
    char n[8];
    std::snprintf(n, sizeof n, "%02d", number);
    return category + "Lines_" + n;
}

// Black with the page's darkness as coverage: white paper becomes clear, lines stay opaque.
Image lineArt(const Image& page) {
    // Laid over white paper, the result gives the page's grey values back: a grey of 100 becomes
    // black with alpha 155, and over white that shows 255 - 155 = 100. Over a colour, the same
    // pixel darkens it in proportion, so anti-aliased edges stay smooth.
    Image out(page.width, page.height);
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            // Pixels are four bytes each in rows without padding. The cast makes the whole index
            // calculation run in size_t rather than int.
            const std::uint8_t* p = &page.rgba[(static_cast<std::size_t>(y) * page.width + x) * 4];
            // The weights add up to 1000, so pure white gives exactly 255 and becomes fully clear,
            // and black gives 0 and becomes fully opaque. Integer arithmetic gives the same result
            // on every machine.
            const int lum = (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000;
            out.set(x, y, 0, 0, 0, static_cast<std::uint8_t>(255 - lum));
        }
    return out;
}

// Small hand-placed pixel patterns inside solid black areas (pupils): a one-pixel hole, a two-pixel hole
// and two holes that touch only at a corner. They exercise the region search's edge rules.
void stampTrap(Image& img, const Trap& t, double scale, double ox, double oy) {
    // ox and oy are the margins around the fitted drawing in pixels. On a 2048 x 2048 page scale
    // is 2 and both margins are 0, so a trap at (300, 400) is centred on pixel (600, 800).
    const int cx = static_cast<int>(ox + t.x * scale), cy = static_cast<int>(oy + t.y * scale);
    // First blackens an 11 x 11 block, so the holes have solid black around them even where
    // rendering left lighter pixels. The part of the block outside the picture is skipped.
    for (int y = cy - 5; y <= cy + 5; ++y) {
        for (int x = cx - 5; x <= cx + 5; ++x) {
            if (x >= 0 && y >= 0 && x < img.width && y < img.height) img.set(x, y, 0, 0, 0);
        }
    }
    auto white = [&](int x, int y) { img.set(x, y, 255, 255, 255); };
    if (t.kind == "pixel") {
        white(cx, cy);
    } else if (t.kind == "pair") {
        white(cx, cy);
        white(cx + 1, cy);
    } else {  // diagonal
        // Two 2 x 2 squares whose only contact is the corner between (cx-1, cy-1) and (cx, cy). A
        // search that steps to four neighbours keeps them apart; one that also steps diagonally
        // joins them.
        white(cx - 2, cy - 2), white(cx - 1, cy - 2), white(cx - 2, cy - 1), white(cx - 1, cy - 1);
        white(cx, cy), white(cx + 1, cy), white(cx, cy + 1), white(cx + 1, cy + 1);
    }
}

// Holds everything for one run. The lists read by loadPages must not change afterwards, because
// queued jobs keep references to their elements. Loading appends to those lists, so use a new
// object for each run.
class Generator {
  public:
    Generator(fs::path source, fs::path out) : source_(std::move(source)), out_(std::move(out)) {}

    int run() {
        // Comes before the output folder is cleared, so a bad index or a missing drawing ends the
        // run without touching it.
        if (!loadPages()) return 1;
        // Clears what an earlier failed run left in the staging folder; otherwise its files would
        // travel into the new pack.
        fs::remove_all(out_);
        for (const char* d : {"Sprites/Pages", "Sprites/Palette", "Sprites/Brushes", "SpriteAtlas", "Audio",
                              "Json", "localization", "fonts", "resources", "streaming"}) {
            fs::create_directories(out_ / d);
        }
        queueJobs();
        // Returns only after all workers have ended. From here on one thread is at work, which is
        // why the writers below can be handed errors_ directly, without the lock that fail()
        // takes.
        runJobs();
        copyTables();
        copyFonts();
        writeDataFiles();
        // The atlas list has one entry for each normal-list tab, in the same order. This writer
        // returns its errors instead of appending them to errors_.
        for (const std::string& e :
             writeListPanels(out_, normalList_, normalListAtlases(), secondSetNames(), characterSetNames()))
            fail(e);
        // The first step that fills authored_. buildCatalog starts with that list as it stands, so
        // the order of the calls from here on is the order of their entries in the catalogue.
        copyAuthored();
        for (Location& l : writeOverlayContent(out_, errors_)) authored_.push_back(std::move(l));
        for (const Location& l : writeDialogsContent(source_, out_, errors_)) authored_.push_back(l);
        for (const Location& l : writeAdsContent(source_, out_, errors_)) authored_.push_back(l);
        for (Location& l : writeNavigationContent(out_, artDir(), errors_)) authored_.push_back(std::move(l));
        for (Location& l : writeModelsContent(out_, artDir(), errors_)) authored_.push_back(std::move(l));
        writePromoContent(out_, artDir(), errors_);
        // Is handed the list gathered so far, so moving this call changes which entries it finds
        // there.
        if (std::string e; !addRingsPage(out_, authored_, e)) fail(e);
        writePageScreens();
        for (Location& l : writeColoringScreensContent(out_, errors_)) authored_.push_back(std::move(l));
        // Errors are collected rather than ending the run at the first one, so a single run
        // reports the problems of all steps up to here. No catalogue is written in that case.
        if (!errors_.empty()) {
            for (const std::string& e : errors_) std::cerr << "content_gen: " << e << "\n";
            return 1;
        }
        const std::vector<Location> catalog = buildCatalog();
        const std::vector<std::string> problems = checkCatalog(catalog);
        for (const std::string& p : problems) std::cerr << "content_gen: catalogue: " << p << "\n";
        if (!problems.empty()) return 1;
        // An id is a file path relative to the pack folder. This catches an entry whose path
        // differs from the one its writer used, for instance after a rename in only one of the two
        // places.
        for (const Location& loc : catalog) {
            if (!fs::exists(out_ / loc.id)) {
                std::cerr << "content_gen: catalogue names a missing file " << loc.id << "\n";
                return 1;
            }
        }
        // Written last, after all checks, so a staging folder with this file has passed them.
        if (!writeCatalog(out_ / "catalog.json", catalog)) {
            std::cerr << "content_gen: cannot write " << (out_ / "catalog.json") << "\n";
            return 1;
        }
        return 0;
    }

  private:
    fs::path artDir() const { return source_ / "tools/content_gen/art"; }
    // Catalogue entries from the steps that follow the jobs. Only the calling thread touches it,
    // so it needs no lock.
    std::vector<Location> authored_;

    // May be called from jobs on several threads at once. Messages from jobs arrive in the order
    // the threads reach this point, so that order can differ between runs.
    void fail(const std::string& e) {
        std::lock_guard lock(mutex_);
        errors_.push_back(e);
    }

    // Reports straight to the error stream and returns false, as nothing later can work without
    // the index. The index is read and checked as a whole before any art is opened.
    bool loadPages() {
        bool ok = false;
        const fs::path indexPath = artDir() / "pages.json";
        const std::string text = readFile(indexPath, ok);
        if (!ok) {
            std::cerr << "content_gen: cannot read " << indexPath << "\n";
            return false;
        }
        // With exceptions turned off, bad syntax gives a discarded value instead of a throw, which
        // is tested next.
        ordered_json index = ordered_json::parse(text, nullptr, false);
        if (index.is_discarded()) {
            std::cerr << "content_gen: " << indexPath << " is not valid JSON\n";
            return false;
        }
        // at() throws on a missing key and get() on a wrong type, and both end in the handler
        // below. Optional keys are read with value() and a default.
        try {
            for (const auto& cat : index.at("categories")) {
                categories_.push_back(cat.at("name").get<std::string>());
                // Restarts for each category. The third page of a category "Cat" becomes "Cat_3"
                // in lists and "Cat_03" as an address. Inserting a page in the middle shifts the
                // numbers after it, so tab lists in the index that refer to later pages must be
                // changed too.
                int n = 0;
                for (const auto& p : cat.at("pages")) {
                    Page page;
                    page.category = categories_.back();
                    page.number = ++n;
                    page.svgFile = p.at("svg").get<std::string>();
                    page.title = p.value("title", "");
                    page.decor = p.value("decor", "");
                    for (const auto& t : p.value("traps", ordered_json::array())) {
                        page.traps.push_back({t.at("kind").get<std::string>(), t.at("at")[0].get<double>(),
                                              t.at("at")[1].get<double>()});
                    }
                    pages_.push_back(std::move(page));
                }
            }
            for (const auto& c : index.at("normalList")) normalList_.push_back(c.get<std::string>());
            // Optional, unlike the normal list and the second set, which are read with at() and
            // must be present.
            for (const auto& tab : index.value("characterSet", ordered_json::array())) {
                SetTab t;
                t.name = tab.at("name").get<std::string>();
                for (const auto& ref : tab.at("pages")) t.pages.push_back(ref.get<std::string>());
                characterSet_.push_back(std::move(t));
            }
            for (const auto& tab : index.at("secondSet")) {
                SetTab t;
                t.name = tab.at("name").get<std::string>();
                for (const auto& ref : tab.at("pages")) t.pages.push_back(ref.get<std::string>());
                secondSet_.push_back(std::move(t));
            }
            // One width and height, in that order, for all odd-size pages.
            oddWidth_ = index.at("oddSize")[0].get<int>();
            oddHeight_ = index.at("oddSize")[1].get<int>();
            int n = 0;
            // Numbers come from the list position, starting at 1. The empty last value is the SVG
            // text, which is read further down.
            for (const auto& p : index.at("oddSizePages"))
                oddPages_.push_back({++n, p.get<std::string>(), ""});
        } catch (const std::exception& e) {
            std::cerr << "content_gen: " << indexPath << ": " << e.what() << "\n";
            return false;
        }
        // Must pass before any job is queued: the atlas jobs use findPage's result without testing
        // it for null, and this check is what proves that every tab entry has a page.
        if (!checkSets(indexPath)) return false;
        for (Page& p : pages_) {
            p.svg = readFile(artDir() / p.svgFile, ok);
            if (!ok) {
                std::cerr << "content_gen: cannot read art " << (artDir() / p.svgFile) << "\n";
                return false;
            }
            if (!p.decor.empty()) {
                const fs::path decorFile = artDir() / "decor" / (p.decor + ".svg");
                const std::string decor = readFile(decorFile, ok);
                if (!ok) {
                    std::cerr << "content_gen: cannot read decoration " << decorFile << "\n";
                    return false;
                }
                // The wrapped drawing takes the place of the plain one, so the code that renders
                // pages needs no special case for decorations.
                p.svg = decoratedSvg(p.svg, p.decor, decor);
                // Applies the same shrink and shift to the traps, so each stays on the same spot
                // of the drawing: an x of 400 becomes 128 + 400 * 0.75 = 428.
                for (Trap& t : p.traps) {
                    t.x = kDecorOffset + t.x * kDecorScale;
                    t.y = kDecorOffset + t.y * kDecorScale;
                }
            }
        }
        for (OddPage& p : oddPages_) {
            p.svg = readFile(artDir() / p.svgFile, ok);
            if (!ok) {
                std::cerr << "content_gen: cannot read art " << (artDir() / p.svgFile) << "\n";
                return false;
            }
        }
        return true;
    }

    // rel is relative to the pack folder. A failed write is recorded and the caller carries on.
    void writeImage(const std::string& rel, const Image& img) {
        if (!writePng(out_ / rel, img)) fail("cannot write " + rel);
    }

    // Runs on a worker thread. If rendering fails, the error is recorded under the name given in
    // what, and neither picture is written.
    void renderPage(const std::string& rel, const std::string& svg, const std::string& what, int w, int h,
                    const std::vector<Trap>& traps, const std::string& linesRel = {}) {
        std::string err;
        std::optional<Image> img = renderSvgOnWhite(svg, w, h, err);
        if (!img) {
            fail(what + ": " + err);
            return;
        }
        // Repeats the fit that drawSvg makes: the shorter side decides the scale and the rest is
        // split evenly. At 2048 x 1024 the scale is 1 and the margins are (2048 - 1024) / 2 = 512
        // across and 0 down.
        const double scale = std::min(w, h) / kArtUnits;
        // The traps go onto the finished pixels, since anti-aliasing would turn a one-pixel hole
        // drawn in the SVG grey. They also go in before the line art is taken, so both pictures
        // agree pixel for pixel.
        for (const Trap& t : traps)
            stampTrap(*img, t, scale, (w - kArtUnits * scale) / 2, (h - kArtUnits * scale) / 2);
        writeImage(rel, *img);
        if (!linesRel.empty()) writeImage(linesRel, lineArt(*img));
    }

    // The atlas of each normal-list tab; none for a tab without pages.
    std::vector<std::string> normalListAtlases() const {
        // A tab whose name matches no category gets an empty string instead of being left out, so
        // entry i still belongs to normalList_[i].
        std::vector<std::string> out;
        for (const std::string& c : normalList_)
            out.push_back(std::find(categories_.begin(), categories_.end(), c) != categories_.end()
                              ? c + "_Thumbnails"
                              : "");
        return out;
    }
    std::vector<std::string> characterSetNames() const {
        std::vector<std::string> out;
        for (const SetTab& t : characterSet_) out.push_back(t.name);
        return out;
    }
    std::vector<std::string> secondSetNames() const {
        std::vector<std::string> out;
        for (const SetTab& t : secondSet_) out.push_back(t.name);
        return out;
    }

    // Returns null for an unknown name. The pointer leads into pages_ and holds as long as that
    // vector isn't changed. Names use the unpadded form, so "Cat_03" finds nothing.
    const Page* findPage(const std::string& name) const {
        for (const Page& p : pages_)
            if (pageName(p.category, p.number) == name) return &p;
        return nullptr;
    }

    // Every list names pages that exist, and no page twice in one set.
    bool checkSets(const fs::path& indexPath) const {
        // Goes on after a fault, so all problems in the lists are printed in one run.
        bool ok = true;
        auto bad = [&](const std::string& what) {
            std::cerr << "content_gen: " << indexPath << ": " << what << "\n";
            ok = false;
        };
        // The key joins drawing and decoration: the same drawing may appear once plain and once
        // with each decoration, but not twice in the same form.
        std::set<std::string> seenSvg;
        for (const Page& p : pages_)
            if (!seenSvg.insert(p.svgFile + "+" + p.decor).second)
                bad("page " + p.svgFile + (p.decor.empty() ? "" : " with " + p.decor) + " is listed twice");
        // A name listed twice is reported twice, once for each place. A name without a matching
        // category is allowed here; normalListAtlases gives it no atlas.
        for (const std::string& c : normalList_)
            if (std::count(normalList_.begin(), normalList_.end(), c) > 1)
                bad("normal list names " + c + " twice");
        // Character tabs may be empty and may repeat pages; only the existence of each page is
        // checked.
        for (const SetTab& t : characterSet_)
            for (const std::string& ref : t.pages)
                if (!findPage(ref)) bad("character tab " + t.name + " names no page " + ref);
        // Shared by all tabs of the second set, so a page shown in two different tabs is refused
        // as well as one repeated within a tab.
        std::set<std::string> inSet;
        for (const SetTab& t : secondSet_) {
            if (t.pages.empty()) bad("second set tab " + t.name + " has no pages");
            for (const std::string& ref : t.pages) {
                if (!findPage(ref)) bad("second set tab " + t.name + " names no page " + ref);
                if (!inSet.insert(ref).second) bad("second set shows " + ref + " twice");
            }
        }
        return ok;
    }

    // pages_ holds a category's pages in number order, so the sprite names counted by
    // renderAtlasOf match the pages' own names here.
    void renderAtlas(const std::string& category) {
        std::vector<const Page*> pages;
        for (const Page& p : pages_) {
            if (p.category == category) pages.push_back(&p);
        }
        renderAtlasOf(category, category + "_Thumbnails", pages);
    }

    // An atlas named <address>, its sprites "<category>_<N>" for the pages in order (N from 1).
    void renderAtlasOf(const std::string& category, const std::string& address,
                       const std::vector<const Page*>& pages) {
        // Rounds up to whole rows: 7 pages give (7 + 2) / 3 = 3 rows and a 768 x 768 picture. The
        // two cells left over stay transparent, as a new cairo image surface starts out clear and
        // white is painted only in used cells.
        const int rows = (static_cast<int>(pages.size()) + kAtlasColumns - 1) / kAtlasColumns;
        const int aw = kAtlasColumns * kThumbSize, ah = rows * kThumbSize;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, aw, ah);
        cairo_t* cr = cairo_create(surface);
        ordered_json sprites = ordered_json::array();
        for (std::size_t i = 0; i < pages.size(); ++i) {
            // Cells fill from left to right, then downwards, while the JSON rectangle counts from
            // the bottom. In a 768-high atlas, i = 4 gives column 1 and row 1, so x = 256, y = 256
            // and a rectangle bottom of 768 - 256 - 256 = 256; the top row's is 512.
            const int col = static_cast<int>(i) % kAtlasColumns, row = static_cast<int>(i) / kAtlasColumns;
            const int x = col * kThumbSize, y = row * kThumbSize;  // from the top
            // Clips in cairo can only shrink by intersection, so each cell's clip has to be undone
            // by the restore, or the next cell would have nothing left to draw on.
            cairo_save(cr);
            cairo_rectangle(cr, x, y, kThumbSize, kThumbSize);
            cairo_clip(cr);  // art may reach past its view box; keep it out of the neighbouring cells
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_paint(cr);
            // Draws the SVG anew at thumbnail size rather than shrinking the full page, so traps
            // don't appear in thumbnails.
            const std::string err = drawSvg(cr, pages[i]->svg, x, y, kThumbSize, kThumbSize);
            cairo_restore(cr);
            // An error doesn't stop the loop: the cell keeps its place, and the recorded error
            // ends the run later.
            if (!err.empty()) fail(pages[i]->svgFile + ": " + err);
            // Sprite rectangles are measured from the bottom-left corner of the atlas picture.
            sprites.push_back({{"name", pageName(category, static_cast<int>(i) + 1)},
                               {"rect", {x, ah - y - kThumbSize, kThumbSize, kThumbSize}},
                               {"pivot", {0.5, 0.5}},
                               {"pixelsPerUnit", 100}});
        }
        cairo_destroy(cr);
        writeImage("SpriteAtlas/" + address + ".png", imageFromSurface(surface));
        cairo_surface_destroy(surface);
        ordered_json atlas;
        atlas["texture"] = "SpriteAtlas/" + address + ".png";
        atlas["sprites"] = std::move(sprites);
        if (!writeJson(out_ / ("SpriteAtlas/" + address + ".json"), atlas))
            fail("cannot write atlas " + address);
    }

    // Runs before any worker starts, so folders are made on one thread and a job finds its folder
    // in place. Jobs only read the loaded lists and report through fail(), so they can run in any
    // order.
    void queueJobs() {
        for (const Page& p : pages_) {
            fs::create_directories(out_ / "Sprites/Pages" / p.category);
            // Empty unless the second set shows this page, and an empty path tells renderPage to
            // skip the line art.
            const std::string lines = inSecondSet(p) ? linesId(p) : std::string();
            if (!lines.empty()) fs::create_directories(out_ / "Sprites/PageLines" / p.category);
            // p is captured by reference because it is an element of pages_, which stays as it is;
            // lines is local to this pass of the loop and has to be copied.
            jobs_.push_back([this, &p, lines] {
                renderPage(pageId(p), p.svg, p.svgFile, kPageSize, kPageSize, p.traps, lines);
            });
        }
        fs::create_directories(out_ / "Sprites/Pages/OddSize");
        for (const OddPage& p : oddPages_) {
            jobs_.push_back(
                [this, &p] { renderPage(oddPageId(p), p.svg, p.svgFile, oddWidth_, oddHeight_, {}); });
        }
        // The suffixes used here and in the two loops below keep a tab from overwriting the atlas
        // of a category or tab of the same name in another list.
        for (const std::string& c : categories_) jobs_.push_back([this, &c] { renderAtlas(c); });
        for (const SetTab& t : characterSet_) {
            jobs_.push_back([this, &t] {
                std::vector<const Page*> pages;
                for (const std::string& ref : t.pages) pages.push_back(findPage(ref));
                renderAtlasOf(t.name, t.name + "_CharacterThumbnails", pages);
            });
        }
        for (const SetTab& t : secondSet_) {
            // Sprites are numbered by their place in the tab, not by the page's own number: a tab
            // "T" listing "Cat_5" and "Cat_2" gets the sprites "T_1" and "T_2".
            jobs_.push_back([this, &t] {
                std::vector<const Page*> pages;
                for (const std::string& ref : t.pages) pages.push_back(findPage(ref));
                renderAtlasOf(t.name, t.name + "_StarloThumbnails", pages);
            });
        }
        jobs_.push_back([this] {
            writeImage("Sprites/Palette/ColorSwatch.png", colorSwatch(kSwatchSize));
            writeImage("Sprites/Palette/SwatchRing.png", swatchRing(kSwatchSize));
            writeImage("Sprites/Brushes/BrushHardDisc.png", hardDiscBrush(kBrushDiameter));
            writeImage("Sprites/Brushes/BrushGradient.png", gradientBrush(kGradientBrushSize));
        });
        // i is captured by value, since the loop variable changes and is gone before the job runs.
        for (int i = 0; i < glitterCount(); ++i) {
            jobs_.push_back([this, i] { writeImage(glitterId(i), glitterTexture(i)); });
        }
        for (int i = 0; i < patternCount(); ++i) {
            jobs_.push_back([this, i] { writeImage(patternId(i), patternTexture(i)); });
        }
        for (const std::string& name : commonSoundNames()) {
            // Refers into the list that commonSoundNames() returns by reference, so that list has
            // to outlive the jobs.
            jobs_.push_back([this, &name] {
                if (!writeWav(out_ / soundId(name), synthesiseCommonSound(name)))
                    fail("cannot write " + soundId(name));
            });
        }
    }

    void runJobs() {
        // Hands out job indices. The increment is atomic, so no two workers get the same job, and
        // a worker that finishes early takes the next one.
        std::atomic<std::size_t> next{0};
        // Between 1 and 16 threads. hardware_concurrency() may return 0 when the number is
        // unknown, and max then makes it one worker.
        const unsigned n = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
        std::vector<std::thread> workers;
        for (unsigned t = 0; t < n; ++t) {
            workers.emplace_back([&] {
                // jobs_ must not be changed while this runs. An exception that escapes a job would
                // end the whole process, as it would leave a thread's function, so jobs report
                // expected failures through fail().
                for (std::size_t i = next++; i < jobs_.size(); i = next++) jobs_[i]();
            });
        }
        // The workers use next by reference, so they have to end before this function returns.
        for (std::thread& w : workers) w.join();
    }

    // Tables are hand-written under content/localization; they are checked and copied unchanged.
    void copyTables() {
        for (const char* name : {"MainTable.json", "FontTable.json"}) {
            const fs::path src = source_ / "content/localization" / name;
            bool ok = false;
            // The text is parsed below only for checking; these original bytes are what gets
            // written, so formatting and key order stay as they were typed.
            const std::string text = readFile(src, ok);
            if (!ok) {
                fail("cannot read " + src.string());
                continue;
            }
            ordered_json table = ordered_json::parse(text, nullptr, false);
            // The order of the tests matters: contains() is false for anything that isn't an
            // object, so the lookups by key run only on a table that has both keys.
            if (table.is_discarded() || !table.contains("languages") || !table.contains("entries") ||
                !table["languages"].is_array() || !table["entries"].is_object()) {
                fail(src.string() + ": expected {\"languages\": [...], \"entries\": {...}}");
                continue;
            }
            for (const auto& [key, texts] : table["entries"].items()) {
                for (const auto& lang : table["languages"]) {
                    const std::string l = lang.get<std::string>();
                    // Each missing pair of key and language is reported on its own. The presence
                    // and type tests come first, so the last one reads only real strings.
                    if (!texts.contains(l) || !texts[l].is_string() || texts[l].get<std::string>().empty()) {
                        fail(src.string() + ": key '" + key + "' has no text for language '" + l + "'");
                    }
                }
            }
            // Also reached when texts are missing; the errors recorded above still stop the run
            // before the catalogue is written.
            if (!writeText(out_ / "localization" / name, text))
                fail(std::string("cannot write localization/") + name);
        }
    }

    void copyFonts() {
        struct Font {
            const char* from;
            const char* to;
        };
        // Source paths are those of the installed font packages on Debian-style systems, and the
        // packages' licence texts go into the pack beside the fonts.
        const Font fonts[] = {
            {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "DejaVuSans.ttf"},
            {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "DejaVuSans-Bold.ttf"},
            {"/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf", "NotoSansArabic-Regular.ttf"},
            {"/usr/share/fonts/truetype/noto/NotoSansArabic-Bold.ttf", "NotoSansArabic-Bold.ttf"},
            {"/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf", "NotoSansHebrew-Regular.ttf"},
            {"/usr/share/fonts/truetype/noto/NotoSansHebrew-Bold.ttf", "NotoSansHebrew-Bold.ttf"},
            {"/usr/share/doc/fonts-dejavu-core/copyright", "LICENSE-DejaVu.txt"},
            {"/usr/share/doc/fonts-noto-core/copyright", "LICENSE-Noto.txt"},
        };
        for (const Font& f : fonts) {
            // The error_code form doesn't throw, so the loop goes on and every font that couldn't
            // be copied is named.
            std::error_code ec;
            fs::copy_file(f.from, out_ / "fonts" / f.to, fs::copy_options::overwrite_existing, ec);
            if (ec)
                fail(std::string("cannot copy font ") + f.from +
                     " (install fonts-dejavu-core, fonts-noto-core)");
        }
    }

    void writeDataFiles() {
        ordered_json palette;
        ordered_json colors = ordered_json::array();
        for (const PaletteColor& c : paletteColors()) {
            // "#RRGGBB" is seven characters plus the end mark, which fills the buffer exactly for
            // channels of 0 to 255. The values 255, 128, 0 give "#FF8000".
            char hex[8];
            std::snprintf(hex, sizeof hex, "#%02X%02X%02X", c.rgb[0], c.rgb[1], c.rgb[2]);
            colors.push_back({{"name", c.name}, {"hex", hex}, {"rgba", {c.rgb[0], c.rgb[1], c.rgb[2], 255}}});
        }
        // Names such as this one are catalogue addresses and must match the entries that
        // buildCatalog adds; nothing here compares the two.
        palette["swatch"] = "ColorSwatch";
        palette["selectionRing"] = "SwatchRing";
        palette["colors"] = std::move(colors);
        ordered_json glitters = ordered_json::array(), patterns = ordered_json::array();
        for (int i = 0; i < glitterCount(); ++i)
            glitters.push_back({{"name", glitterName(i)}, {"sprite", glitterAddress(i)}});
        for (int i = 0; i < patternCount(); ++i)
            patterns.push_back({{"name", patternName(i)}, {"sprite", patternAddress(i)}});
        palette["glitters"] = std::move(glitters);
        palette["patterns"] = std::move(patterns);
        palette["tileSize"] = kTextureTile;
        palette["brushStamp"] = "BrushHardDisc";
        palette["brushStampSize"] = kBrushDiameter;
        palette["gradientBrush"] = "BrushGradient";
        if (!writeJson(out_ / "Json/BasicToolbarPalette.json", palette)) fail("cannot write palette list");

        ordered_json list;
        ordered_json cats = ordered_json::array();
        for (const std::string& c : categories_) {
            // Each page is listed with its padded address, the form in which the catalogue knows
            // the picture.
            ordered_json pages = ordered_json::array();
            for (const Page& p : pages_) {
                if (p.category != c) continue;
                pages.push_back({{"number", p.number},
                                 {"sprite", pageAddress(c, p.number)},
                                 {"title", p.title},
                                 {"size", {kPageSize, kPageSize}}});
            }
            cats.push_back({{"name", c}, {"atlas", c + "_Thumbnails"}, {"pages", std::move(pages)}});
        }
        list["categories"] = std::move(cats);
        list["normalList"] = normalList_;
        // The tabs keep their pages as "<category>_<N>" names, not as padded addresses, so a
        // reader has to match them through category and number. Character tabs aren't written to
        // this list.
        ordered_json second = ordered_json::array();
        for (const SetTab& t : secondSet_)
            second.push_back({{"name", t.name}, {"atlas", t.name + "_StarloThumbnails"}, {"pages", t.pages}});
        list["secondSet"] = std::move(second);
        ordered_json odd = ordered_json::array();
        // Odd-size addresses have no zero padding: the first is "OddSize_1". buildCatalog and
        // oddPageId build the same form.
        for (const OddPage& p : oddPages_) {
            odd.push_back({{"number", p.number},
                           {"sprite", "OddSize_" + std::to_string(p.number)},
                           {"size", {oddWidth_, oddHeight_}}});
        }
        list["oddSizePages"] = std::move(odd);
        if (!writeJson(out_ / "Json/ColoringPages.json", list)) fail("cannot write page list");
    }

    // Serves both as the path that the job writes to and as the catalogue id, so the two can't
    // drift apart.
    static std::string pageId(const Page& p) {
        return "Sprites/Pages/" + p.category + "/" + pageAddress(p.category, p.number) + ".png";
    }
    static std::string linesId(const Page& p) {
        return "Sprites/PageLines/" + p.category + "/" + linesAddress(p.category, p.number) + ".png";
    }
    // The second page set draws its pages' line art over the colours.
    bool inSecondSet(const Page& p) const {
        // queueJobs and buildCatalog both decide by this test, so line art is catalogued for the
        // same pages it is rendered for.
        for (const SetTab& t : secondSet_)
            if (std::find(t.pages.begin(), t.pages.end(), pageName(p.category, p.number)) != t.pages.end())
                return true;
        return false;
    }
    static std::string oddPageId(const OddPage& p) {
        return "Sprites/Pages/OddSize/OddSize_" + std::to_string(p.number) + ".png";
    }
    static std::string glitterAddress(int i) { return "Glitter_" + glitterName(i); }
    static std::string patternAddress(int i) { return "Pattern_" + patternName(i); }
    static std::string glitterId(int i) { return "Sprites/Palette/" + glitterAddress(i) + ".png"; }
    static std::string patternId(int i) { return "Sprites/Palette/" + patternAddress(i) + ".png"; }
    static std::string soundId(const std::string& name) { return "Audio/Sound_" + name + ".wav"; }

    // Hand-written content: project settings, scenes, object templates, data assets, packaged resources
    // and streaming files are checked (JSON must parse) and copied in name order.
    static std::vector<fs::path> filesUnder(const fs::path& dir) {
        std::vector<fs::path> out;
        std::error_code ec;
        // A missing folder counts as empty, so the content folders are optional.
        if (!fs::is_directory(dir, ec)) return out;
        for (auto& e : fs::recursive_directory_iterator(dir, ec))
            if (e.is_regular_file()) out.push_back(fs::relative(e.path(), dir));
        // The file system gives entries in no fixed order. Sorting makes the copies, and the
        // catalogue entries made from them, come out the same on every machine.
        std::sort(out.begin(), out.end());
        return out;
    }

    void copyAuthored() {
        const fs::path src = source_ / "content";
        std::error_code ec;
        if (fs::exists(src / "project.json")) fs::copy_file(src / "project.json", out_ / "project.json", ec);
        for (const char* folder : {"scenes", "templates", "data", "resources", "streaming"}) {
            for (const fs::path& rel : filesUnder(src / folder)) {
                const fs::path from = src / folder / rel, to = out_ / folder / rel;
                if (rel.extension() == ".json") {
                    bool ok = false;
                    // readFile runs in the left operand and sets ok before the right one tests it.
                    // A file that fails is reported and not copied.
                    if (ordered_json::parse(readFile(from, ok), nullptr, false).is_discarded() || !ok) {
                        fail("not valid JSON: content/" + std::string(folder) + "/" + rel.generic_string());
                        continue;
                    }
                }
                fs::create_directories(to.parent_path(), ec);
                fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
                if (ec) fail("cannot copy content/" + std::string(folder) + "/" + rel.generic_string());
                // The address is the bare file name, while the id keeps the subfolder:
                // "templates/a/x.json" gets the address "x". Files in different subfolders
                // therefore need different names. Scenes, resources and streaming files are copied
                // without a catalogue entry here.
                if (std::string(folder) == "templates" && rel.extension() == ".json")
                    authored_.push_back({"templates/" + rel.generic_string(),
                                         rel.stem().string(),
                                         "template",
                                         {"GameAssets"}});
                if (std::string(folder) == "data" && rel.extension() == ".json")
                    authored_.push_back(
                        {"data/" + rel.generic_string(), rel.stem().string(), "data", {"Json"}});
            }
        }
        // Both writers receive authored_ to add to and return their errors as a list, which is
        // passed on to fail().
        for (const std::string& e : writeMiniGameContent(source_, out_, authored_)) fail(e);
        for (const std::string& e : writeGameTemplatesContent(source_, out_, authored_)) fail(e);
    }

    // The page colouring screens' content, from the categories and pages read above.
    void writePageScreens() {
        // Grouped by category, with pages in number order and addresses in their padded form.
        std::vector<PageSetCategory> sets;
        for (const std::string& c : categories_) {
            sets.push_back({c, {}});
            for (const Page& p : pages_)
                if (p.category == c) sets.back().pages.push_back(pageAddress(c, p.number));
        }
        std::vector<PageSetCategory> second;
        for (const SetTab& t : secondSet_) {
            second.push_back({t.name, {}});
            // The outer loop runs over the tab's list, so its order is kept. Each match adds one
            // page and one line-art address, so both lists have the same length and equal
            // positions belong together.
            for (const std::string& name : t.pages)
                for (const Page& p : pages_)
                    if (pageName(p.category, p.number) == name) {
                        second.back().pages.push_back(pageAddress(p.category, p.number));
                        second.back().lines.push_back(linesAddress(p.category, p.number));
                    }
        }
        for (Location& l : writePageSetsContent(out_, sets, second, errors_))
            authored_.push_back(std::move(l));
    }

    std::vector<Location> buildCatalog() const {
        // Has to run after all writers, as it copies their entries as they stand. The entries for
        // jobs and data files follow in the order of the index, not in the order the jobs
        // finished.
        std::vector<Location> cat = authored_;
        const std::vector<std::string> sprites = {"Sprites"};
        for (const Page& p : pages_) {
            cat.push_back({pageId(p), pageAddress(p.category, p.number), "sprite", sprites});
            if (inSecondSet(p))
                cat.push_back({linesId(p), linesAddress(p.category, p.number), "sprite", sprites});
        }
        for (const OddPage& p : oddPages_)
            cat.push_back({oddPageId(p), "OddSize_" + std::to_string(p.number), "sprite", sprites});
        // The fixed paths here and below repeat those in queueJobs. A path that doesn't match a
        // file is caught in run(), but an address that differs from the one in the palette list
        // isn't checked there.
        cat.push_back({"Sprites/Palette/ColorSwatch.png", "ColorSwatch", "sprite", sprites});
        cat.push_back({"Sprites/Palette/SwatchRing.png", "SwatchRing", "sprite", sprites});
        for (int i = 0; i < glitterCount(); ++i)
            cat.push_back({glitterId(i), glitterAddress(i), "sprite", sprites});
        for (int i = 0; i < patternCount(); ++i)
            cat.push_back({patternId(i), patternAddress(i), "sprite", sprites});
        cat.push_back({"Sprites/Brushes/BrushHardDisc.png", "BrushHardDisc", "sprite", sprites});
        cat.push_back({"Sprites/Brushes/BrushGradient.png", "BrushGradient", "sprite", sprites});
        for (const std::string& c : categories_) {
            cat.push_back(
                {"SpriteAtlas/" + c + "_Thumbnails.json", c + "_Thumbnails", "spriteAtlas", {"SpriteAtlas"}});
        }
        for (const SetTab& t : secondSet_)
            cat.push_back({"SpriteAtlas/" + t.name + "_StarloThumbnails.json",
                           t.name + "_StarloThumbnails",
                           "spriteAtlas",
                           {"SpriteAtlas"}});
        for (const SetTab& t : characterSet_)
            cat.push_back({"SpriteAtlas/" + t.name + "_CharacterThumbnails.json",
                           t.name + "_CharacterThumbnails",
                           "spriteAtlas",
                           {"SpriteAtlas"}});
        for (const std::string& name : commonSoundNames())
            cat.push_back({soundId(name), "Sound_" + name, "audio", {"Audios"}});
        cat.push_back({"Json/BasicToolbarPalette.json", "BasicToolbarPalette", "text", {"Json"}});
        cat.push_back({"Json/ColoringPages.json", "ColoringPages", "text", {"Json"}});
        cat.push_back({"localization/MainTable.json", "MainTable", "text", {"Json"}});
        cat.push_back({"localization/FontTable.json", "FontTable", "text", {"Json"}});
        return cat;
    }

    // out_ is the staging folder that main passes in, not the final pack folder.
    fs::path source_, out_;
    std::vector<std::string> categories_;
    // Jobs keep pointers and references to these elements, so nothing may be added or removed
    // after loadPages.
    std::vector<Page> pages_;
    // The normal page list's tabs, and the second page set's tabs with the pages they show.
    struct SetTab {
        std::string name;
        // Page names in the form "<category>_<N>", without zero padding.
        std::vector<std::string> pages;
    };
    std::vector<std::string> normalList_;
    std::vector<SetTab> secondSet_;
    // The character list's tabs, with stand-in pictures from the pages until characters are drawn.
    std::vector<SetTab> characterSet_;
    std::vector<OddPage> oddPages_;
    int oddWidth_ = 0, oddHeight_ = 0;
    std::vector<std::function<void()>> jobs_;
    // Guards errors_ while the workers run.
    std::mutex mutex_;
    std::vector<std::string> errors_;
};

}  // namespace
}  // namespace content_gen

// Returns 2 for wrong options, 1 when the pack can't be made or moved into place, and 0 on
// success.
int main(int argc, char** argv) {
    fs::path source, out;
    // Reads options in pairs of name and value. A last option without a value isn't read, so
    // "--source a --out" leaves out empty and ends in the usage message. If an option is repeated,
    // the last value counts.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--source") {
            source = argv[i + 1];
        } else if (a == "--out") {
            out = argv[i + 1];
        } else {
            std::cerr << "content_gen: unknown option " << a << "\n";
            return 2;
        }
    }
    if (source.empty() || out.empty()) {
        std::cerr << "usage: content_gen --source <repository root> --out <pack folder>\n";
        return 2;
    }
    // Build into a sibling folder and swap it in, so a failed run never leaves a half-written pack.
    const fs::path staging = out.string() + ".partial";
    content_gen::Generator gen(source, staging);
    const int rc = gen.run();
    // The old pack is still in place at this point. The unfinished staging folder stays behind for
    // inspection and is cleared by the next run that gets past loading.
    if (rc != 0) return rc;
    std::error_code ec;
    // The old pack has to go first, because a folder can't be renamed onto one that isn't empty.
    // ec is then set again by the rename, so the test below judges the move itself.
    fs::remove_all(out, ec);
    fs::rename(staging, out, ec);
    if (ec) {
        std::cerr << "content_gen: cannot move " << staging << " to " << out << ": " << ec.message() << "\n";
        return 1;
    }
    return 0;
}
