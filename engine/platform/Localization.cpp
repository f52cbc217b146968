/*
 * Looks up texts and font names per locale in JSON tables read from one folder. loadTable() only
 * marks a table as loading; processPending(), which the World runs in its Async phase, reads the
 * file in a later frame, raises tableLoaded and then answers waiting string requests. Tables,
 * requests and the selected locale live in one Impl, which reset() replaces. The selected locale
 * is worked out from the system locale on first use and then kept.
 */
#include "engine/platform/Localization.hpp"

#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/assets/Catalog.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/FileSystem.hpp"
#include "engine/platform/Paths.hpp"

namespace engine {

namespace {
// Codes are matched whole: "pt-BR" has its own entry, while a code such as "pt-PT" finds none and
// availableLocales() shows the code itself as the name.
const std::map<std::string, std::string>& nativeNames() {
    static const std::map<std::string, std::string> m = {
        {"en", "English"},
        {"ar", "\u0627\u0644\u0639\u0631\u0628\u064a\u0629"},
        {"de", "Deutsch"},
        {"es", "Espa\u00f1ol"},
        {"fr", "Fran\u00e7ais"},
        {"he", "\u05e2\u05d1\u05e8\u05d9\u05ea"},
        {"it", "Italiano"},
        {"ja", "\u65e5\u672c\u8a9e"},
        {"ko", "\ud55c\uad6d\uc5b4"},
        {"nl", "Nederlands"},
        {"pl", "Polski"},
        {"pt", "Portugu\u00eas"},
        {"pt-BR", "Portugu\u00eas (Brasil)"},
        {"ru", "\u0420\u0443\u0441\u0441\u043a\u0438\u0439"},
        {"tr", "T\u00fcrk\u00e7e"},
        {"zh", "\u4e2d\u6587"},
        {"zh-Hans", "\u7b80\u4f53\u4e2d\u6587"},
        {"sv", "Svenska"},
        {"da", "Dansk"},
        {"fi", "Suomi"},
        {"nb", "Norsk"},
        {"uk", "\u0423\u043a\u0440\u0430\u0457\u043d\u0441\u044c\u043a\u0430"},
        {"hi", "\u0939\u093f\u0928\u094d\u0926\u0940"},
        {"id", "Bahasa Indonesia"},
        {"th", "\u0e44\u0e17\u0e22"},
        {"vi", "Ti\u1ebfng Vi\u1ec7t"},
        {"fa", "\u0641\u0627\u0631\u0633\u06cc"}};
    return m;
}

// A table starts with all flags false. loadTable() sets loading, and processPending() ends that in
// either loaded or failed. A failed table can be asked for again, which clears failed; a loaded
// one is not read again.
struct Table {
    bool loaded = false;
    bool loading = false;
    bool failed = false;
    // Frame of the loadTable() call; processPending() compares it with the current frame so that a
    // load does not complete in the frame that asked for it.
    int64_t requestedFrame = 0;
    std::vector<std::string> languages;
    // Keys in file order, kept apart because the map below sorts them.
    std::vector<std::string> keyOrder;
    // key -> locale -> text
    std::map<std::string, std::map<std::string, std::string>> entries;
};

// Reads a whole table file into t. It returns false, with a reason in error, only when the file
// cannot be opened or its root is not a JSON object, and then leaves t untouched. Wrongly typed
// parts further in are skipped and the read still succeeds.
bool readTableFile(const std::string& path, Table& t, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot be opened";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // The false argument turns off parse exceptions, so bad JSON comes back as a discarded value.
    // The ordered type keeps the file's key order, which keyOrder relies on.
    auto j = nlohmann::ordered_json::parse(ss.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "is not valid JSON";
        return false;
    }
    t.languages.clear();
    t.keyOrder.clear();
    t.entries.clear();
    // A wrongly typed part is logged with the file and its JSON path and left out.
    auto wrong = [&](const std::string& where, const char* expected, const nlohmann::ordered_json& found) {
        log::error(format("{0}: {1}: expected {2}, found {3}", path, where, expected, found.type_name()));
    };
    if (auto it = j.find("languages"); it != j.end()) {
        if (!it->is_array()) wrong("/languages", "an array", *it);
        // The type test sits in the loop condition, so a part of the wrong type is logged once
        // above and then not walked. For ["en", 5] the result is "en" plus a log line for
        // /languages/1.
        for (size_t i = 0; it->is_array() && i < it->size(); ++i) {
            if ((*it)[i].is_string())
                t.languages.push_back((*it)[i].get<std::string>());
            else
                wrong(format("/languages/{0}", i), "a string", (*it)[i]);
        }
    }
    if (auto it = j.find("entries"); it != j.end()) {
        if (!it->is_object()) wrong("/entries", "an object", *it);
        for (auto e = it->begin(); it->is_object() && e != it->end(); ++e) {
            // The key is listed before its value is checked, so a key with a wrongly typed value
            // still appears in keys() but has no texts.
            t.keyOrder.push_back(e.key());
            auto& slot = t.entries[e.key()];
            if (!e.value().is_object()) wrong("/entries/" + e.key(), "an object", e.value());
            for (auto v = e.value().begin(); e.value().is_object() && v != e.value().end(); ++v) {
                if (v.value().is_string())
                    slot[v.key()] = v.value().get<std::string>();
                else
                    wrong("/entries/" + e.key() + "/" + v.key(), "a string", v.value());
            }
        }
    }
    return true;
}
}  // namespace

struct Localization::Impl {
    std::string folder;
    std::string systemOverride;
    std::string selected;
    bool localesRead = false;
    std::vector<LocaleInfo> locales;
    std::map<std::string, Table> tables;
    std::vector<std::shared_ptr<LocalizedStringRequest>> requests;
    // Runs parallel to requests: index i holds the frame in which requests[i] was made, so both
    // vectors must be pushed and erased together.
    std::vector<int64_t> requestFrames;
    bool systemInstalled = false;

    std::string pathOf(const std::string& table) { return Paths::join(folderPath(), table + ".json"); }
    // An explicitly set folder wins. Otherwise the path is built from the catalogue root at each
    // call, so it follows a catalogue opened later; with no root it is relative to the working
    // directory.
    std::string folderPath() {
        if (!folder.empty()) return folder;
        const std::string& root = Catalog::get().root();
        return root.empty() ? std::string("localization") : Paths::join(root, "localization");
    }
};

// Clearing result_ covers a request that is already answered. For a pending one, released_ makes
// processPending() skip the look-up, though it still marks the request done.
void LocalizedStringRequest::release() {
    released_ = true;
    result_.clear();
}

Localization& Localization::get() {
    static Localization l;
    return l;
}

Localization::Localization() : impl_(std::make_unique<Impl>()) {
    registerStaticReset([] { Localization::get().reset(); });
}

// The folder and systemInstalled carry over to the new Impl; the flag keeps the next loadTable()
// from adding the World system a second time. Tables, requests, the override and the selected
// locale are dropped, and handlers of both events are removed.
void Localization::reset() {
    std::string folder = impl_->folder;
    bool installed = impl_->systemInstalled;
    impl_ = std::make_unique<Impl>();
    impl_->folder = folder;
    impl_->systemInstalled = installed;
    selectedLocaleChanged.clear();
    tableLoaded.clear();
}

// Whatever was read from the old folder is forgotten. The selection goes too, since it was picked
// from the old folder's locales, and is worked out again on the next selectedLocale().
void Localization::setTableFolder(std::string folder) {
    impl_->folder = std::move(folder);
    impl_->localesRead = false;
    impl_->locales.clear();
    impl_->tables.clear();
    impl_->selected.clear();
}

const std::string& Localization::tableFolder() {
    // The returned reference points at this per-thread string, so the next call on the same thread
    // overwrites what an earlier caller still refers to.
    static thread_local std::string p;
    p = impl_->folderPath();
    return p;
}

const std::vector<LocaleInfo>& Localization::availableLocales() {
    if (!impl_->localesRead) {
        // Set before reading, so a missing or broken main table is logged once and not read again
        // at each call. setTableFolder() and reset() allow another try.
        impl_->localesRead = true;
        // A local table read at once, apart from impl_->tables: listing locales does not make
        // "MainTable" count as loaded.
        Table t;
        std::string error;
        std::string path = impl_->pathOf("MainTable");
        if (!readTableFile(path, t, error)) {
            log::error(format("String table {0} {1}", path, error));
        }
        for (auto& code : t.languages) {
            auto it = nativeNames().find(code);
            impl_->locales.push_back({code, it != nativeNames().end() ? it->second : code});
        }
    }
    return impl_->locales;
}

std::string Localization::systemLocale() const {
    if (!impl_->systemOverride.empty()) return impl_->systemOverride;
    // The order is the POSIX precedence: LC_ALL overrides LC_MESSAGES, which overrides LANG.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (!v || !*v) continue;
        std::string s(v);
        // "C", "POSIX" and forms like "C.UTF-8" name no language, so the next variable is tried.
        if (s == "C" || s == "POSIX" || s.rfind("C.", 0) == 0) continue;
        // Keeps the language part only: "de_DE@euro" gives "de". Without a separator the position
        // is npos and substr keeps the whole value.
        auto cut = s.find_first_of("_.@");
        return s.substr(0, cut);
    }
    return "en";
}

// Clearing the selection makes the next selectedLocale() choose afresh from the override. This
// also drops a locale set through setSelectedLocale(), and selectedLocaleChanged is not raised.
void Localization::setSystemLocaleOverride(std::string code) {
    impl_->systemOverride = std::move(code);
    impl_->selected.clear();
}

// An empty selected means not chosen yet. An exact match with the system locale comes first, then
// its first two letters, then "en": with "en" and "fr" in the tables, an override of "fr-CA" gives
// "fr" and "ja" gives "en".
const std::string& Localization::selectedLocale() {
    if (impl_->selected.empty()) {
        std::string sys = systemLocale();
        const auto& locs = availableLocales();
        std::string pick = "en";
        for (auto& l : locs)
            if (l.code == sys) pick = sys;
        if (pick == "en" && sys.size() > 2)
            for (auto& l : locs)
                if (l.code == sys.substr(0, 2)) pick = l.code;
        impl_->selected = pick;
    }
    return impl_->selected;
}

bool Localization::setSelectedLocale(const std::string& code) {
    bool known = false;
    for (auto& l : availableLocales())
        if (l.code == code) known = true;
    if (!known) {
        log::error(format("Locale \"{0}\" is not in the string tables", code));
        return false;
    }
    // selectedLocale() settles the system default first, so choosing the locale already in effect
    // raises no event.
    if (selectedLocale() == code) return true;
    // Stored before the event, so handlers that look up texts already get the new locale.
    impl_->selected = code;
    selectedLocaleChanged.raise(code);
    return true;
}

void Localization::loadTable(const std::string& table) {
    // The World system is added on the first load request, so a program that loads no table has no
    // such system running.
    if (!impl_->systemInstalled) {
        impl_->systemInstalled = true;
        World::get().addSystem(Phase::Async, SystemOrder::Localization, "localization",
                               [] { Localization::get().processPending(); });
    }
    // The index operator creates the entry, so from here on the table is known to
    // processPending().
    Table& t = impl_->tables[table];
    if (t.loaded || t.loading) return;
    t.loading = true;
    t.failed = false;
    t.requestedFrame = Time::frameCount();
}

bool Localization::isTableLoaded(const std::string& table) const {
    // find() rather than the index operator, so asking about a table does not create an entry for
    // it.
    auto it = impl_->tables.find(table);
    return it != impl_->tables.end() && it->second.loaded;
}

bool Localization::isTableLoading(const std::string& table) const {
    auto it = impl_->tables.find(table);
    return it != impl_->tables.end() && it->second.loading;
}

std::string Localization::getLocalizedString(const std::string& table, const std::string& key) {
    auto it = impl_->tables.find(table);
    // A failed table is not asked for again here, so a caller that looks up a text every frame
    // does not cause a file read and an error line each time.
    if (it == impl_->tables.end() || (!it->second.loaded && !it->second.loading && !it->second.failed)) {
        loadTable(table);
        return {};
    }
    const Table& t = it->second;
    if (!t.loaded) return {};
    auto e = t.entries.find(key);
    if (e == t.entries.end()) return {};
    // There is no fallback to another locale: a key that lacks the selected one gives an empty
    // string.
    auto v = e->second.find(selectedLocale());
    return v != e->second.end() ? v->second : std::string();
}

std::vector<std::string> Localization::keys(const std::string& table) const {
    auto it = impl_->tables.find(table);
    if (it == impl_->tables.end() || !it->second.loaded) return {};
    return it->second.keyOrder;
}

std::shared_ptr<LocalizedStringRequest> Localization::requestString(const std::string& table,
                                                                    const std::string& key,
                                                                    const std::string& locale) {
    auto r = std::make_shared<LocalizedStringRequest>();
    r->table_ = table;
    r->key_ = key;
    r->locale_ = locale;
    // Does nothing for a table that is loaded or loading; a failed one gets another try, and the
    // request then waits for its outcome.
    loadTable(table);
    impl_->requests.push_back(r);
    impl_->requestFrames.push_back(Time::frameCount());
    return r;
}

std::shared_ptr<LocalizedStringRequest> Localization::requestFont(const std::string& table,
                                                                  const std::string& key,
                                                                  const std::string& locale) {
    // A font name is stored as an ordinary table text, so the string path serves it unchanged.
    return requestString(table, key, locale);
}

std::string Localization::fontForLocale(const std::string& locale) {
    auto it = impl_->tables.find("FontTable");
    if (it == impl_->tables.end() || !it->second.loaded) {
        loadTable("FontTable");
        return {};
    }
    // Both file forms end up under the key "font": the long form spells it out, and
    // processPending() puts the short form there.
    auto e = it->second.entries.find("font");
    if (e == it->second.entries.end()) return {};
    auto f = e->second.find(locale);
    return f != e->second.end() ? f->second : std::string();
}

// Finishes loads first and requests second, so a table read in this pass can answer its requests
// at once. A table and a string asked for in frame 10 are both left alone in frame 10 and both
// completed in frame 11 if that pass runs.
void Localization::processPending() {
    int64_t frame = Time::frameCount();
    for (auto& [name, t] : impl_->tables) {
        // A load asked for in this frame completes in a later one.
        if (!t.loading || t.requestedFrame >= frame) continue;
        // Cleared before the outcome is known, because the failure branches below leave the loop
        // body early.
        t.loading = false;
        // Table names come from content: the file stays inside the tables' folder.
        auto inside = FileSystem::resolveContent(impl_->folderPath(), name + ".json", "String table");
        if (!inside) {
            t.failed = true;
            continue;
        }
        const std::string path = *inside;
        std::string error;
        // A font table in the long form passes this test with loaded entries and falls to the next
        // branch. A file without entries, or one that could not be read, is tried as the short
        // form.
        if (name == "FontTable" && (!readTableFile(path, t, error) || t.entries.empty())) {
            // Besides the string-table form, the short form {"fonts": {"<locale>": "<font>"}} is read as
            // the key "font" per locale.
            error.clear();
            std::ifstream in(path, std::ios::binary);
            std::stringstream ss;
            if (in) ss << in.rdbuf();
            auto j = nlohmann::ordered_json::parse(ss.str(), nullptr, false);
            if (!in || j.is_discarded() || !j.contains("fonts") || !j["fonts"].is_object()) {
                log::error(format("Font table {0} is missing or not valid", path));
                t.failed = true;
                continue;
            }
            t.keyOrder.push_back("font");
            for (auto f = j["fonts"].begin(); f != j["fonts"].end(); ++f) {
                if (f.value().is_string()) {
                    t.entries["font"][f.key()] = f.value().get<std::string>();
                } else {
                    log::error(format("{0}: /fonts/{1}: expected a string, found {2}", path, f.key(),
                                      f.value().type_name()));
                }
            }
            t.loaded = true;
        } else if (name == "FontTable" || readTableFile(path, t, error)) {
            t.loaded = true;
        } else {
            log::error(format("String table {0} {1}", path, error));
            t.failed = true;
        }
        // Handlers may call loadTable() for another table: inserting into a std::map leaves this
        // loop's iterator valid, and the new entry carries the current frame, so it waits for a
        // later pass.
        if (t.loaded) tableLoaded.raise(name);
    }
    for (size_t i = 0; i < impl_->requests.size();) {
        auto& r = impl_->requests[i];
        const Table* t = nullptr;
        if (auto it = impl_->tables.find(r->table_); it != impl_->tables.end()) t = &it->second;
        // A failed table also counts as ready, so its requests finish with ok_ false instead of
        // waiting on.
        bool ready = impl_->requestFrames[i] < frame && t && !t->loading;
        if (!ready) {
            ++i;
            continue;
        }
        if (!r->released_ && t->loaded) {
            auto e = t->entries.find(r->key_);
            if (e != t->entries.end())
                if (auto v = e->second.find(r->locale_); v != e->second.end()) {
                    r->result_ = v->second;
                    r->ok_ = true;
                }
        }
        // Marked done before the erase, since r refers to the vector element that the erase
        // removes. The index stays where it is because the next request moves into this place.
        r->done_ = true;
        impl_->requests.erase(impl_->requests.begin() + static_cast<std::ptrdiff_t>(i));
        impl_->requestFrames.erase(impl_->requestFrames.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

}  // namespace engine
