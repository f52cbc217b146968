#pragma once
// One paintable layer: an RGBA copy of a source picture, a mask aligned with it, a brush, strokes and
// single stamps in layer-pixel space, fills, an undo recorder and read-back. All painting is CPU work;
// the renderer uploads dirtyRect() and clears it with takeDirtyRect().
//
// Positions are layer pixels with integer coordinates at pixel centres: (0, 0) is the bottom-left
// pixel. A component that shows the layer on screen projects touches itself and calls down / held /
// up with StrokeSource::Touch, or sets a screen projection and uses the pointer* calls.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Types.hpp"
#include "engine/image/Picture.hpp"
#include "engine/paint/Brush.hpp"
#include "engine/paint/PaintSurface.hpp"
#include "engine/paint/UndoRecorder.hpp"

namespace engine {

// How the renderer samples the layer when it shows it.
enum class DisplayFilter { Point, Bilinear };

// Programmatic strokes win: while one is open, touch strokes on the same layer are refused.
enum class StrokeSource { Programmatic, Touch };

class PaintLayer {
  public:
    PaintLayer();
    ~PaintLayer();
    PaintLayer(const PaintLayer&) = delete;
    PaintLayer& operator=(const PaintLayer&) = delete;

    // ---- Set-up
    // Copies the source (converted to RGBA8) as the layer and keeps it for reinitialise(). The mask
    // (same size; alpha of RGBA8 or the value of R8) defaults to the source's own alpha. origin is the
    // layer's bottom-left pixel on the page (patterns are sampled in page pixels). Clears the history.
    bool initialise(const Picture& source, const Picture* mask = nullptr, Vec2i origin = {0, 0});
    // Paints into a window of a shared canvas instead of a picture of its own: no copy is made, the
    // surface's clip is the mask, and bounds (surface pixels) holds every pixel the clip lets through.
    // The canvas and label map must outlive the layer. Clears the history.
    bool initialiseShared(const PaintSurface& surface, RectInt bounds, Vec2i origin);
    bool shared() const { return shared_; }
    const PaintSurface& surface() const { return surface_; }
    bool initialised() const { return initialised_; }
    // Copies the layer from the kept source again and clears the history.
    void reinitialise();
    bool setMask(const Picture& mask);
    // R8; empty for a layer on a shared canvas (use maskReadBack()).
    const Picture& mask() const { return mask_; }
    RectInt maskBounds() const { return maskBounds_; }
    Vec2i size() const { return {surface_.width, surface_.height}; }
    Vec2i origin() const { return origin_; }
    void setOrigin(Vec2i origin) { origin_ = origin; }

    DisplayFilter displayFilter() const { return filter_; }
    void setDisplayFilter(DisplayFilter f) { filter_ = f; }

    // ---- Read-back
    // The layer itself, no brush preview; empty for a layer on a shared canvas (use readBack()).
    const Picture& picture() const { return layer_; }
    // A copy made on demand, in either mode: the layer (pixels outside a shared layer's clip
    // transparent) and its R8 mask.
    Picture readBack() const;
    Picture maskReadBack() const;
    Picture result() const { return readBack(); }
    RectInt dirtyRect() const { return dirty_; }
    RectInt takeDirtyRect();

    // ---- Brush, tool, mode
    const Brush& brush() const { return brush_; }
    void setBrush(const Brush& b);
    void setBrushColor(Color c) { brush_.color = c; }
    void setBrushSize(float size) { brush_.size = clampBrushSize(size); }
    void setStampTexture(std::shared_ptr<const Picture> texture);
    void setHardness(float h);
    void setAngle(float degrees);
    // Footprint width in layer pixels and the stroke spacing max(1, 0.1 x width).
    float stampDiameter() const;
    float spacing() const;
    PaintMode mode() const { return mode_; }
    void setMode(PaintMode m) { mode_ = m; }
    PaintTool tool() const { return tool_; }
    void setTool(PaintTool t) { tool_ = t; }
    const PatternSettings& pattern() const { return pattern_; }
    void setPattern(const PatternSettings& p) { pattern_ = p; }
    void setUsePattern(bool on) { pattern_.usePattern = on; }
    void setPatternTexture(std::shared_ptr<const Picture> t) {
        pattern_.texture = std::move(t);
        patternMissingLogged_ = false;
    }
    void setPatternScale(Vec2 s) { pattern_.scale = s; }

    // A disabled layer ignores strokes and single stamps.
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);

    // ---- Strokes in layer pixels
    // Down opens a stroke (and an undo step when recording) without stamping. Held stamps at p when
    // the stroke has no stamp yet or p equals the previous held point; otherwise at every spacing step
    // from the last stamp, carrying the remainder. Each returns false when refused.
    bool down(Vec2 p, StrokeSource source = StrokeSource::Programmatic);
    bool held(Vec2 p, float pressure = 1.f, StrokeSource source = StrokeSource::Programmatic);
    bool up(StrokeSource source = StrokeSource::Programmatic);
    // Ends any stroke and closes the undo step.
    void finishPainting();
    bool strokeOpen() const { return stroke_.open; }
    bool programmaticStrokeOpen() const {
        return stroke_.open && stroke_.source == StrokeSource::Programmatic;
    }
    // One stamp centred on a pixel, no spacing; its own undo step when recording.
    bool stampAt(int x, int y, float pressure = 1.f);
    // Fills the whole layer with one colour through the mask; one undo step when recording.
    void fill(Color c);

    // ---- Screen-space programmatic calls through a projection set by the owning component
    using ScreenProjection = std::function<std::optional<Vec2>(Vec2 screen)>;
    void setScreenProjection(ScreenProjection p) { projection_ = std::move(p); }
    bool pointerDown(Vec2 screen, int finger);
    bool pointerHeld(Vec2 screen, int finger, float pressure = 1.f);
    bool pointerUp(Vec2 screen, int finger);
    // Painting is applied at once; render exists for callers that flush, and does nothing here.
    void render() {}

    // ---- Undo
    UndoRecorder& recorder() { return *recorder_; }
    const UndoRecorder& recorder() const { return *recorder_; }
    bool canUndo() const { return recorder_->canUndo(); }
    bool canRedo() const { return recorder_->canRedo(); }
    bool undo();
    bool redo();

    // Stamps applied since set-up (a diagnostic for callers and tests).
    uint64_t stampCount() const { return stamps_; }

    // Exact integer "over" of a straight-alpha colour with alpha a onto dst (RGBA8); an opaque
    // destination stays at alpha 255.
    static void blendOver(uint8_t* dst, uint8_t r, uint8_t g, uint8_t b, uint32_t a);

  private:
    struct Stroke {
        bool open = false;
        StrokeSource source = StrokeSource::Programmatic;
        int finger = -1;
        bool hasStamp = false;
        Vec2 lastHeld{0, 0};
        float carry = 0.f;  // distance walked since the last stamp
    };
    struct Analysis;
    struct StampMap;

    void resetHistory();
    void stamp(Vec2 p, float pressure);
    const Analysis& analysis(const Picture& tex);
    void applySpan(int y, int x0, int n, const uint8_t* cov, uint8_t constCov, const uint8_t* rgb);
    void markDirty(const RectInt& r) { dirty_ = unite(dirty_, r); }
    void endStroke();

    // Rows of the pixels a span may paint (the mask row, or the clip made from the label map).
    const uint8_t* maskRow(int y, int x0, int n);

    Picture source_;
    Picture layer_;
    Picture mask_;
    PaintSurface surface_;
    bool shared_ = false;
    std::vector<uint8_t> clipRow_;
    RectInt maskBounds_{};
    Vec2i origin_{0, 0};
    bool initialised_ = false;
    bool enabled_ = true;
    DisplayFilter filter_ = DisplayFilter::Bilinear;
    RectInt dirty_{};

    Brush brush_;
    PaintMode mode_ = PaintMode::Default;
    PaintTool tool_ = PaintTool::Brush;
    PatternSettings pattern_;
    Stroke stroke_;
    ScreenProjection projection_;
    std::unique_ptr<UndoRecorder> recorder_;
    uint64_t stamps_ = 0;

    std::unique_ptr<Analysis> analysis_;
    std::unique_ptr<StampMap> map_;
    std::vector<uint8_t> rowCov_, rowRgb_;
    std::vector<int> patX_;
    Color32 bc_{};
    bool usePattern_ = false;
    bool patternMissingLogged_ = false;
};

}  // namespace engine
