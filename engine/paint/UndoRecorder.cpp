/*
 * Keeps undo history as encoded copies of the tiles a step changes. touch() stores a tile's code
 * before its first write, closeStep() encodes the same tiles again and keeps those that differ,
 * and undo() and redo() decode one side of those pairs back into the surface while the step moves
 * between two stacks. Callers must therefore call touch() before they write. All recorders add
 * their size to one shared registry, and when its total passes the budget the oldest steps go
 * first, whichever recorder holds them.
 */
#include "engine/paint/UndoRecorder.hpp"

#include <algorithm>
#include <cstring>

namespace engine {
namespace {

// total is the sum of bytes_ over the listed recorders, kept up by setBytes(). nextSeq numbers
// steps across all recorders, so their ages can be compared.
struct Registry {
    std::vector<UndoRecorder*> recorders;
    size_t total = 0;
    size_t budget = UndoRecorder::kDefaultBudget;
    uint64_t nextSeq = 1;
};

Registry& registry() {
    // Built on first use, before the first recorder's constructor ends, so at exit it outlives
    // recorders with static storage.
    static Registry r;
    return r;
}

// Runs of equal words are (count, value); other words are a literal block (0x80000000 | count, ...).
// The encoding is canonical, so equal tiles give equal codes.
void encodeRle(const uint32_t* w, size_t n, std::vector<uint32_t>& out) {
    out.clear();
    size_t i = 0, litStart = 0;
    auto flushLiteral = [&](size_t end) {
        if (end > litStart) {
            out.push_back(0x80000000u | uint32_t(end - litStart));
            out.insert(out.end(), w + litStart, w + end);
        }
    };
    uint32_t pattern[8];
    // For example, 5 5 5 5 7 8 gives 4, 5, then 0x80000002, 7, 8.
    while (i < n) {
        const uint32_t v = w[i];
        size_t j = i + 1;
        if (j + 8 <= n && w[j] == v) {
            std::fill(pattern, pattern + 8, v);
            while (j + 8 <= n && std::memcmp(w + j, pattern, sizeof pattern) == 0) j += 8;
        }
        while (j < n && w[j] == v) ++j;
        // A run of two would take as many words as the pixels themselves and could split a
        // literal, which costs another header, so runs start at three.
        if (j - i >= 3) {
            flushLiteral(i);
            out.push_back(uint32_t(j - i));
            out.push_back(v);
            litStart = j;
        }
        i = j;
    }
    flushLiteral(n);
}

// Decodes into the rect of the surface, row by row; a clipped surface takes only its own pixels.
void decodeRle(const std::vector<uint32_t>& rle, const PaintSurface& surf, const RectInt& r) {
    uint32_t words[UndoRecorder::kTileSize * UndoRecorder::kTileSize];
    size_t pos = 0, k = 0;
    const size_t n = size_t(r.width) * r.height;
    while (k < rle.size() && pos < n) {
        uint32_t h = rle[k++];
        if (h & 0x80000000u) {
            // The count is cut to the room left in words, while k below still moves past the full
            // block.
            size_t c = std::min<size_t>(h & 0x7fffffffu, n - pos);
            std::memcpy(words + pos, rle.data() + k, c * 4);
            k += h & 0x7fffffffu;
            pos += c;
        } else {
            size_t c = std::min<size_t>(h, n - pos);
            std::fill(words + pos, words + pos + c, k < rle.size() ? rle[k] : 0u);
            ++k;
            pos += c;
        }
    }
    uint8_t clip[UndoRecorder::kTileSize];
    for (int y = 0; y < r.height; ++y) {
        uint8_t* dst = surf.at(r.x, r.y + y);
        const uint32_t* src = words + size_t(y) * r.width;
        if (!surf.clipped()) {
            std::memcpy(dst, src, size_t(r.width) * 4);
            continue;
        }
        surf.clipRow(r.y + y, r.x, r.width, clip);
        for (int x = 0; x < r.width; ++x)
            if (clip[x]) std::memcpy(dst + size_t(x) * 4, src + x, 4);
    }
}

}  // namespace

UndoRecorder::UndoRecorder(Picture& target) : pic_(target) {
    registry().recorders.push_back(this);
    clear();
}

void UndoRecorder::setSurface(const PaintSurface& surface) {
    surface_ = surface;
    shared_ = true;
    // Must be emptied here: clear() keeps the classes when the tile count is unchanged, and they
    // would then describe the former surface's clip.
    tileClip_.clear();
    clear();
}

UndoRecorder::~UndoRecorder() {
    setBytes(0);
    auto& r = registry().recorders;
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

void UndoRecorder::setMemoryBudget(size_t bytes) {
    registry().budget = bytes;
    enforceBudget();
}
size_t UndoRecorder::memoryBudget() { return registry().budget; }
size_t UndoRecorder::totalMemoryBytes() { return registry().total; }

void UndoRecorder::setBytes(size_t b) {
    registry().total = registry().total - bytes_ + b;
    bytes_ = b;
}

void UndoRecorder::clear() {
    steps_.clear();
    redo_.clear();
    before_.clear();
    open_ = false;
    setBytes(0);
    if (!shared_) surface_ = PaintSurface{&pic_, {0, 0}, pic_.width(), pic_.height()};
    // Rounded up, so a width of 100 gives two columns, the second 36 pixels wide after tileRect()
    // clips it.
    tilesX_ = (width() + kTileSize - 1) / kTileSize;
    tilesY_ = (height() + kTileSize - 1) / kTileSize;
    // The clip classes stay valid while the surface does (setSurface clears them).
    if (tileClip_.size() != size_t(tilesX_) * size_t(tilesY_))
        tileClip_.assign(size_t(tilesX_) * size_t(tilesY_), kTileUnknown);
}

RectInt UndoRecorder::tileRect(int tile) const {
    int tx = tile % tilesX_, ty = tile / tilesX_;
    RectInt r{tx * kTileSize, ty * kTileSize, kTileSize, kTileSize};
    return intersect(r, surface_.bounds());
}

// Encodes the tile as it stands now. Equal content must give equal codes, because closeStep()
// compares codes, not pixels.
void UndoRecorder::encodeTile(int tile, std::vector<uint32_t>& out) const {
    RectInt r = tileRect(tile);
    const size_t n = size_t(r.width) * r.height;
    uint8_t clip[kTileSize * kTileSize];
    size_t inside = n;
    // The clip never changes, so each tile is classified once: wholly inside, wholly outside or mixed.
    uint8_t& kind = tileClip_[size_t(tile)];
    if (surface_.clipped() && kind != kTileInside) {
        if (kind == kTileOutside) {
            // One run of zeros whatever the pixels hold, so the before and after codes match and
            // closeStep() records nothing.
            out.assign({uint32_t(n), 0u});
            return;
        }
        inside = 0;
        for (int y = 0; y < r.height; ++y) {
            uint8_t* c = clip + size_t(y) * r.width;
            surface_.clipRow(r.y + y, r.x, r.width, c);
            // Counts a byte only if its top bit is set, which agrees with the nonzero tests
            // elsewhere as long as clipRow() writes 0 or at least 128.
            for (int x = 0; x < r.width; ++x) inside += c[x] >> 7;
        }
        kind = inside == n ? kTileInside : inside == 0 ? kTileOutside : kTileMixed;
        if (inside == 0) {  // none of this surface's pixels
            out.assign({uint32_t(n), 0u});
            return;
        }
    }
    if (inside == n) {
        // Uniform tiles (most of a flat page) are checked in place and coded as one run.
        uint32_t first;
        std::memcpy(&first, surface_.at(r.x, r.y), 4);
        uint32_t pattern[kTileSize];
        std::fill(pattern, pattern + r.width, first);
        bool uniform = true;
        for (int y = 0; y < r.height && uniform; ++y)
            uniform = std::memcmp(surface_.at(r.x, r.y + y), pattern, size_t(r.width) * 4) == 0;
        if (uniform) {
            out.assign({uint32_t(n), first});
            return;
        }
    }
    uint32_t words[kTileSize * kTileSize];
    for (int y = 0; y < r.height; ++y) {
        uint32_t* w = words + size_t(y) * r.width;
        std::memcpy(w, surface_.at(r.x, r.y + y), size_t(r.width) * 4);
        if (inside == n) continue;
        // Other regions' pixels are recorded as zero: their changes are no change of this surface.
        const uint8_t* c = clip + size_t(y) * r.width;
        for (int x = 0; x < r.width; ++x) w[x] &= c[x] ? 0xFFFFFFFFu : 0u;
    }
    encodeRle(words, n, out);
}

void UndoRecorder::beginStep() {
    // Ends the previous step first, so its after codes are taken before any write of the new step.
    closeStep();
    redo_.clear();
    Step s;
    s.seq = registry().nextSeq++;
    steps_.push_back(std::move(s));
    open_ = true;
    recount();
}

void UndoRecorder::touch(const RectInt& rect) {
    if (!redo_.empty()) {
        redo_.clear();
        recount();
    }
    if (steps_.empty()) return;  // into the base: nothing to remember
    RectInt r = intersect(rect, surface_.bounds());
    if (r.empty()) return;
    open_ = true;
    Step& top = steps_.back();
    int tx0 = r.x / kTileSize, ty0 = r.y / kTileSize;
    // The last pixel decides, not the end: x = 60 with width 4 ends at pixel 63, so only column 0
    // is touched.
    int tx1 = (r.x + r.width - 1) / kTileSize, ty1 = (r.y + r.height - 1) / kTileSize;
    for (int ty = ty0; ty <= ty1; ++ty)
        for (int tx = tx0; tx <= tx1; ++tx) {
            int tile = ty * tilesX_ + tx;
            // Only the first touch since the step opened is encoded; a later one would store
            // pixels the step has already changed.
            auto [it, fresh] = before_.try_emplace(tile);
            if (!fresh) continue;
            // Reopening a closed step: a tile it already holds keeps its pre-step code.
            auto d = std::lower_bound(top.tiles.begin(), top.tiles.end(), tile,
                                      [](const TileDelta& t, int v) { return t.tile < v; });
            if (d != top.tiles.end() && d->tile == tile)
                it->second = d->before;
            else
                encodeTile(tile, it->second);
        }
}

void UndoRecorder::closeStep() {
    if (!open_) return;
    open_ = false;
    if (steps_.empty()) {
        before_.clear();
        return;
    }
    Step& top = steps_.back();
    std::vector<uint32_t> now;
    // In tile order, so each new delta goes in at the end of the sorted list, not in its middle.
    std::vector<std::pair<int, std::vector<uint32_t>*>> order;
    order.reserve(before_.size());
    for (auto& [tile, before] : before_) order.emplace_back(tile, &before);
    std::sort(order.begin(), order.end());
    for (auto& [tile, beforePtr] : order) {
        std::vector<uint32_t>& before = *beforePtr;
        encodeTile(tile, now);
        auto d = std::lower_bound(top.tiles.begin(), top.tiles.end(), tile,
                                  [](const TileDelta& t, int v) { return t.tile < v; });
        bool present = d != top.tiles.end() && d->tile == tile;
        // A tile that ended as it began needs no delta, and one recorded before a reopening is
        // removed.
        if (now == before) {
            if (present) top.tiles.erase(d);
            continue;
        }
        if (!present) d = top.tiles.insert(d, TileDelta{tile, {}, {}});
        d->before = std::move(before);
        // Copied rather than moved, so now keeps its storage for the next tile.
        d->after = now;
        d->before.shrink_to_fit();
        d->after.shrink_to_fit();
    }
    before_.clear();
    recount();
    // open_ is already false, so the step just closed can be dropped too if it alone exceeds the
    // budget.
    enforceBudget();
}

// Counts anew from all steps on both stacks. A tile going from one flat colour to another adds
// sizeof(TileDelta) plus 16 bytes, two words for each side.
void UndoRecorder::recount() {
    size_t total = 0;
    auto add = [&](const Step& s) {
        size_t b = sizeof(Step);
        for (const auto& t : s.tiles) b += sizeof(TileDelta) + (t.before.size() + t.after.size()) * 4;
        total += b;
    };
    for (const auto& s : steps_) add(s);
    for (const auto& s : redo_) add(s);
    setBytes(total);
}

RectInt UndoRecorder::applyStep(const Step& s, bool forward) {
    RectInt changed{};
    for (const auto& t : s.tiles) {
        RectInt r = tileRect(t.tile);
        decodeRle(forward ? t.after : t.before, surface_, r);
        // Grows by whole tiles, so one changed pixel can report up to 64 x 64.
        changed = unite(changed, r);
    }
    return changed;
}

RectInt UndoRecorder::undo() {
    closeStep();
    // Tested after closeStep(), whose budget check may have dropped the last step.
    if (steps_.empty()) return {};
    Step s = std::move(steps_.back());
    steps_.pop_back();
    RectInt r = applyStep(s, false);
    // The step only changes stacks, so the byte total holds without a recount.
    redo_.push_back(std::move(s));
    return r;
}

RectInt UndoRecorder::redo() {
    closeStep();
    if (redo_.empty()) return {};
    Step s = std::move(redo_.back());
    redo_.pop_back();
    RectInt r = applyStep(s, true);
    steps_.push_back(std::move(s));
    return r;
}

// Only reports the seq of the oldest step that may go; enforceBudget() removes it. An open
// recorder has at least one step, so the subtraction cannot wrap.
bool UndoRecorder::dropOldest(uint64_t& seqOut) const {
    // The open step's snapshot refers to it, so it is never dropped; neither is a lone step's redo.
    size_t limit = open_ ? steps_.size() - 1 : steps_.size();
    if (limit == 0) return false;
    seqOut = steps_.front().seq;
    return true;
}

void UndoRecorder::enforceBudget() {
    Registry& reg = registry();
    while (reg.total > reg.budget) {
        UndoRecorder* victim = nullptr;
        uint64_t best = UINT64_MAX, seq = 0;
        for (UndoRecorder* r : reg.recorders)
            if (r->dropOldest(seq) && seq < best) {
                best = seq;
                victim = r;
            }
        if (!victim) {
            // Only redo history or open steps remain: redo goes next, oldest recorder first.
            for (UndoRecorder* r : reg.recorders)
                if (!r->redo_.empty()) {
                    // The back of redo_ is the next to be redone, so the front is the furthest
                    // away and the rest still apply in order.
                    r->redo_.erase(r->redo_.begin());
                    r->recount();
                    victim = r;
                    break;
                }
            // Nothing but open steps is left, so the total may stay above the budget for now.
            if (!victim) return;
            continue;
        }
        // Dropping the oldest step merges it into the base: pixels stay as they are.
        victim->steps_.pop_front();
        victim->recount();
    }
}

}  // namespace engine
