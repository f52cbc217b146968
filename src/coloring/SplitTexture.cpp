#include "coloring/SplitTexture.hpp"

#include <algorithm>
#include <cstring>

namespace OrvoBase::Core::GameTemplates::Coloring {

std::vector<uint8_t> SplitTexture::fillableMap(const engine::Picture& page) {
    std::vector<uint8_t> out(page.pixelCount(), 0);
    if (page.format() == engine::PixelFormat::R8) return out;  // no alpha 255 with colour: nothing fillable
    const uint8_t* p = page.data();
    for (size_t i = 0, n = out.size(); i < n; ++i, p += 4)
        out[i] = static_cast<uint8_t>(p[3] == 255 && p[0] >= 56 && p[1] >= 56 && p[2] >= 56);
    return out;
}

SplitTexture::SplitTexture(const engine::Picture& page)
    : SplitTexture(fillableMap(page), page.width(), page.height()) {}

SplitTexture::SplitTexture(std::vector<uint8_t> fillable, int width, int height)
    : width_(std::max(0, width)), height_(std::max(0, height)), fill_(std::move(fillable)) {
    fill_.resize(pixelCount(), 0);
    for (auto& b : fill_) b = b ? 1 : 0;
    labels_.assign(pixelCount(), kNone);
}

size_t SplitTexture::memoryBytes() const {
    return fill_.capacity() + labels_.capacity() * sizeof(uint32_t) + regions_.capacity() * sizeof(SplitRegion) +
           stack_.capacity() * sizeof(Seed);
}

void SplitTexture::claimRow(int y, int xl, int xr, SplitRegion& r) {
    const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width_);
    std::memset(fill_.data() + row + xl, 0, static_cast<size_t>(xr - xl + 1));
    std::fill(labels_.begin() + static_cast<std::ptrdiff_t>(row + xl),
              labels_.begin() + static_cast<std::ptrdiff_t>(row + xr + 1), r.label);
    r.pixelCount += static_cast<size_t>(xr - xl + 1);
    r.minX = std::min(r.minX, xl);
    r.maxX = std::max(r.maxX, xr);
    r.minY = std::min(r.minY, y);
    r.maxY = std::max(r.maxY, y);
}

// Pushes the start of every fillable run of row y that overlaps [xl, xr].
void SplitTexture::pushRuns(int y, int xl, int xr) {
    if (y < 0 || y >= height_) return;
    const uint8_t* row = fill_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
    int x = xl;
    while (x <= xr) {
        const void* hit = std::memchr(row + x, 1, static_cast<size_t>(xr - x + 1));
        if (!hit) return;
        x = static_cast<int>(static_cast<const uint8_t*>(hit) - row);
        stack_.push_back({x, y});
        while (x <= xr && row[x]) ++x;
    }
}

bool SplitTexture::drain(const std::function<bool()>& outOfTime) {
    unsigned work = 0;
    while (!stack_.empty()) {
        if (outOfTime && (++work & 127u) == 0 && outOfTime()) return false;
        Seed s = stack_.back();
        stack_.pop_back();
        const uint8_t* row = fill_.data() + static_cast<size_t>(s.y) * static_cast<size_t>(width_);
        if (!row[s.x]) continue;
        int xl = s.x, xr = s.x;
        while (xl > 0 && row[xl - 1]) --xl;
        while (xr < width_ - 1 && row[xr + 1]) ++xr;
        claimRow(s.y, xl, xr, current_);
        pushRuns(s.y - 1, xl, xr);
        pushRuns(s.y + 1, xl, xr);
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
        current_.minX = current_.minY = INT32_MAX;
        current_.maxX = current_.maxY = -1;
        stack_.push_back({x, y});
        inProgress_ = true;
        scan_ = i + 1;
    }
}

bool SplitTexture::split(int x, int y, SplitRegion& out) {
    out = SplitRegion{};
    out.label = newLabel();
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    const size_t n = static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(width_);
    current_ = out;
    current_.minX = current_.maxX = x;
    current_.minY = current_.maxY = y;
    if (fill_[n]) {
        stack_.push_back({x, y});
    } else {
        // The seed belongs to its region even when it is not fillable, or already visited.
        if (labels_[n] == kNone) labels_[n] = current_.label;
        else current_.extraPixel = static_cast<int64_t>(n);
        current_.pixelCount = 1;
        const size_t w = static_cast<size_t>(width_);
        if (y < height_ - 1 && fill_[n + w]) stack_.push_back({x, y + 1});
        if (y > 0 && fill_[n - w]) stack_.push_back({x, y - 1});
        if (x < width_ - 1 && fill_[n + 1]) stack_.push_back({x + 1, y});
        if (x > 0 && fill_[n - 1]) stack_.push_back({x - 1, y});
    }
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
