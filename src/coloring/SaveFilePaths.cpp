/*
 * Checks folder and file parts, then joins them under the save folder. relative() validates and
 * logs a refusal; absolute() builds on it and puts the persistent data folder in front. A refusal
 * comes back as an empty optional, so callers must test the result before using it.
 */
#include "coloring/SaveFilePaths.hpp"

#include "engine/core/Log.hpp"
#include "engine/platform/Paths.hpp"

namespace OrvoBase::Core::GameTemplates::Coloring {

namespace {

// A folder part may end in one "/" ("Stickers/"): joining it adds no second separator.
std::string_view trimmed(std::string_view part) {
    // A lone "/" keeps its slash, so partValid still refuses it by its first character. Only one
    // slash goes: "a//" becomes "a/" and fails on its empty last folder.
    if (part.size() > 1 && part.back() == '/') part.remove_suffix(1);
    return part;
}

bool partValid(std::string_view raw) {
    const std::string_view part = trimmed(raw);
    if (part.empty() || part.front() == '/') return false;
    if (part.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    // The "<=" lets the loop see an empty folder after a final "/": for "a/" the second round
    // starts at 2, the size, and finds nothing there.
    while (start <= part.size()) {
        size_t end = part.find('/', start);
        if (end == std::string_view::npos) end = part.size();
        std::string_view seg = part.substr(start, end - start);
        if (seg.empty() || seg == "." || seg == "..") return false;
        start = end + 1;
    }
    return true;
}

std::string describe(const std::vector<std::string_view>& parts) {
    std::string out;
    for (auto p : parts) {
        if (!out.empty()) out += ", ";
        out += '"';
        // A NUL is written out as \0 so that the log line shows why the part was refused.
        for (char c : p) out += c == '\0' ? std::string("\\0") : std::string(1, c);
        out += '"';
    }
    return out;
}

}  // namespace

bool SaveFilePaths::valid(const std::vector<std::string_view>& parts) {
    if (parts.empty()) return false;
    for (auto p : parts)
        if (!partValid(p)) return false;
    return true;
}

std::optional<std::string> SaveFilePaths::relative(const std::vector<std::string_view>& parts) {
    if (!valid(parts)) {
        engine::log::error(engine::format("SaveFilePaths: refused path parts {0}", describe(parts)));
        return std::nullopt;
    }
    std::string out = kFolder;
    for (auto p : parts) out = engine::Paths::join(out, trimmed(p));
    return out;
}

std::optional<std::string> SaveFilePaths::absolute(const std::vector<std::string_view>& parts) {
    auto rel = relative(parts);
    if (!rel) return std::nullopt;
    const std::string& root = engine::Paths::persistentDataPath();
    if (root.empty()) {
        engine::log::error(engine::format("SaveFilePaths: no persistent data folder for {0}", *rel));
        return std::nullopt;
    }
    return engine::Paths::join(root, *rel);
}

}  // namespace OrvoBase::Core::GameTemplates::Coloring
