#pragma once
// String tables: one JSON file per table ("MainTable.json") holding every locale,
//   {"languages": ["en", "fr", ...], "entries": {"<key>": {"en": "...", "fr": "..."}}}
// The locale starts as the system language (English when the tables lack it) and can change at run
// time. Tables load asynchronously and complete on a later frame; look-ups never wait and give an
// empty string while a table loads or when a key is missing, so callers show their own fallback.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Delegate.hpp"

namespace engine {

struct LocaleInfo {
    std::string code;         // "en", "ar", "pt-BR"
    std::string displayName;  // in the language itself
};

// A string asked for one locale; done on a later frame.
class LocalizedStringRequest {
  public:
    bool isDone() const { return done_; }
    bool succeeded() const { return ok_; }
    const std::string& result() const { return result_; }
    // Drops the request's hold on its table (the request reads empty afterwards).
    void release();
    bool released() const { return released_; }

  private:
    friend class Localization;
    std::string table_, key_, locale_;
    bool done_ = false, ok_ = false, released_ = false;
    std::string result_;
};

class Localization {
  public:
    static Localization& get();

    // Folder of the table files; defaults to "<content root>/localization" of the open catalogue.
    void setTableFolder(std::string folder);
    const std::string& tableFolder();

    // Locales named by the main table ("MainTable"), in file order.
    const std::vector<LocaleInfo>& availableLocales();
    // The system locale code ("fr" from LANG=fr_FR.UTF-8); an override wins (tests, settings).
    std::string systemLocale() const;
    void setSystemLocaleOverride(std::string code);

    const std::string& selectedLocale();
    // Changes the locale and raises the event; tables hold every locale, so look-ups switch at once.
    // Unknown codes are refused with a log line.
    bool setSelectedLocale(const std::string& code);
    Delegate<const std::string&> selectedLocaleChanged;

    // Starts loading (no-op when loaded or loading); completes on a later frame.
    void loadTable(const std::string& table);
    bool isTableLoaded(const std::string& table) const;
    bool isTableLoading(const std::string& table) const;
    Delegate<const std::string&> tableLoaded;

    // Never waits: the text in the selected locale, or empty while loading / when missing. Asks for
    // the table's load when it is not loaded yet.
    std::string getLocalizedString(const std::string& table, const std::string& key);
    // Keys of a loaded table in file order (empty before it loads).
    std::vector<std::string> keys(const std::string& table) const;

    // One string for a given locale, asynchronously, with release.
    std::shared_ptr<LocalizedStringRequest> requestString(const std::string& table, const std::string& key,
                                                          const std::string& locale);

    // A font of an asset table for one locale ("FontTable", key "font"), asynchronously, with release;
    // the result is the font's name, and a locale without that key fails.
    std::shared_ptr<LocalizedStringRequest> requestFont(const std::string& table, const std::string& key,
                                                        const std::string& locale);

    // The "FontTable" asset table: locale -> font name ({"fonts": {"ar": "NotoSansArabic-Regular"}}).
    // Empty when the locale has no entry or the table is not loaded.
    std::string fontForLocale(const std::string& locale);

    // Completes pending loads and requests (the frame's asynchronous phase runs this).
    void processPending();
    // Forgets everything (tests).
    void reset();

    struct Impl;

  private:
    Localization();
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
