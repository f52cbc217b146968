#include "engine/scene/Json.hpp"

#include <fstream>
#include <sstream>

#include "engine/core/Log.hpp"

namespace engine {

namespace {

struct DepthExceeded {
    size_t depth;
};

void locate(std::string_view text, size_t byte, JsonError& e) {
    e.byte = byte;
    e.line = 1;
    e.column = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++e.line;
            e.column = 1;
        } else {
            ++e.column;
        }
    }
}

void fail(std::string_view text, size_t byte, std::string_view name, const std::string& reason,
          JsonError& e) {
    locate(text, byte, e);
    e.message = format("{0}: line {1}, column {2} (byte {3}): {4}", name.empty() ? "JSON" : name, e.line,
                       e.column, e.byte, reason);
}

template <class J>
bool parseImpl(std::string_view text, J& out, JsonError& error, std::string_view name, JsonLimits limits) {
    error = {};
    if (text.size() > limits.maxBytes) {
        fail(text, 0, name,
             format("input of {0} bytes is over the limit of {1}", text.size(), limits.maxBytes), error);
        return false;
    }
    // A UTF-8 byte order mark is skipped.
    size_t skip = text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    std::string_view body = text.substr(skip);
    int maxDepth = limits.maxDepth;
    try {
        typename J::parser_callback_t cb = [maxDepth](int depth, nlohmann::json::parse_event_t ev, J&) {
            if ((ev == nlohmann::json::parse_event_t::object_start ||
                 ev == nlohmann::json::parse_event_t::array_start) &&
                depth >= maxDepth)
                throw DepthExceeded{static_cast<size_t>(depth)};
            return true;
        };
        out = J::parse(body.begin(), body.end(), cb, true);
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        size_t byte = e.byte > 0 ? e.byte - 1 : 0;
        std::string what = e.what();
        // Drop the library's "[json.exception.parse_error.101] parse error at line 1, column 2: " prefix.
        if (auto p = what.find(": ", what.find("parse error")); p != std::string::npos)
            what = what.substr(p + 2);
        fail(text, byte + skip, name, what, error);
    } catch (const DepthExceeded& d) {
        fail(text, skip, name, format("nesting deeper than {0} levels", maxDepth), error);
        (void)d;
    } catch (const std::exception& e) {
        fail(text, skip, name, e.what(), error);
    }
    out = J();
    return false;
}

}  // namespace

bool parseJson(std::string_view text, nlohmann::json& out, JsonError& error, std::string_view name,
               JsonLimits limits) {
    return parseImpl(text, out, error, name, limits);
}
bool parseJson(std::string_view text, nlohmann::ordered_json& out, JsonError& error, std::string_view name,
               JsonLimits limits) {
    return parseImpl(text, out, error, name, limits);
}

bool JsonDocument::parse(std::string_view text, JsonDocument& out, JsonError& error, std::string_view name) {
    return parseJson(text, out.root_, error, name);
}

std::string JsonDocument::dump(bool indented) const {
    return root_.dump(indented ? 4 : -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool readTextFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log::error("Cannot open file " + path);
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        log::error("Cannot read file " + path);
        return false;
    }
    out = ss.str();
    return true;
}

}  // namespace engine
