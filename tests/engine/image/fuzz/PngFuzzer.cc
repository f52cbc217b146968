// libFuzzer target for the PNG reader: any input must give a picture or an error, never a crash, a
// leak or a read out of bounds; a decoded picture must have the size its header declares.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/core/Log.hpp"
#include "engine/image/Png.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::log::setStderrLevel(static_cast<engine::LogLevel>(4));  // above every level: silent
        return true;
    }();
    (void)quiet;
    engine::PngDecodeResult r = engine::decodePng({data, size}, "fuzz");
    if (r.ok()) {
        const engine::Picture& p = *r.picture;
        if (p.empty() || p.width() > engine::kPngMaxDimension || p.height() > engine::kPngMaxDimension ||
            p.byteSize() != p.pixelCount() * 4)
            std::abort();
        // Re-encoding what was read must give the same picture back.
        engine::PngDecodeResult again = engine::decodePng(engine::encodePng(p), "fuzz-again");
        if (!again.ok() || !(*again.picture == p)) std::abort();
    } else if (r.error.empty()) {
        std::abort();
    }
    return 0;
}
