#pragma once
// Undo history of one RGBA picture: steps of 64 x 64 tile deltas (the tile before and after the step,
// each run-length encoded, so flat content costs a few words per tile and undo is a plain decode),
// under one memory budget shared by every recorder of the process.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "engine/core/Types.hpp"
#include "engine/image/Picture.hpp"
#include "engine/paint/PaintSurface.hpp"

namespace engine {

class UndoRecorder {
  public:
    static constexpr int kTileSize = 64;
    static constexpr size_t kDefaultBudget = size_t(256) << 20;

    // The picture must outlive the recorder and keep its size; call clear() after resizing it.
    explicit UndoRecorder(Picture& target);
    // Records a window of a shared canvas instead (clear() follows): tiles are in surface pixels, and a
    // clipped surface records and restores only its own pixels, so undo never touches a neighbour's.
    void setSurface(const PaintSurface& surface);
    ~UndoRecorder();
    UndoRecorder(const UndoRecorder&) = delete;
    UndoRecorder& operator=(const UndoRecorder&) = delete;

    // While disabled no new steps open; writes fold into the latest step (or the base when none).
    void setEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }

    // Opens a new step (even if nothing changes afterwards) and clears redo.
    void beginStep();
    // Must be called before pixels of the rect change; any write clears redo.
    void touch(const RectInt& rect);
    // Encodes the open step's tiles; later writes reopen it (folding).
    void closeStep();

    bool canUndo() const { return !steps_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    // Each gives the rect of pixels it changed (empty when nothing was done).
    RectInt undo();
    RectInt redo();
    void clear();

    size_t undoSteps() const { return steps_.size(); }
    size_t redoSteps() const { return redo_.size(); }
    // Encoded bytes of this recorder's steps.
    size_t memoryBytes() const { return bytes_; }

    static void setMemoryBudget(size_t bytes);
    static size_t memoryBudget();
    static size_t totalMemoryBytes();

  private:
    struct TileDelta {
        int tile;
        std::vector<uint32_t> before, after;
    };
    struct Step {
        uint64_t seq = 0;
        std::vector<TileDelta> tiles;  // sorted by tile index
        size_t bytes = 0;
    };

    RectInt tileRect(int tile) const;
    void encodeTile(int tile, std::vector<uint32_t>& out) const;
    RectInt applyStep(const Step& s, bool forward);
    void recount();
    void setBytes(size_t b);
    bool dropOldest(uint64_t& seqOut) const;
    static void enforceBudget();

    int width() const { return surface_.width; }
    int height() const { return surface_.height; }

    Picture& pic_;
    PaintSurface surface_;  // over pic_ unless setSurface was called
    enum : uint8_t { kTileUnknown, kTileInside, kTileOutside, kTileMixed };
    mutable std::vector<uint8_t> tileClip_;  // per tile, for a clipped surface
    bool shared_ = false;
    bool enabled_ = true;
    int tilesX_ = 0, tilesY_ = 0;
    std::deque<Step> steps_;
    std::vector<Step> redo_;
    bool open_ = false;
    std::unordered_map<int, std::vector<uint32_t>> before_;  // encoded pre-step tiles of the open step
    size_t bytes_ = 0;
};

}  // namespace engine
