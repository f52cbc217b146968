/*
 * Parses JSON under limits on size and nesting, and reports failures by line, column and byte.
 * Both parseJson overloads go through parseImpl, which streams the text into DepthLimitedSax; that
 * class counts open containers and forwards every event to the library's DOM builder. Errors
 * travel as exceptions up to parseImpl, where fail turns them into a JsonError. Reading files is
 * separate: readTextFile supplies the raw text.
 */
#include "engine/scene/Json.hpp"

#include <fstream>
#include <sstream>

#include "engine/core/Log.hpp"

namespace engine {

namespace {

// Thrown from inside a SAX event to abandon the parse at once.
struct DepthExceeded {
    size_t depth;
};

// Builds the document through the library's own DOM builder, refusing nesting past the limit.
template <class J>
class DepthLimitedSax {
  public:
    // The true argument makes the DOM builder throw on errors, which the handlers in parseImpl
    // depend on.
    DepthLimitedSax(J& out, int maxDepth) : dom_(out, true), maxDepth_(maxDepth) {}
    using number_integer_t = typename J::number_integer_t;
    using number_unsigned_t = typename J::number_unsigned_t;
    using number_float_t = typename J::number_float_t;
    using string_t = typename J::string_t;
    using binary_t = typename J::binary_t;
    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(number_float_t v, const string_t& s) { return dom_.number_float(v, s); }
    bool string(string_t& v) { return dom_.string(v); }
    bool binary(binary_t& v) { return dom_.binary(v); }
    bool start_object(std::size_t n) {
        // Counting comes first, so a container past the limit is refused before the builder
        // creates it.
        enter();
        return dom_.start_object(n);
    }
    bool key(string_t& k) { return dom_.key(k); }
    bool end_object() {
        --depth_;
        return dom_.end_object();
    }
    bool start_array(std::size_t n) {
        enter();
        return dom_.start_array(n);
    }
    bool end_array() {
        --depth_;
        return dom_.end_array();
    }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& last, const Exception& ex) {
        return dom_.parse_error(position, last, ex);
    }

  private:
    void enter() {
        // Compares the depth before this container opens. With a limit of 2, "[[" passes at depths
        // 0 and 1, and a third "[" sees 2 and throws.
        if (depth_++ >= maxDepth_) throw DepthExceeded{static_cast<size_t>(depth_)};
    }
    nlohmann::detail::json_sax_dom_parser<J> dom_;
    int maxDepth_;
    int depth_ = 0;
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
        // The plain SAX build is linear in the input; a parse callback would rescan each parent
        // after every value it closes.
        DepthLimitedSax<J> sax(out, maxDepth);
        // The final true makes the parse strict: anything but whitespace after the document is an
        // error.
        J::sax_parse(body.begin(), body.end(), &sax, nlohmann::json::input_format_t::json, true);
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        // The library counts bytes from 1, with 0 for no position. This makes the offset
        // zero-based, and skip is added below because the parser did not see the byte order mark.
        size_t byte = e.byte > 0 ? e.byte - 1 : 0;
        std::string what = e.what();
        // Drop the library's "[json.exception.parse_error.101] parse error at line 1, column 2: " prefix.
        if (auto p = what.find(": ", what.find("parse error")); p != std::string::npos)
            what = what.substr(p + 2);
        fail(text, byte + skip, name, what, error);
    } catch (const DepthExceeded& d) {
        // This exception carries no position, so the error points at the start of the document.
        fail(text, skip, name, format("nesting deeper than {0} levels", maxDepth), error);
        (void)d;
    } catch (const std::exception& e) {
        fail(text, skip, name, e.what(), error);
    }
    // The builder may have left a partial tree in out, so it is reset. The size check above
    // returns earlier and leaves out as it was.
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
    // An indent of -1 puts everything on one line. The replace handler swaps invalid UTF-8 for the
    // replacement character, where the default would throw.
    return root_.dump(indented ? 4 : -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool readTextFile(const std::string& path, std::string& out) {
    // Binary mode keeps line endings unchanged, so byte offsets in parse errors match the file.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log::error("Cannot open file " + path);
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    // Tests the input stream for a real read error. Copying an empty file sets the fail bit on ss
    // instead, so it still succeeds with empty text.
    if (in.bad()) {
        log::error("Cannot read file " + path);
        return false;
    }
    out = ss.str();
    return true;
}

}  // namespace engine
