#pragma once
// The region search of a line-art page: a scanline (span) flood fill over a byte map of fillable pixels,
// labelling 4-connected regions in the order of their first pixel in index order (pixel index x + y * W,
// y = 0 the bottom row). Regions of a single pixel are dropped (they stay visited). The work can be sliced:
// autoSplit stops when told it is out of time and goes on from there at the next call.
//
// Memory: one byte per pixel for the fillable map and one 32-bit label per pixel; regions keep only their
// box and pixel count, and masks are read back from the label map.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Types.hpp"
#include "engine/image/Picture.hpp"

namespace OrvoBase::Core::GameTemplates::Coloring {

struct SplitRegion {
    uint32_t label = 0;                            // its value in the label map
    int minX = 0, minY = 0, maxX = -1, maxY = -1;  // inclusive box; empty when pixelCount is 0
    size_t pixelCount = 0;
    // A seed pixel that already belonged to an earlier region (fixed seeds); -1 when none.
    int64_t extraPixel = -1;
    bool empty() const { return pixelCount == 0; }
};

class SplitTexture {
  public:
    static constexpr uint32_t kNone = 0;               // never visited
    static constexpr uint32_t kDropped = 0xFFFFFFFFu;  // a single-pixel region

    SplitTexture() = default;
    // Fillable: alpha 255 and red, green and blue each at least 56.
    explicit SplitTexture(const engine::Picture& page);
    // fillable: one byte per pixel, non-zero = fillable.
    SplitTexture(std::vector<uint8_t> fillable, int width, int height);

    static bool isFillable(engine::Color32 c) { return c.a == 255 && c.r >= 56 && c.g >= 56 && c.b >= 56; }
    static std::vector<uint8_t> fillableMap(const engine::Picture& page);
    // Rows [y0, y1) of the fillable map into out (the whole map's storage), for callers that slice the work.
    static void fillableRows(const engine::Picture& page, int y0, int y1, uint8_t* out);

    int width() const { return width_; }
    int height() const { return height_; }

    // Searches every region from pixel 0 up. outOfTime is asked between pieces of work; when it answers
    // true the call returns false and the next call goes on. True once the whole page is searched.
    bool autoSplit(const std::function<bool()>& outOfTime = {});
    bool autoSplitDone() const { return scan_ >= pixelCount(); }

    // One region from a seed pixel, kept whatever its size: the seed itself (even when it is not
    // fillable) and every fillable pixel reachable from it that no earlier region holds. A seed outside the
    // picture gives an empty region (and false).
    bool split(int x, int y, SplitRegion& out);

    const std::vector<SplitRegion>& regions() const { return regions_; }
    // Appends a region found by split() to regions() (seeded searches keep every seed's region).
    void keepRegion(const SplitRegion& r) { regions_.push_back(r); }
    // Frees the fillable map once the search is over; the labels stay.
    void releaseFillable() {
        std::vector<uint8_t>().swap(fill_);
        std::vector<Seed>().swap(stack_);
    }
    std::span<const uint32_t> labels() const { return {labels_.get(), pixelCount()}; }
    bool inRegion(const SplitRegion& r, size_t n) const {
        return (r.pixelCount > 0 && labels_[n] == r.label) || static_cast<int64_t>(n) == r.extraPixel;
    }
    // The region's pixel indices in index order (tests and tools).
    std::vector<int> pixelsOf(const SplitRegion& r) const;
    // Bytes held beyond the page picture.
    size_t memoryBytes() const;
    size_t pixelCount() const { return static_cast<size_t>(width_) * static_cast<size_t>(height_); }

  private:
    // A run start to fill; dir is +1 or -1 when it was found from the span [pxl, pxr] of row y - dir, whose
    // pixels need no second look, and 0 for a first seed.
    struct Seed {
        int x, y, dir, pxl, pxr;
    };
    struct FreeDeleter {
        void operator()(uint32_t* p) const { std::free(p); }
    };
    uint32_t newLabel() { return nextLabel_++; }
    void claimRow(int y, int xl, int xr, SplitRegion& r);
    void pushRuns(int y, int xl, int xr, int dir, int pxl, int pxr);
    // Fills from the seeds on the stack into current_; false when out of time.
    bool drain(const std::function<bool()>& outOfTime);

    int width_ = 0, height_ = 0;
    std::vector<uint8_t> fill_;  // 1 = fillable and not yet visited
    // kNone, a region label or kDropped; zeroed by calloc, so untouched pages cost nothing until written.
    std::unique_ptr<uint32_t[], FreeDeleter> labels_;
    std::vector<SplitRegion> regions_;
    std::vector<Seed> stack_;
    SplitRegion current_;
    bool inProgress_ = false;
    size_t scan_ = 0;
    uint32_t nextLabel_ = 1;
};

}  // namespace OrvoBase::Core::GameTemplates::Coloring
