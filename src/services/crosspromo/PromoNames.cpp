/*
 * Decides whether a string from a list may be fetched, opened, or used as a folder or file name.
 * Both link checks go through schemeOf, which yields a lowercase scheme or an empty string, so
 * "HTTPS" and "https" count alike. isSafeVersion refuses whitespace, so raw version text has to
 * pass through trimVersion first.
 */
#include "services/crosspromo/PromoNames.hpp"

#include <cctype>

#include "engine/platform/OpenUrl.hpp"

namespace crosspromo {

namespace {
std::string schemeOf(const std::string& link) {
    size_t colon = link.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    std::string s = link.substr(0, colon);
    for (char& c : s) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}
}  // namespace

std::string fileNameOf(const std::string& link) {
    size_t slash = link.rfind('/');
    return slash == std::string::npos ? link : link.substr(slash + 1);
}

std::string trimVersion(const std::string& text) {
    size_t end = text.size();
    while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(0, end);
}

bool isSafeVersion(const std::string& v) {
    if (v.empty() || v.size() > 64 || v == "." || v == "..") return false;
    for (unsigned char c : v)
        if (!std::isalnum(c) && c != '.' && c != '_' && c != '-') return false;
    return true;
}

bool isSafeFileName(const std::string& name) {
    if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
    // Reading bytes as unsigned keeps UTF-8 bytes of 0x80 and up from looking like control
    // characters.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') return false;
    return true;
}

bool isDownloadLink(const std::string& link) {
    return schemeOf(link) == "https" && link.size() > 8 && link.compare(5, 3, "://") == 0;
}

std::string openRefusal(const std::string& link) {
    const std::string s = schemeOf(link);
    std::string store = engine::OpenUrl::storeScheme();
    for (char& c : store) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (isDownloadLink(link)) return {};
    // Without the empty test, an empty store scheme would match text that has no scheme.
    if (!s.empty() && s == store) return {};
    return s.empty() ? "not a link" : "scheme '" + s + "' is not opened";
}

}  // namespace crosspromo
