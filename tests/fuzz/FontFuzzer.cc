// TrueType bytes through the font loader and the text layer (shaping, bidirectional ordering, glyph
// rasterising into the atlas); input that is no font is laid out as UTF-8 text with the default
// font. Either way: glyphs or a logged refusal, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCommon.hpp"
#include "engine/ui/Font.hpp"
#include "engine/ui/TextLayout.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    engine::TextSettings settings;
    settings.wrap = true;
    settings.wrapWidth = 120;
    std::string text = "Play \xd8\xa7\xd9\x84\xd8\xb9\xd8\xa8 12 \xe2\x80\x8f!";
    const bool looksLikeFont = size >= 4 && (bytes.substr(0, 4) == std::string_view("\0\1\0\0", 4) ||
                                             bytes.substr(0, 4) == "OTTO" || bytes.substr(0, 4) == "true");
    if (looksLikeFont) {
        // Fonts are cached by path: one file name, the cache emptied each time.
        engine::Font::clearCache();
        const auto path = fuzz::scratch() / "fuzz.ttf";
        fuzz::writeFile(path, bytes);
        settings.font = engine::Font::load(path.string());
        if (!settings.font) return 0;
    } else {
        text.assign(bytes);
    }
    auto laid = engine::layoutText(text, settings);
    for (int line = 0; line < static_cast<int>(laid.lineWidths.size()); ++line)
        (void)laid.visualClusters(line);
    return 0;
}
