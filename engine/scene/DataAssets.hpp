#pragma once
// Data assets: files of a registered record type, {"type": "RecordType", "fields": {...}}, loaded
// once per run and shared: every holder sees the same instance, run-time edits included (never
// saved back).
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/RefCodec.hpp"
#include "engine/core/TypeRegistry.hpp"

namespace engine {

class DataAssets {
  public:
    static DataAssets& get();

    // By reference (through the asset resolver, then <content>/<reference>[.json]); null with a
    // log line when missing, malformed or of another type than expected (null accepts any).
    std::shared_ptr<void> load(const std::string& reference, const TypeInfo* expected = nullptr);
    template <class T>
    std::shared_ptr<T> load(const std::string& reference) {
        const TypeInfo* t = TypeRegistry::get().find<T>();
        if (!t) return nullptr;
        return std::static_pointer_cast<T>(load(reference, t));
    }
    // Parses data-asset text into a new instance (for loaders such as the asset catalogue).
    static std::shared_ptr<void> parse(const std::string& source, std::string_view text,
                                       const TypeInfo* expected, const TypeInfo** actual = nullptr);
    void clear() { cache_.clear(); }

  private:
    struct Entry {
        const TypeInfo* type;
        std::shared_ptr<void> instance;
    };
    std::map<std::string, Entry, std::less<>> cache_;
};

// Resolves asset references from the content folder: templates (TemplateData) and data assets
// (registered record types). Stands in until a catalogue resolver is installed, and can be chained
// behind one.
class ContentFolderResolver : public AssetResolver {
  public:
    std::shared_ptr<void> load(const std::string& reference, std::type_index type) override;
};

}  // namespace engine
