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
        Catalog& c = Catalog::get();
        if (c.find(reference)) {
            std::string error;
            if (auto a = c.loadNow(type, reference, error)) return a;
            log::warning("Asset " + reference + ": " + error);
            return nullptr;
        }
        if (c.isOpen() && !c.resourceFile(reference).empty())
            if (AssetLoaders::get().byType(type))
                if (auto r = c.loadResourceNow(type, reference, true)) return r;
        return nullptr;
    }
};

CatalogResolver g_resolver;

[[maybe_unused]] const bool kInstalled = [] {
    AssetResolver::set(&g_resolver);
    AssetLoaders::get().add("template", typeid(TemplateData),
                            [](const std::string& path, std::string& error) -> std::shared_ptr<void> {
                                std::string text;
                                if (!readAll(path, text, error)) return nullptr;
                                auto t = TemplateLibrary::parse(path, text);
                                if (!t) error = "not a valid template file: " + path;
                                return t;
                            });
    return true;
}();

}  // namespace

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
