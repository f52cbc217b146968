#pragma once
// Object template files: the object schema of scene files with exactly one root object,
// {"format": 1, "objects": [ {...} ]}. Parsed once per source and cached.
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

struct TemplateData {
    std::string source;   // address or path, for messages
    nlohmann::json root;  // the root object
};

class TemplateLibrary {
  public:
    static TemplateLibrary& get();

    // By address (through the asset resolver, type TemplateData) or by path under the content
    // folder (".json" optional). Null, with one log line, when missing or malformed.
    std::shared_ptr<const TemplateData> find(const std::string& reference);
    // Registers a template from text under a reference (tools and tests); false when malformed.
    bool add(const std::string& reference, std::string_view text);
    // Registers a template already in memory under a reference, without copying it.
    void add(const std::string& reference, std::shared_ptr<const TemplateData> data);
    // Forgets a registered template; true when there was one.
    bool remove(std::string_view reference);
    bool contains(std::string_view reference) const { return cache_.find(reference) != cache_.end(); }
    // Parses template text; null with a log line naming the source and position.
    static std::shared_ptr<TemplateData> parse(const std::string& source, std::string_view text);
    void clear() { cache_.clear(); }

  private:
    std::map<std::string, std::shared_ptr<const TemplateData>, std::less<>> cache_;
};

}  // namespace engine
