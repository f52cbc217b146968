/*
 * Parses "#" followed by 3, 4, 6 or 8 hex digits into a colour, opaque when no alpha is given;
 * other text yields an empty optional.
 */
#include "engine/image/HtmlColor.hpp"

#include "engine/image/ColorConvert.hpp"

namespace engine {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<Color32> parseHtmlColor32(std::string_view text) {
    if (text.empty() || text[0] != '#') return std::nullopt;
    std::string_view h = text.substr(1);
    int d[8];
    // Stops at 8 digits to stay inside d; longer text then fails in the switch, which goes by the
    // full length.
    for (size_t i = 0; i < h.size() && i < 8; ++i) {
        d[i] = hexValue(h[i]);
        if (d[i] < 0) return std::nullopt;
    }
    auto b = [](int v) { return static_cast<uint8_t>(v); };
    switch (h.size()) {
        // One digit stands for a doubled pair: 8 gives 8 * 17 = 136, the same as 88 in the long
        // form.
        case 3:
            return Color32{b(d[0] * 17), b(d[1] * 17), b(d[2] * 17), 255};
        case 4:
            return Color32{b(d[0] * 17), b(d[1] * 17), b(d[2] * 17), b(d[3] * 17)};
        case 6:
            return Color32{b(d[0] * 16 + d[1]), b(d[2] * 16 + d[3]), b(d[4] * 16 + d[5]), 255};
        case 8:
            return Color32{b(d[0] * 16 + d[1]), b(d[2] * 16 + d[3]), b(d[4] * 16 + d[5]),
                           b(d[6] * 16 + d[7])};
        default:
            return std::nullopt;
    }
}

std::optional<Color> parseHtmlColor(std::string_view text) {
    auto c = parseHtmlColor32(text);
    if (!c) return std::nullopt;
    return toColor(*c);
}

}  // namespace engine
