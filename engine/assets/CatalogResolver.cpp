// Asset references in content files resolve through the catalogue (addresses and identifiers), then
// packaged resources by path; templates and data assets then fall back to the content folder on their
// own. Templates and data assets are catalogue kinds too.
#include <fstream>
#include <sstream>

#include "engine/assets/Catalog.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/scene/DataAssets.hpp"
#include "engine/scene/TemplateLibrary.hpp"

namespace engine {

namespace {

// Reads the whole file in binary mode, so the parsers get its bytes unchanged. A file that can't
// be opened returns false with error set and out untouched; an empty file succeeds with empty
// text.
bool readAll(const std::string& path, std::string& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

class CatalogResolver : public AssetResolver {
  public:
    std::shared_ptr<void> load(const std::string& reference, std::type_index type) override {
        // Cleared on each call, so a reason left by an earlier reference can't be reported for
        // this one.
        lastError_.clear();
        Catalog& c = Catalog::get();
        // The full reference is looked up before any '#' is split off, so a catalogue address that
        // itself contains '#' takes precedence. Once an entry is found, a failed load ends here
        // with a warning instead of falling through to a resource path of the same name.
        if (c.find(reference)) {
            std::string error;
            if (auto a = c.loadNow(type, reference, error)) return a;
            log::warning("Asset " + reference + ": " + error);
            return nullptr;
        }
        // Splits at the first '#': "a/b#c#d" gives the address "a/b" and the part "c#d".
        if (auto hash = reference.find('#'); hash != std::string::npos)
            return loadPart(reference.substr(0, hash), reference.substr(hash + 1), type);
        if (c.isOpen() && !c.resourceFile(reference).empty())
            if (AssetLoaders::get().byType(type))
                if (auto r = c.loadResourceNow(type, reference, true)) return r;
        return nullptr;
    }

    std::string lastError() const override { return lastError_; }

  private:
    // "<address>#<part>": the whole asset through the catalogue (or by resource path), then its part. The
    // reason for a null is kept for the caller's one log line, which names the file and field.
    std::shared_ptr<void> loadPart(const std::string& address, const std::string& part,
                                   std::type_index type) {
        Catalog& c = Catalog::get();
        const AssetLoader* loader = nullptr;
        std::shared_ptr<void> whole;
        if (const CatalogLocation* loc = c.find(address)) {
            // The whole asset is loaded as the loader's own cppType. The requested type describes
            // the part and matters only to subAsset.
            loader = AssetLoaders::get().byKind(loc->type);
            if (!loader || !loader->subAsset) {
                lastError_ =
                    "names a part of \"" + address + "\", whose kind \"" + loc->type + "\" has no parts";
                return nullptr;
            }
            std::string error;
            whole = c.loadNow(loader->cppType, address, error);
            if (!whole) {
                lastError_ = "cannot be read: " + error;
                return nullptr;
            }
        } else if (c.isOpen() && !c.resourceFile(address).empty()) {
            // A bare resource path has no recorded kind, so the loaders that support parts are
            // tried in turn and the first to produce an asset wins. Their order in the registry
            // therefore decides between two that accept the same file.
            for (const AssetLoader& l : AssetLoaders::get().all())
                if (l.subAsset)
                    if ((whole = c.loadResourceNow(l.cppType, address, true))) {
                        loader = &l;
                        break;
                    }
        }
        if (!whole) {
            lastError_ = "names a part of \"" + address + "\", which is not found";
            return nullptr;
        }
        // The loader is set whenever whole is, since both branches assign them together. subAsset
        // may write its own reason into lastError_; the general one is used only if it left none.
        auto p = loader->subAsset(whole, part, type, lastError_);
        if (!p && lastError_.empty()) lastError_ = "not found";
        return p;
    }

    std::string lastError_;
};

CatalogResolver g_resolver;

// Runs during static initialisation. The resolver is installed by raw pointer, so it has to be a
// static object, and it is defined above this line to be constructed first.
[[maybe_unused]] const bool kInstalled = [] {
    AssetResolver::set(&g_resolver);
    AssetLoaders::get().add("template", typeid(TemplateData),
                            [](const std::string& path, std::string& error) -> std::shared_ptr<void> {
                                std::string text;
                                if (!readAll(path, text, error)) return nullptr;
                                auto t = TemplateLibrary::parse(path, text);
                                // An unreadable file already has its error from readAll; this one
                                // covers text that was read but did not parse.
                                if (!t) error = "not a valid template file: " + path;
                                return t;
                            });
    return true;
}();

}  // namespace

// Passes the registry's entry for the requested type to DataAssets::parse, which judges the text
// against it. Any null from the parser is reported with the same message.
std::shared_ptr<void> Catalog::loadDataAsset(const std::string& path, std::type_index type,
                                             std::string& error) {
    std::string text;
    if (!readAll(path, text, error)) return nullptr;
    const TypeInfo* expected = TypeRegistry::get().find(type);
    auto a = DataAssets::parse(path, text, expected);
    if (!a) error = "not a data asset of the type asked for: " + path;
    return a;
}

}  // namespace engine
