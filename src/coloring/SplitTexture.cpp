/*
 * Turns a page into a byte map of fillable pixels and groups them into labelled regions. fill_
 * doubles as the list of work left: a byte is 1 while its pixel waits and 0 once it is settled.
 * autoSplit and split push seeds on stack_, drain pops them and grows current_, and pushRuns adds
 * the runs of the neighbouring rows. Both searches share stack_ and current_, so split must not
 * run while autoSplit is paused inside a region.
 */
#include "coloring/SplitTexture.hpp"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace OrvoBase::Core::GameTemplates::Coloring {

// out is the start of the whole map, not of row y0, so slices can be filled separately. y0 must
// not be above y1, since the row count is cast to an unsigned size.
void SplitTexture::fillableRows(const engine::Picture& page, int y0, int y1, uint8_t* out) {
    const size_t w = static_cast<size_t>(page.width());
    if (page.format() == engine::PixelFormat::R8) {  // no alpha 255 with colour: nothing fillable
        std::memset(out + static_cast<size_t>(y0) * w, 0, static_cast<size_t>(y1 - y0) * w);
        return;
    }
    const uint8_t* p = page.row(y0);
    uint8_t* q = out + static_cast<size_t>(y0) * w;
    for (size_t i = 0, n = static_cast<size_t>(y1 - y0) * w; i < n; ++i, p += 4)
        q[i] = static_cast<uint8_t>(p[3] == 255 && p[0] >= 56 && p[1] >= 56 && p[2] >= 56);
}

std::vector<uint8_t> SplitTexture::fillableMap(const engine::Picture& page) {
    std::vector<uint8_t> out(page.pixelCount(), 0);
    fillableRows(page, 0, page.height(), out.data());
    return out;
}

SplitTexture::SplitTexture(const engine::Picture& page)
    : SplitTexture(fillableMap(page), page.width(), page.height()) {}

SplitTexture::SplitTexture(std::vector<uint8_t> fillable, int width, int height)
    : width_(std::max(0, width)), height_(std::max(0, height)), fill_(std::move(fillable)) {
    // A map shorter than the page is padded with unfillable pixels, a longer one is cut, so later
    // indexing by pixel stays in range.
    fill_.resize(pixelCount(), 0);
    // Any non-zero byte becomes 1, eight bytes at a time.
    const size_t words = fill_.size() / 8;
    for (size_t i = 0; i < words; ++i) {
        uint64_t w;
        std::memcpy(&w, fill_.data() + i * 8, 8);
        // Adding 0x7F to a byte's low seven bits sets its top bit when any of them is set, without
        // a carry into the next byte; the "| w" covers 0x80 itself. So 0x05 gives 0x84 and ends as
        // 1, and 0x00 gives 0x7F and ends as 0. The value must be exactly 1 because the searches
        // below look for that byte.
        w = ((((w & 0x7F7F7F7F7F7F7F7Full) + 0x7F7F7F7F7F7F7F7Full) | w) & 0x8080808080808080ull) >> 7;
        std::memcpy(fill_.data() + i * 8, &w, 8);
    }
    for (size_t i = words * 8; i < fill_.size(); ++i) fill_[i] = fill_[i] ? 1 : 0;
    static_assert(kNone == 0);
    // At least one element is requested, because calloc may return null for a size of zero.
    labels_.reset(static_cast<uint32_t*>(std::calloc(std::max<size_t>(1, pixelCount()), sizeof(uint32_t))));
}

size_t SplitTexture::memoryBytes() const {
    return fill_.capacity() + pixelCount() * sizeof(uint32_t) + regions_.capacity() * sizeof(SplitRegion) +
           stack_.capacity() * sizeof(Seed);
}

void SplitTexture::claimRow(int y, int xl, int xr, SplitRegion& r) {
    const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width_);
    // Clearing the bytes is what marks the span visited; a seed still on the stack for one of
    // these pixels is then skipped by drain.
    std::memset(fill_.data() + row + xl, 0, static_cast<size_t>(xr - xl + 1));
    uint32_t* dst = labels_.get() + row + xl;
    const size_t count = static_cast<size_t>(xr - xl + 1);
    if constexpr (sizeof(wchar_t) == sizeof(uint32_t)) {
        // The C library's wide fill is vectorised; wchar_t is a 32-bit unit here.
        std::wmemset(reinterpret_cast<wchar_t*>(dst), static_cast<wchar_t>(r.label), count);
    } else {
        std::fill(dst, dst + count, r.label);
    }
    r.pixelCount += static_cast<size_t>(xr - xl + 1);
    r.minX = std::min(r.minX, xl);
    r.maxX = std::max(r.maxX, xr);
    r.minY = std::min(r.minY, y);
    r.maxY = std::max(r.maxY, y);
}

// Pushes the start of every fillable run of row y that overlaps [xl, xr], found from row y - dir's span.
void SplitTexture::pushRuns(int y, int xl, int xr, int dir, int pxl, int pxr) {
    if (y < 0 || y >= height_) return;
    const uint8_t* row = fill_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
    int x = xl;
    while (x <= xr) {
        const void* hit = std::memchr(row + x, 1, static_cast<size_t>(xr - x + 1));
        if (!hit) return;
        x = static_cast<int>(static_cast<const uint8_t*>(hit) - row);
        // The pushed x is where the run is first met inside [xl, xr]. The run may begin further
        // left, and drain finds its true ends. The search then jumps to the run's end, so each run
        // is pushed once per call.
        stack_.push_back({x, y, dir, pxl, pxr});
        const void* end = std::memchr(row + x, 0, static_cast<size_t>(width_ - x));
        x = end ? static_cast<int>(static_cast<const uint8_t*>(end) - row) : width_;
    }
}

bool SplitTexture::drain(const std::function<bool()>& outOfTime) {
    unsigned work = 0;
    while (!stack_.empty()) {
        // The clock is asked once in 128 seeds, and before the pop, so a pause loses no seed.
        if (outOfTime && (++work & 127u) == 0 && outOfTime()) return false;
        Seed s = stack_.back();
        stack_.pop_back();
        const uint8_t* row = fill_.data() + static_cast<size_t>(s.y) * static_cast<size_t>(width_);
        // Two spans can push the same run; the first one popped claims it whole.
        if (!row[s.x]) continue;
        // Run ends by byte search: the first and last zero around the seed.
        const void* r = std::memchr(row + s.x, 0, static_cast<size_t>(width_ - s.x));
        const int xr = r ? static_cast<int>(static_cast<const uint8_t*>(r) - row) - 1 : width_ - 1;
        // With s.x = 0 the search length is zero and finds nothing, so the run starts at column 0.
        const void* l = memrchr(row, 0, static_cast<size_t>(s.x));
        const int xl = l ? static_cast<int>(static_cast<const uint8_t*>(l) - row) + 1 : 0;
        claimRow(s.y, xl, xr, current_);
        if (s.dir == 0) {
            pushRuns(s.y - 1, xl, xr, -1, xl, xr);
            pushRuns(s.y + 1, xl, xr, 1, xl, xr);
        } else {
            // Onward in full; back toward the parent row only where this span overhangs the parent's.
            pushRuns(s.y + s.dir, xl, xr, s.dir, xl, xr);
            // With a parent span of 10 to 20 and this span at 7 to 25, only 7 to 9 and 21 to 25 of
            // the parent's row are searched again.
            if (xl < s.pxl) pushRuns(s.y - s.dir, xl, s.pxl - 1, -s.dir, xl, xr);
            if (xr > s.pxr) pushRuns(s.y - s.dir, s.pxr + 1, xr, -s.dir, xl, xr);
        }
    }
    return true;
}

bool SplitTexture::autoSplit(const std::function<bool()>& outOfTime) {
    const size_t n = pixelCount();
    for (;;) {
        if (inProgress_) {
            if (!drain(outOfTime)) return false;
            regions_.push_back(current_);
            inProgress_ = false;
            // A finished region is a stopping point too. The answer is true here only if the scan
            // has already passed the last pixel.
            if (outOfTime && outOfTime()) return autoSplitDone();
        }
        if (scan_ >= n) return true;
        const void* hit = std::memchr(fill_.data() + scan_, 1, n - scan_);
        if (!hit) {
            scan_ = n;
            return true;
        }
        const size_t i = static_cast<size_t>(static_cast<const uint8_t*>(hit) - fill_.data());
        const int x = static_cast<int>(i % static_cast<size_t>(width_));
        const int y = static_cast<int>(i / static_cast<size_t>(width_));
        // Every pixel before i is settled, so only the right and upper neighbours can join: without
        // them the region is a single pixel, dropped but visited.
        const bool right = x < width_ - 1 && fill_[i + 1];
        const bool up = y < height_ - 1 && fill_[i + static_cast<size_t>(width_)];
        if (!right && !up) {
            fill_[i] = 0;
            labels_[i] = kDropped;
            scan_ = i + 1;
            continue;
        }
        current_ = SplitRegion{};
        current_.label = newLabel();
        // The box starts inverted, so the first claimed row sets all four sides through min and
        // max.
        current_.minX = current_.minY = INT32_MAX;
        current_.maxX = current_.maxY = -1;
        stack_.push_back({x, y, 0, 0, -1});
        inProgress_ = true;
        scan_ = i + 1;
    }
}

// Grows one region from a given pixel and hands it back in out; it is not added to regions(),
// which is keepRegion's job. A label is used up even when the seed lies outside the page.
bool SplitTexture::split(int x, int y, SplitRegion& out) {
    out = SplitRegion{};
    out.label = newLabel();
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    const size_t n = static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(width_);
    current_ = out;
    current_.minX = current_.maxX = x;
    current_.minY = current_.maxY = y;
    if (fill_[n]) {
        stack_.push_back({x, y, 0, 0, -1});
    } else {
        // The seed belongs to its region even when it is not fillable, or already visited.
        if (labels_[n] == kNone)
            labels_[n] = current_.label;
        else
            current_.extraPixel = static_cast<int64_t>(n);
        // The seed is counted here because claimRow will not see it. The four neighbours are
        // seeded separately, since the fill cannot pass through an unfillable pixel by itself.
        current_.pixelCount = 1;
        const size_t w = static_cast<size_t>(width_);
        if (y < height_ - 1 && fill_[n + w]) stack_.push_back({x, y + 1, 0, 0, -1});
        if (y > 0 && fill_[n - w]) stack_.push_back({x, y - 1, 0, 0, -1});
        if (x < width_ - 1 && fill_[n + 1]) stack_.push_back({x + 1, y, 0, 0, -1});
        if (x > 0 && fill_[n - 1]) stack_.push_back({x - 1, y, 0, 0, -1});
    }
    // An empty function means no time limit, so the stack is empty again on return.
    drain({});
    out = current_;
    return true;
}

std::vector<int> SplitTexture::pixelsOf(const SplitRegion& r) const {
    std::vector<int> out;
    if (r.pixelCount == 0) return out;
    for (int y = r.minY; y <= r.maxY; ++y)
        for (int x = r.minX; x <= r.maxX; ++x) {
            size_t n = static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(width_);
            if (inRegion(r, n)) out.push_back(static_cast<int>(n));
        }
    return out;
}

}  // namespace OrvoBase::Core::GameTemplates::Coloring
