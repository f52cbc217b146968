#include "engine/paint/UndoRecorder.hpp"

#include <algorithm>
#include <cstring>

namespace engine {
namespace {

struct Registry {
    std::vector<UndoRecorder*> recorders;
    size_t total = 0;
    size_t budget = UndoRecorder::kDefaultBudget;
    uint64_t nextSeq = 1;
};

Registry& registry() {
    static Registry r;
    return r;
}

// Runs of equal words are (count, value); other words are a literal block (0x80000000 | count, ...).
void encodeRle(const uint32_t* w, size_t n, std::vector<uint32_t>& out) {
    out.clear();
    size_t i = 0, litStart = 0;
    auto flushLiteral = [&](size_t end) {
        if (end > litStart) {
            out.push_back(0x80000000u | uint32_t(end - litStart));
            out.insert(out.end(), w + litStart, w + end);
        }
    };
    while (i < n) {
        size_t j = i + 1;
        while (j < n && w[j] == w[i]) ++j;
        if (j - i >= 3) {
            flushLiteral(i);
            out.push_back(uint32_t(j - i));
            out.push_back(w[i]);
            litStart = j;
        }
        i = j;
    }
    flushLiteral(n);
}

// XORs the decoded words into dst (n words).
void xorRle(const std::vector<uint32_t>& rle, uint32_t* dst, size_t n) {
    size_t pos = 0, k = 0;
    while (k < rle.size() && pos < n) {
        uint32_t h = rle[k++];
        if (h & 0x80000000u) {
            size_t c = std::min<size_t>(h & 0x7fffffffu, n - pos);
            for (size_t i = 0; i < c; ++i) dst[pos + i] ^= rle[k + i];
            k += h & 0x7fffffffu;
            pos += c;
        } else {
            uint32_t v = rle[k++];
            size_t c = std::min<size_t>(h, n - pos);
            if (v)
                for (size_t i = 0; i < c; ++i) dst[pos + i] ^= v;
            pos += c;
        }
    }
}

}  // namespace

UndoRecorder::UndoRecorder(Picture& target) : pic_(target) {
    registry().recorders.push_back(this);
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
    tilesX_ = (pic_.width() + kTileSize - 1) / kTileSize;
    tilesY_ = (pic_.height() + kTileSize - 1) / kTileSize;
}

RectInt UndoRecorder::tileRect(int tile) const {
    int tx = tile % tilesX_, ty = tile / tilesX_;
    RectInt r{tx * kTileSize, ty * kTileSize, kTileSize, kTileSize};
    return intersect(r, pic_.bounds());
}

void UndoRecorder::readTile(int tile, std::vector<uint32_t>& out) const {
    RectInt r = tileRect(tile);
    out.resize(size_t(r.width) * r.height);
    for (int y = 0; y < r.height; ++y)
        std::memcpy(out.data() + size_t(y) * r.width, pic_.row(r.y + y) + size_t(r.x) * 4, size_t(r.width) * 4);
}

void UndoRecorder::beginStep() {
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
    RectInt r = intersect(rect, pic_.bounds());
    if (r.empty()) return;
    open_ = true;
    Step& top = steps_.back();
    int tx0 = r.x / kTileSize, ty0 = r.y / kTileSize;
    int tx1 = (r.x + r.width - 1) / kTileSize, ty1 = (r.y + r.height - 1) / kTileSize;
    for (int ty = ty0; ty <= ty1; ++ty)
        for (int tx = tx0; tx <= tx1; ++tx) {
            int tile = ty * tilesX_ + tx;
            auto [it, fresh] = before_.try_emplace(tile);
            if (!fresh) continue;
            readTile(tile, it->second);
            // Reopening a closed step: its delta turns the current tile back into the pre-step one.
            auto d = std::lower_bound(top.tiles.begin(), top.tiles.end(), tile,
                                      [](const TileDelta& t, int v) { return t.tile < v; });
            if (d != top.tiles.end() && d->tile == tile) xorRle(d->rle, it->second.data(), it->second.size());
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
    for (auto& [tile, words] : before_) {
        readTile(tile, now);
        for (size_t i = 0; i < now.size(); ++i) words[i] ^= now[i];
        bool unchanged = std::all_of(words.begin(), words.end(), [](uint32_t v) { return v == 0; });
        auto d = std::lower_bound(top.tiles.begin(), top.tiles.end(), tile,
                                  [](const TileDelta& t, int v) { return t.tile < v; });
        bool present = d != top.tiles.end() && d->tile == tile;
        if (unchanged) {
            if (present) top.tiles.erase(d);
            continue;
        }
        if (!present) d = top.tiles.insert(d, TileDelta{tile, {}});
        encodeRle(words.data(), words.size(), d->rle);
        d->rle.shrink_to_fit();
    }
    before_.clear();
    recount();
    enforceBudget();
}

void UndoRecorder::recount() {
    size_t total = 0;
    auto add = [&](const Step& s) {
        size_t b = sizeof(Step);
        for (const auto& t : s.tiles) b += sizeof(TileDelta) + t.rle.size() * 4;
        total += b;
    };
    for (const auto& s : steps_) add(s);
    for (const auto& s : redo_) add(s);
    setBytes(total);
}

RectInt UndoRecorder::applyStep(const Step& s) {
    RectInt changed{};
    std::vector<uint32_t> words;
    for (const auto& t : s.tiles) {
        RectInt r = tileRect(t.tile);
        readTile(t.tile, words);
        xorRle(t.rle, words.data(), words.size());
        for (int y = 0; y < r.height; ++y)
            std::memcpy(pic_.row(r.y + y) + size_t(r.x) * 4, words.data() + size_t(y) * r.width, size_t(r.width) * 4);
        changed = unite(changed, r);
    }
    return changed;
}

RectInt UndoRecorder::undo() {
    closeStep();
    if (steps_.empty()) return {};
    Step s = std::move(steps_.back());
    steps_.pop_back();
    RectInt r = applyStep(s);
    redo_.push_back(std::move(s));
    return r;
}

RectInt UndoRecorder::redo() {
    closeStep();
    if (redo_.empty()) return {};
    Step s = std::move(redo_.back());
    redo_.pop_back();
    RectInt r = applyStep(s);
    steps_.push_back(std::move(s));
    return r;
}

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
                    r->redo_.erase(r->redo_.begin());
                    r->recount();
                    victim = r;
                    break;
                }
            if (!victim) return;
            continue;
        }
        // Dropping the oldest step merges it into the base: pixels stay as they are.
        victim->steps_.pop_front();
        victim->recount();
    }
}

}  // namespace engine
