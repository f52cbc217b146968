#pragma once
// JSON text in and out: parsing that never throws and reports the position of an error, with
// input limits against damaged or hostile files, and a free-form document that keeps key order.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

struct JsonLimits {
    size_t maxBytes = 16u * 1024u * 1024u;
    int maxDepth = 64;
};

struct JsonError {
    std::string message;  // "<name>: line L, column C (byte B): <reason>"; empty on success
    size_t byte = 0;
    size_t line = 0;
    size_t column = 0;
    explicit operator bool() const { return !message.empty(); }
};

// name is used in the message (a file name).
bool parseJson(std::string_view text, nlohmann::json& out, JsonError& error, std::string_view name = {},
               JsonLimits limits = {});
bool parseJson(std::string_view text, nlohmann::ordered_json& out, JsonError& error,
               std::string_view name = {}, JsonLimits limits = {});

// A free-form document (downloaded lists and the like); object keys keep their insertion order.
class JsonDocument {
  public:
    JsonDocument() = default;
    explicit JsonDocument(nlohmann::ordered_json root) : root_(std::move(root)) {}
    static bool parse(std::string_view text, JsonDocument& out, JsonError& error, std::string_view name = {});
    nlohmann::ordered_json& root() { return root_; }
    const nlohmann::ordered_json& root() const { return root_; }
    // Compact (no whitespace) or indented with four spaces.
    std::string dump(bool indented = false) const;

  private:
    nlohmann::ordered_json root_;
};

// Reads a whole file as text; false (with a log line) when it cannot be read.
bool readTextFile(const std::string& path, std::string& out);

}  // namespace engine
