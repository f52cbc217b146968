/*
 * Paints brush stamps and fills into an RGBA picture, either the layer's own or a region of a
 * shared canvas. Pointer input is projected to layer pixels and goes through down, held and up;
 * held spaces stamps along the path, and stamp cuts each one into row spans that applySpan blends
 * through the mask. Tiles are reported to the undo recorder before their pixels change, and the
 * changed rectangle is then marked dirty. An initialise call has to succeed before strokes, stamps
 * or fills do anything. Scratch rows and stamp caches are members, so calls on one layer must not
 * overlap.
 */
#include "engine/paint/PaintLayer.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.hpp"
#include "engine/image/ColorConvert.hpp"
#include "engine/paint/PaintController.hpp"

namespace engine {
namespace {

// round(x / 255) for 0 <= x <= 65535.
inline uint32_t div255(uint32_t x) {
    // Adding 128 rounds to nearest, and folding in x >> 8 turns a divide by 256 into one by 255:
    // 127 gives 0, 128 gives 1 and 65025 gives 255.
    x += 128;
    return (x + (x >> 8)) >> 8;
}

constexpr int kTile = UndoRecorder::kTileSize;
constexpr int kBlock = 16;
// Footprints up to this many pixels are rasterised once per brush into a coverage map.
constexpr long kMapLimit = 160L * 160L;

// Rounds half up, so 0.5 becomes 128. The ends are tested first so that values outside 0 to 1
// cannot wrap in the cast.
inline uint8_t toCov(float v) { return v <= 0.f ? 0 : v >= 1.f ? 255 : uint8_t(v * 255.f + 0.5f); }

// A non-finite pressure becomes 0, at which stamp returns without painting; this also keeps NaN
// away from toCov, whose two range tests would not stop it.
float sanitisePressure(float p) { return std::isfinite(p) ? std::clamp(p, 0.f, 1.f) : 0.f; }

// Source-over for colours that are not premultiplied by alpha. Red 255 at a = 128 over black of
// alpha 128 gives wd = 16256, outA = 192 and a red of 170.
inline void overPixel(uint8_t* d, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    if (a == 0) return;
    if (a >= 255) {
        d[0] = r;
        d[1] = g;
        d[2] = b;
        d[3] = 255;
        return;
    }
    uint32_t ia = 255 - a;
    uint32_t da = d[3];
    if (da == 255) {
        d[0] = uint8_t(div255(r * a + d[0] * ia));
        d[1] = uint8_t(div255(g * a + d[1] * ia));
        d[2] = uint8_t(div255(b * a + d[2] * ia));
        return;
    }
    uint32_t wd = da * ia;  // destination weight x 255
    uint32_t outA = a + div255(wd);
    if (outA == 0) return;
    uint32_t den = outA * 255, half = den / 2;
    // outA is already rounded, so the quotient can pass 255: white at a = 200 over white of alpha
    // 2 comes to 256, which would wrap to 0 without the min.
    d[0] = uint8_t(std::min<uint32_t>(255, (r * a * 255 + d[0] * wd + half) / den));
    d[1] = uint8_t(std::min<uint32_t>(255, (g * a * 255 + d[1] * wd + half) / den));
    d[2] = uint8_t(std::min<uint32_t>(255, (b * a * 255 + d[2] * wd + half) / den));
    d[3] = uint8_t(outA);
}

}  // namespace

// Stamp texture prepared for sampling: alpha with a one-texel transparent border, nearest RGB, and
// summed-area tables that tell in O(1) whether a texel box is all opaque or all transparent.
struct PaintLayer::Analysis {
    const Picture* tex = nullptr;
    const uint8_t* data = nullptr;
    int tw = 0, th = 0, pw = 0, ph = 0;
    std::vector<uint8_t> alpha;    // pw x ph
    std::vector<int> satNotSolid;  // (pw + 1) x (ph + 1)
    std::vector<int> satNotEmpty;

    // Four table reads give the number of flagged texels in the box. The tables carry an extra
    // zero row and column, so a box starting at 0 needs no special case.
    int sum(const std::vector<int>& s, int x0, int y0, int x1, int y1) const {  // inclusive texel box
        int W = pw + 1;
        return s[size_t(y1 + 1) * W + x1 + 1] - s[size_t(y0) * W + x1 + 1] - s[size_t(y1 + 1) * W + x0] +
               s[size_t(y0) * W + x0];
    }
    // Bilinear alpha at texel coordinates (u, v), texel k centred at k + 0.5; 0 outside.
    float sample(float u, float v) const {
        float fx = u + 0.5f, fy = v + 0.5f;  // into the padded grid, minus the half texel
        // Written as a negated test so that NaN also returns 0. The upper limits keep x0 + 1 and
        // y0 + 1 inside the padded grid for the four reads below.
        if (!(fx >= 0.f && fy >= 0.f && fx < float(pw - 1) && fy < float(ph - 1))) return 0.f;
        int x0 = int(fx), y0 = int(fy);
        float tx = fx - x0, ty = fy - y0;
        const uint8_t* r0 = alpha.data() + size_t(y0) * pw + x0;
        const uint8_t* r1 = r0 + pw;
        float a = r0[0] + (r0[1] - r0[0]) * tx;
        float b = r1[0] + (r1[1] - r1[0]) * tx;
        return (a + (b - a) * ty) * (1.f / 255.f);
    }
    // Box-filtered half-size copies of the alpha (each padded like level 0) for minified stamps.
    struct Mip {
        int pw, ph;
        std::vector<uint8_t> alpha;
    };
    std::vector<Mip> mips;  // mips[0] is half size
    float sampleLevel(int level, float u, float v) const {
        if (level <= 0 || mips.empty()) return sample(u, v);
        const Mip& m = mips[size_t(std::min<int>(level, int(mips.size())) - 1)];
        const float k = float(m.pw - 2) / float(tw);
        float fx = u * k + 0.5f, fy = v * (float(m.ph - 2) / float(th)) + 0.5f;
        if (!(fx >= 0.f && fy >= 0.f && fx < float(m.pw - 1) && fy < float(m.ph - 1))) return 0.f;
        int x0 = int(fx), y0 = int(fy);
        float tx = fx - x0, ty = fy - y0;
        const uint8_t* r0 = m.alpha.data() + size_t(y0) * m.pw + x0;
        const uint8_t* r1 = r0 + m.pw;
        float a = r0[0] + (r0[1] - r0[0]) * tx;
        float b = r1[0] + (r1[1] - r1[0]) * tx;
        return (a + (b - a) * ty) * (1.f / 255.f);
    }
    const uint8_t* rgbAt(float u, float v) const {
        // Coordinates outside the stamp take the nearest edge texel, so pixels on the soft rim
        // still get a stamp colour.
        int x = std::clamp(int(std::floor(u)), 0, tw - 1), y = std::clamp(int(std::floor(v)), 0, th - 1);
        return data + (size_t(y) * tw + x) * 4;
    }
};

// Coverage (and texel colour) of the whole footprint of one brush, reused while the brush is unchanged.
struct PaintLayer::StampMap {
    const Picture* tex = nullptr;
    float size = -1, angle = 0, hardness = 1;
    bool withRgb = false;
    // The map has w = 2 * ex + 1 columns and 2 * ey + 1 rows, with the stamp's centre at (ex, ey).
    int ex = 0, ey = 0, w = 0;
    std::vector<uint8_t> cov;
    std::vector<uint8_t> rgb;
    std::vector<int> first, last;  // per row: the covered columns [first, last), so zeros are skipped
};

// The recorder starts on the layer's own picture; both initialise calls then point it at the
// surface that is really painted.
PaintLayer::PaintLayer() : recorder_(std::make_unique<UndoRecorder>(layer_)) {}

// The controller holds plain pointers, so the layer has to leave its list before the memory goes.
PaintLayer::~PaintLayer() { PaintController::instance().unregisterLayer(this); }

bool PaintLayer::initialise(const Picture& source, const Picture* mask, Vec2i origin) {
    if (source.empty()) {
        log::error("PaintLayer: cannot initialise from an empty picture");
        return false;
    }
    // Both checks come before any member changes, so a refused call leaves the layer as it was.
    if (mask && (mask->width() != source.width() || mask->height() != source.height())) {
        log::error(format("PaintLayer: mask {0}x{1} does not match the layer {2}x{3}", mask->width(),
                          mask->height(), source.width(), source.height()));
        return false;
    }
    endStroke();
    shared_ = false;
    // The converted source is kept apart from layer_ so that reinitialise can bring back the
    // starting pixels.
    source_ = source.converted(PixelFormat::RGBA8);
    layer_ = source_;
    surface_ = PaintSurface{&layer_, {0, 0}, layer_.width(), layer_.height()};
    recorder_->setSurface(surface_);
    origin_ = origin;
    // Has to follow the lines above, because setMask refuses a shared layer and compares the
    // mask's size with layer_. Without a mask the source picture itself is converted into one.
    setMask(mask ? *mask : source_);
    resetHistory();
    initialised_ = true;
    return true;
}

bool PaintLayer::initialiseShared(const PaintSurface& surface, RectInt bounds, Vec2i origin) {
    if (!surface.canvas || surface.canvas->format() != PixelFormat::RGBA8 || surface.width <= 0 ||
        surface.height <= 0 || surface.offset.x < 0 || surface.offset.y < 0 ||
        surface.offset.x + surface.width > surface.canvas->width() ||
        surface.offset.y + surface.height > surface.canvas->height()) {
        log::error("PaintLayer: the shared surface does not lie inside its RGBA canvas");
        return false;
    }
    endStroke();
    shared_ = true;
    // The layer owns no pixels in this mode. Clipping comes from the surface's clipRow instead of
    // mask_, and reinitialise has nothing to restore.
    source_ = Picture();
    layer_ = Picture();
    mask_ = Picture();
    surface_ = surface;
    // stamp and fill clip to maskBounds_, so the intersection stops bounds larger than the surface
    // from leading them outside it.
    maskBounds_ = intersect(bounds, surface_.bounds());
    origin_ = origin;
    recorder_->setSurface(surface_);
    resetHistory();
    initialised_ = true;
    return true;
}

Picture PaintLayer::readBack() const {
    if (!shared_) return layer_;
    Picture out(surface_.width, surface_.height);
    std::vector<uint8_t> clip(size_t(surface_.width));
    for (int y = 0; y < surface_.height; ++y) {
        uint8_t* d = out.row(y);
        const uint8_t* s = surface_.at(0, y);
        // Only pixels with a nonzero clip value are copied, which keeps canvas pixels outside this
        // layer's clip out of the result.
        surface_.clipRow(y, 0, surface_.width, clip.data());
        for (int x = 0; x < surface_.width; ++x)
            if (clip[size_t(x)]) std::memcpy(d + size_t(x) * 4, s + size_t(x) * 4, 4);
    }
    return out;
}

Picture PaintLayer::maskReadBack() const {
    if (!shared_) return mask_;
    Picture out(surface_.width, surface_.height, PixelFormat::R8);
    for (int y = 0; y < surface_.height; ++y) surface_.clipRow(y, 0, surface_.width, out.row(y));
    return out;
}

// Index 0 of the result is column x0. On a shared canvas the pointer leads into clipRow_, so it
// holds only until the next call; applySpan and fill ask again for each row.
const uint8_t* PaintLayer::maskRow(int y, int x0, int n) {
    if (!shared_) return mask_.row(y) + x0;
    if (clipRow_.size() < size_t(n)) clipRow_.resize(size_t(n));
    surface_.clipRow(y, x0, n, clipRow_.data());
    return clipRow_.data();
}

// Restores the pixels and clears the history but keeps the current mask. It has no effect on a
// shared canvas.
void PaintLayer::reinitialise() {
    if (shared_ || source_.empty()) return;
    endStroke();
    layer_ = source_;
    resetHistory();
}

void PaintLayer::resetHistory() {
    recorder_->clear();
    // The whole surface counts as changed, so the next takeDirtyRect covers all of it. This is why
    // surface_ must be set before resetHistory is called.
    dirty_ = surface_.bounds();
}

bool PaintLayer::setMask(const Picture& mask) {
    if (shared_) {
        log::error("PaintLayer: a layer on a shared canvas is clipped by its label map, not a mask");
        return false;
    }
    if (mask.width() != layer_.width() || mask.height() != layer_.height()) {
        log::error(format("PaintLayer: mask {0}x{1} does not match the layer {2}x{3}", mask.width(),
                          mask.height(), layer_.width(), layer_.height()));
        return false;
    }
    mask_ = mask.converted(PixelFormat::R8);
    // These bounds let stamp and fill leave out the rest of the layer; when they are empty,
    // neither changes a pixel.
    maskBounds_ = mask_.alphaBounds();
    return true;
}

// Reading also clears, so a second call returns an empty rectangle until something new is marked.
RectInt PaintLayer::takeDirtyRect() {
    RectInt r = dirty_;
    dirty_ = {};
    return r;
}

// The plain copy brings in b's raw numbers, so size, hardness and angle are put through their
// limits again afterwards.
void PaintLayer::setBrush(const Brush& b) {
    brush_ = b;
    brush_.size = clampBrushSize(b.size);
    setHardness(b.hardness);
    setAngle(b.angle);
}

void PaintLayer::setStampTexture(std::shared_ptr<const Picture> texture) {
    brush_.texture = std::move(texture);
}

// A non-finite hardness falls back to 1, which means no falloff at all.
void PaintLayer::setHardness(float h) { brush_.hardness = std::isfinite(h) ? std::clamp(h, 0.f, 1.f) : 1.f; }

void PaintLayer::setAngle(float degrees) { brush_.angle = std::isfinite(degrees) ? degrees : 0.f; }

float PaintLayer::stampDiameter() const {
    const Picture& t = brush_.texture && !brush_.texture->empty() ? *brush_.texture : *defaultStampTexture();
    // Size is a scale in pixels per texel: 0.5 with a stamp 128 texels wide gives a diameter of 64
    // pixels and a spacing of 6.4.
    return brush_.size * float(t.width());
}

// The floor of one pixel keeps the loop in held advancing for tiny brushes.
float PaintLayer::spacing() const { return std::max(1.f, 0.1f * stampDiameter()); }

void PaintLayer::setEnabled(bool on) {
    enabled_ = on;
    if (!on) endStroke();
}

// ---- Strokes

bool PaintLayer::down(Vec2 p, StrokeSource source) {
    if (!enabled_ || !initialised_) return false;
    // An open programmatic stroke shuts out touch; in any other pairing the new stroke replaces
    // the open one.
    if (stroke_.open && stroke_.source == StrokeSource::Programmatic && source == StrokeSource::Touch)
        return false;
    endStroke();
    stroke_ = {};
    stroke_.open = true;
    stroke_.source = source;
    stroke_.lastHeld = p;
    // Each accepted down begins one undo step, so the stamps of a stroke are recorded together. No
    // stamp is placed yet; the first held does that.
    if (recorder_->enabled()) recorder_->beginStep();
    return true;
}

bool PaintLayer::held(Vec2 p, float pressure, StrokeSource source) {
    if (!enabled_ || !stroke_.open || stroke_.source != source) return false;
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    pressure = sanitisePressure(pressure);
    // The first point of a stroke, and a pointer that has not moved, stamp exactly where they are,
    // and the spacing is measured afresh from there.
    if (!stroke_.hasStamp || p == stroke_.lastHeld) {
        stamp(p, pressure);
        stroke_.hasStamp = true;
        stroke_.carry = 0.f;
        stroke_.lastHeld = p;
        return true;
    }
    Vec2 from = stroke_.lastHeld;
    Vec2 d = p - from;
    float len = std::sqrt(d.x * d.x + d.y * d.y);
    float step = spacing();
    // With spacing 10, a carry of 4 and a segment 25 long, stamps fall at 6 and 16 and t ends at
    // 26, which leaves a carry of 9.
    float t = step - stroke_.carry;  // distance along this segment of the next stamp
    while (t <= len) {
        stamp(from + d * (t / len), pressure);
        t += step;
    }
    // t is one step past the last stamp, so t - step is where that stamp was. A segment too short
    // for a stamp just adds its length: carry 4 and length 3 leave 7. Spacing therefore stays even
    // however finely the input is sampled.
    stroke_.carry = len - (t - step);
    stroke_.lastHeld = p;
    return true;
}

// Only the source that opened the stroke can end it here. The recorder's step is not closed;
// finishPainting does that.
bool PaintLayer::up(StrokeSource source) {
    if (!stroke_.open || stroke_.source != source) return false;
    stroke_ = {};
    return true;
}

void PaintLayer::endStroke() { stroke_ = {}; }

void PaintLayer::finishPainting() {
    endStroke();
    recorder_->closeStep();
}

// Places one stamp in an undo step of its own, ignoring spacing and leaving the state of an open
// stroke alone.
bool PaintLayer::stampAt(int x, int y, float pressure) {
    if (!enabled_ || !initialised_) return false;
    if (recorder_->enabled()) recorder_->beginStep();
    stamp(Vec2(float(x), float(y)), sanitisePressure(pressure));
    return true;
}

bool PaintLayer::pointerDown(Vec2 screen, int finger) {
    if (!projection_) {
        log::error("PaintLayer: pointer down without a screen projection");
        return false;
    }
    auto p = projection_(screen);
    if (!p || !down(*p, StrokeSource::Programmatic)) return false;
    // Stored after down, because down resets stroke_ and would wipe it.
    stroke_.finger = finger;
    return true;
}

bool PaintLayer::pointerHeld(Vec2 screen, int finger, float pressure) {
    if (!projection_ || !programmaticStrokeOpen() || stroke_.finger != finger) return false;
    auto p = projection_(screen);
    // A point the projection misses leaves the stroke open and lastHeld unchanged, so the next hit
    // is joined to the last good point by a line of stamps.
    return p && held(*p, pressure, StrokeSource::Programmatic);
}

bool PaintLayer::pointerUp(Vec2, int finger) {
    if (!programmaticStrokeOpen() || stroke_.finger != finger) return false;
    return up(StrokeSource::Programmatic);
}

bool PaintLayer::undo() {
    // The stroke is dropped even when there is nothing to undo; held calls then do nothing until a
    // new down, so they cannot paint over restored pixels.
    endStroke();
    if (!recorder_->canUndo()) return false;
    markDirty(recorder_->undo());
    return true;
}

bool PaintLayer::redo() {
    endStroke();
    if (!recorder_->canRedo()) return false;
    markDirty(recorder_->redo());
    return true;
}

// ---- Pixel work

void PaintLayer::blendOver(uint8_t* d, uint8_t r, uint8_t g, uint8_t b, uint32_t a) {
    overPixel(d, r, g, b, a);
}

const PaintLayer::Analysis& PaintLayer::analysis(const Picture& tex) {
    // The tables are reused while the picture's address, pixel pointer and size all match. Pixels
    // edited in place would not be noticed, so a stamp picture has to stay unchanged while in use.
    if (analysis_ && analysis_->tex == &tex && analysis_->data == tex.data() &&
        analysis_->tw == tex.width() && analysis_->th == tex.height())
        return *analysis_;
    auto a = std::make_unique<Analysis>();
    Picture rgba = tex.format() == PixelFormat::RGBA8 ? Picture() : tex.converted(PixelFormat::RGBA8);
    a->tex = &tex;
    a->data = tex.data();
    a->tw = tex.width();
    a->th = tex.height();
    a->pw = a->tw + 2;
    a->ph = a->th + 2;
    // The zero border lets bilinear reads at the stamp's edge fade to transparent without testing
    // each neighbour. Texel (x, y) therefore sits at (x + 1, y + 1).
    a->alpha.assign(size_t(a->pw) * a->ph, 0);
    for (int y = 0; y < a->th; ++y)
        for (int x = 0; x < a->tw; ++x) a->alpha[size_t(y + 1) * a->pw + x + 1] = tex.coverage(x, y);
    int W = a->pw + 1;
    a->satNotSolid.assign(size_t(W) * (a->ph + 1), 0);
    a->satNotEmpty.assign(size_t(W) * (a->ph + 1), 0);
    for (int y = 0; y < a->ph; ++y)
        for (int x = 0; x < a->pw; ++x) {
            uint8_t v = a->alpha[size_t(y) * a->pw + x];
            size_t i = size_t(y + 1) * W + x + 1;
            // Adds the counts to the left and above and takes off their overlap. Border texels are
            // 0 and so count as not solid, which means a box touching the border cannot pass as
            // opaque.
            a->satNotSolid[i] =
                (v != 255) + a->satNotSolid[i - 1] + a->satNotSolid[i - W] - a->satNotSolid[i - W - 1];
            a->satNotEmpty[i] =
                (v != 0) + a->satNotEmpty[i - 1] + a->satNotEmpty[i - W] - a->satNotEmpty[i - W - 1];
        }
    // Mip chain down to a few texels; an odd size drops its last texel column or row.
    {
        int w = a->tw, h = a->th;
        const std::vector<uint8_t>* src = &a->alpha;
        int spw = a->pw;
        // Halves until a side is below 4, so a 128 x 128 stamp gets copies of 64, 32, 16, 8, 4 and
        // 2 texels.
        while (w >= 4 && h >= 4) {
            int nw = w / 2, nh = h / 2;
            Analysis::Mip m{nw + 2, nh + 2, std::vector<uint8_t>(size_t(nw + 2) * (nh + 2), 0)};
            for (int y = 0; y < nh; ++y)
                for (int x = 0; x < nw; ++x) {
                    // The + 1 terms step over the source's border; the + 2 below rounds the
                    // average of the four texels to nearest.
                    const uint8_t* r0 = src->data() + size_t(2 * y + 1) * spw + 2 * x + 1;
                    const uint8_t* r1 = r0 + spw;
                    m.alpha[size_t(y + 1) * m.pw + x + 1] = uint8_t((r0[0] + r0[1] + r1[0] + r1[1] + 2) / 4);
                }
            a->mips.push_back(std::move(m));
            // Taken again after push_back, because growing mips moves its elements and would leave
            // the old pointer dangling.
            src = &a->mips.back().alpha;
            spw = a->mips.back().pw;
            w = nw;
            h = nh;
        }
    }
    if (tex.format() != PixelFormat::RGBA8) {
        // R8 stamps carry no colour: treat them as white.
        static std::vector<uint8_t> white;
        white.assign(size_t(a->tw) * a->th * 4, 255);
        a->data = white.data();
    }
    analysis_ = std::move(a);
    return *analysis_;
}

// Paints n pixels of row y from x0, which must lie inside the surface. A null cov means constCov
// for the whole span; rgb, if given, holds four bytes a pixel. The colour and pattern choice come
// from bc_ and usePattern_, which stamp sets first.
void PaintLayer::applySpan(int y, int x0, int n, const uint8_t* cov, uint8_t constCov, const uint8_t* rgb) {
    uint8_t* d = surface_.at(x0, y);
    const uint8_t* m = maskRow(y, x0, n);
    if (tool_ == PaintTool::Erase) {
        // Erasing lowers alpha and leaves the colour bytes; the brush colour's own alpha plays no
        // part. Coverage 128 under a full mask takes an alpha of 200 down to 100.
        for (int i = 0; i < n; ++i, d += 4) {
            uint32_t c = cov ? cov[i] : constCov;
            uint32_t e = div255(c * m[i]);
            if (e) d[3] = uint8_t(div255(d[3] * (255 - e)));
        }
        return;
    }
    const Color32 bc = bc_;
    const bool usePattern = usePattern_;
    const bool additive = mode_ == PaintMode::Additive;
    if (!usePattern && !additive && !cov) {
        // Constant coverage and colour: the bucket's path, bounded by memory speed.
        uint32_t word;
        uint8_t wb[4] = {bc.r, bc.g, bc.b, 255};
        std::memcpy(&word, wb, 4);
        const uint32_t base = div255(uint32_t(constCov) * bc.a);
        int i = 0;
        // At full strength the result does not depend on the old pixel, so it can be stored
        // without reading the destination.
        if (base == 255) {
            // Eight mask bytes at a time: fully inside the region is a plain store, fully outside a skip.
            uint32_t eight[8];
            std::fill(eight, eight + 8, word);
            for (; i + 8 <= n; i += 8) {
                uint64_t m8;
                std::memcpy(&m8, m + i, 8);
                if (m8 == ~uint64_t(0)) {
                    std::memcpy(d + size_t(i) * 4, eight, 32);
                } else if (m8) {
                    for (int k = i; k < i + 8; ++k) {
                        uint32_t mm = m[k];
                        if (mm == 255)
                            std::memcpy(d + size_t(k) * 4, &word, 4);
                        else if (mm)
                            overPixel(d + size_t(k) * 4, bc.r, bc.g, bc.b, mm);
                    }
                }
            }
        }
        // Finishes the last n % 8 pixels after the fast loop, or handles the whole span when base
        // is below 255.
        for (; i < n; ++i) {
            uint32_t mm = m[i];
            if (!mm) continue;
            if (mm == 255 && base == 255) {
                std::memcpy(d + size_t(i) * 4, &word, 4);
                continue;
            }
            overPixel(d + size_t(i) * 4, bc.r, bc.g, bc.b, div255(base * mm));
        }
        return;
    }
    if (!usePattern && !additive) {
        // Per-pixel coverage, one colour: the stroke path.
        uint32_t word;
        uint8_t wb[4] = {bc.r, bc.g, bc.b, 255};
        std::memcpy(&word, wb, 4);
        const uint32_t sa = bc.a;
        for (int i = 0; i < n; ++i) {
            // cov cannot be null here, since the branch above has taken every span without it.
            uint32_t w = uint32_t(cov[i]) * m[i];
            if (!w) continue;
            // Coverage, mask and alpha are multiplied in full and divided once by 255 * 255, with
            // half of that added to round. The largest product, 255 cubed, fits in 32 bits.
            uint32_t a = (w * sa + 32512) / 65025;
            uint8_t* px = d + size_t(i) * 4;
            if (a >= 255) {
                std::memcpy(px, &word, 4);
            } else if (px[3] == 255) {
                // The opaque case of overPixel written out in the loop; alpha is already 255 and
                // stays so.
                uint32_t ia = 255 - a;
                px[0] = uint8_t(div255(bc.r * a + px[0] * ia));
                px[1] = uint8_t(div255(bc.g * a + px[1] * ia));
                px[2] = uint8_t(div255(bc.b * a + px[2] * ia));
            } else {
                overPixel(px, bc.r, bc.g, bc.b, a);
            }
        }
        return;
    }
    const uint8_t* prow = nullptr;
    if (usePattern) {
        const Picture& pt = *pattern_.texture;
        float sx = pattern_.scale.x, sy = pattern_.scale.y;
        if (!(std::isfinite(sx) && sx > 0.f)) sx = 1.f;
        if (!(std::isfinite(sy) && sy > 0.f)) sy = 1.f;
        // Adding the origin ties the pattern to a common space rather than to each layer's corner.
        // At scale 2, pixels 0 and 1 both read texel 0. The remainder of a negative number is
        // negative in C++, so -1 in a pattern 64 high is moved up to 63.
        int py = int(std::floor((float(y + origin_.y) + 0.5f) / sy)) % pt.height();
        if (py < 0) py += pt.height();
        prow = pt.row(py);
        patX_.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            int px = int(std::floor((float(x0 + i + origin_.x) + 0.5f) / sx)) % pt.width();
            patX_[size_t(i)] = px < 0 ? px + pt.width() : px;
        }
    }
    for (int i = 0; i < n; ++i, d += 4) {
        uint32_t mm = m[i];
        if (!mm) continue;
        uint32_t c = cov ? cov[i] : constCov;
        if (!c) continue;
        uint32_t e = div255(c * mm);
        uint32_t r = bc.r, g = bc.g, b = bc.b, sa = bc.a;
        // Additive mode multiplies the brush colour by the pattern's texel, while other modes keep
        // the brush colour; in both the pattern's alpha scales the strength.
        if (usePattern) {
            const uint8_t* t = prow + size_t(patX_[size_t(i)]) * 4;
            if (additive) {
                r = div255(r * t[0]);
                g = div255(g * t[1]);
                b = div255(b * t[2]);
            }
            sa = div255(sa * t[3]);
        } else if (additive && rgb) {
            // Without a pattern, additive mode tints the brush colour with the stamp's own texel.
            // Its alpha is not used here because it is already part of the coverage.
            const uint8_t* t = rgb + size_t(i) * 4;
            r = div255(r * t[0]);
            g = div255(g * t[1]);
            b = div255(b * t[2]);
        }
        overPixel(d, uint8_t(r), uint8_t(g), uint8_t(b), div255(e * sa));
    }
}

void PaintLayer::stamp(Vec2 p, float pressure) {
    // Counts every call, including those that return below without painting.
    ++stamps_;
    // Colour and pattern choice are fixed once per stamp, and applySpan reads them from these
    // members. The RGBA8 test matters because applySpan steps through pattern rows four bytes at a
    // time.
    bc_ = toColor32(brush_.color);
    usePattern_ = pattern_.usePattern && pattern_.texture && !pattern_.texture->empty() &&
                  pattern_.texture->format() == PixelFormat::RGBA8;
    // A pattern switched on before any picture was chosen paints the plain colour.
    if (pattern_.usePattern && !usePattern_ && !patternMissingLogged_) {
        log::info("PaintLayer: pattern on without a pattern picture; painting the plain colour");
        patternMissingLogged_ = true;
    }
    if (surface_.width <= 0 || maskBounds_.empty() || brush_.size <= 0.f || pressure <= 0.f) return;
    const Picture& tex =
        brush_.texture && !brush_.texture->empty() ? *brush_.texture : *defaultStampTexture();
    const Analysis& an = analysis(tex);
    const float s = brush_.size, h = brush_.hardness;
    const float rad = brush_.angle * 3.14159265358979f / 180.f;
    const float cs = std::cos(rad), sn = std::sin(rad);
    const float tw = float(an.tw), th = float(an.th);
    // Half extents of the rotated footprint, in pixels.
    const float hx = (std::abs(cs) * tw + std::abs(sn) * th) * s * 0.5f + 1.f;
    // A 64 x 64 stamp at size 0.5 turned by 45 degrees reaches about 22.6 pixels each way, plus 1
    // for the soft rim, so ex and ey become 23.
    const float hy = (std::abs(sn) * tw + std::abs(cs) * th) * s * 0.5f + 1.f;
    // The centre snaps to a whole pixel, so one coverage map fits every position. The limit below
    // keeps the conversion to long in range.
    const double cxd = std::nearbyint(double(p.x)), cyd = std::nearbyint(double(p.y));
    if (std::abs(cxd) > 1e9 || std::abs(cyd) > 1e9) return;
    const long cx = long(cxd), cy = long(cyd);
    const long ex = long(std::min(hx, 2e9f)), ey = long(std::min(hy, 2e9f));
    // Clip the footprint to the mask bounds (inside the layer) before any per-pixel work.
    long rx0 = std::max<long>(cx - ex, maskBounds_.x), ry0 = std::max<long>(cy - ey, maskBounds_.y);
    long rx1 = std::min<long>(cx + ex, maskBounds_.x + maskBounds_.width - 1);
    long ry1 = std::min<long>(cy + ey, maskBounds_.y + maskBounds_.height - 1);
    if (rx1 < rx0 || ry1 < ry0) return;
    const RectInt rect{int(rx0), int(ry0), int(rx1 - rx0 + 1), int(ry1 - ry0 + 1)};

    // Texel colours are gathered only for the one case in which applySpan reads them.
    const bool needRgb = mode_ == PaintMode::Additive && !usePattern_;
    const uint8_t pr = toCov(pressure);
    // Texel coordinates of a pixel offset (dx, dy) from the centre: rotate by -angle, divide by size.
    const float is = 1.f / s, ucx = cs * is, usy = sn * is;
    auto texU = [&](float dx, float dy) { return ucx * dx + usy * dy + tw * 0.5f; };
    auto texV = [&](float dx, float dy) { return -usy * dx + ucx * dy + th * 0.5f; };
    // Falloff by distance from the centre, where 1 is the stamp's half width or half height. It is
    // full up to h and then eases to 0 at 1: with h = 0.5, a distance of 0.75 gives t = 0.5 and a
    // factor of 0.5. At h = 1 the corners are kept too.
    auto shape = [&](float u, float v) {
        if (h >= 1.f) return 1.f;
        float nx = (u - tw * 0.5f) / (tw * 0.5f), ny = (v - th * 0.5f) / (th * 0.5f);
        float r = std::sqrt(nx * nx + ny * ny);
        if (r <= h) return 1.f;
        if (r >= 1.f) return 0.f;
        float t = (r - h) / (1.f - h);
        return 1.f - t * t * (3.f - 2.f * t);
    };
    auto coverageAt = [&](float u, float v) { return an.sample(u, v) * shape(u, v); };

    // One tile's width is enough, because rows using these buffers are cut at tile borders; the
    // full-width rows of a solid footprint pass no coverage array.
    rowCov_.resize(size_t(std::min(rect.width, kTile)));
    rowRgb_.resize(rowCov_.size() * 4);

    // The unclipped size decides: ex = ey = 79 gives 159 x 159 and uses the map, while 80 gives
    // 161 x 161 and does not.
    const bool small = (2 * ex + 1) * (2 * ey + 1) <= kMapLimit;
    if (small) {
        StampMap* mp = map_.get();
        // Colour, pressure and position are left out of the comparison because they are applied
        // after the map is read, so changing them costs no rebuild. Anything new that alters the
        // coverage has to be added here.
        if (!mp || mp->tex != &tex || mp->size != s || mp->angle != brush_.angle || mp->hardness != h ||
            mp->withRgb != needRgb || mp->ex != ex || mp->ey != ey) {
            if (!map_) map_ = std::make_unique<StampMap>();
            mp = map_.get();
            mp->tex = &tex;
            mp->size = s;
            mp->angle = brush_.angle;
            mp->hardness = h;
            mp->withRgb = needRgb;
            mp->ex = int(ex);
            mp->ey = int(ey);
            mp->w = int(2 * ex + 1);
            mp->cov.assign(size_t(mp->w) * (2 * ey + 1), 0);
            mp->rgb.assign(needRgb ? mp->cov.size() * 4 : 0, 0);
            // Minified stamps read the mip level whose texels are one to two pixels wide, so small
            // brushes keep smooth edges without aliasing at one sample per pixel.
            const int level = s < 1.f ? std::max(0, int(std::floor(std::log2(1.f / s)))) : 0;
            // Size 0.3 gives level 1, whose texels are 0.6 pixel wide, and 0.25 gives level 2 with
            // texels of one pixel. Levels past the end of the chain use its smallest copy.
            const Analysis::Mip* mip = level > 0 && !an.mips.empty()
                                           ? &an.mips[size_t(std::min<int>(level, int(an.mips.size())) - 1)]
                                           : nullptr;
            const uint8_t* A = mip ? mip->alpha.data() : an.alpha.data();
            const int apw = mip ? mip->pw : an.pw, aph = mip ? mip->ph : an.ph;
            // Scales full-size texel coordinates to the chosen copy, leaving out its two border
            // texels; without a mip both factors are 1.
            const float kx = float(apw - 2) / tw, ky = float(aph - 2) / th;
            const float lim_x = float(apw - 1), lim_y = float(aph - 1);
            for (int j = 0; j < 2 * ey + 1; ++j)
                for (int i = 0; i < mp->w; ++i) {
                    const float dx = float(i - ex), dy = float(j - ey);
                    const float u = texU(dx, dy), v = texV(dx, dy);
                    const float fx = u * kx + 0.5f, fy = v * ky + 0.5f;
                    float c = 0.f;
                    if (fx >= 0.f && fy >= 0.f && fx < lim_x && fy < lim_y) {
                        const int x0 = int(fx), y0 = int(fy);
                        const float tx = fx - float(x0), ty = fy - float(y0);
                        const uint8_t* r0 = A + size_t(y0) * apw + x0;
                        const uint8_t* r1 = r0 + apw;
                        const float a0 = r0[0] + (r0[1] - r0[0]) * tx, a1 = r1[0] + (r1[1] - r1[0]) * tx;
                        c = (a0 + (a1 - a0) * ty) * (1.f / 255.f);
                        // The falloff takes the unscaled u and v, so hardness has the same shape
                        // at every mip level.
                        if (h < 1.f && c > 0.f) c *= shape(u, v);
                    }
                    size_t k = size_t(j) * mp->w + i;
                    mp->cov[k] = toCov(c);
                    if (needRgb) std::memcpy(&mp->rgb[k * 4], an.rgbAt(texU(dx, dy), texV(dx, dy)), 4);
                }
            mp->first.assign(size_t(2 * ey + 1), 0);
            mp->last.assign(size_t(2 * ey + 1), 0);
            for (int j = 0; j < 2 * ey + 1; ++j) {
                const uint8_t* c = mp->cov.data() + size_t(j) * mp->w;
                // A row without coverage ends with f and l both equal to w, an empty span that the
                // paint loop skips.
                int f = 0, l = mp->w;
                while (f < l && !c[f]) ++f;
                while (l > f && !c[l - 1]) --l;
                mp->first[size_t(j)] = f;
                mp->last[size_t(j)] = l;
            }
        }
    }

    // Large footprint: areas fully inside (or outside) the stamp skip per-pixel sampling; the
    // whole tile part is tried first, then its 16 x 16 blocks.
    auto classify = [&](int bx, int by, int bw, int bh) {
        // Returns 0 for an area with no coverage, 1 for one fully covered and 2 for a mix. Texel
        // coordinates are linear in the pixel position, so their extremes over the area lie at its
        // corner pixels.
        float dx0 = float(bx - cx), dy0 = float(by - cy), dx1 = dx0 + bw - 1, dy1 = dy0 + bh - 1;
        float us[4] = {texU(dx0, dy0), texU(dx1, dy0), texU(dx0, dy1), texU(dx1, dy1)};
        float vs[4] = {texV(dx0, dy0), texV(dx1, dy0), texV(dx0, dy1), texV(dx1, dy1)};
        float umin = std::min({us[0], us[1], us[2], us[3]}), umax = std::max({us[0], us[1], us[2], us[3]});
        float vmin = std::min({vs[0], vs[1], vs[2], vs[3]}), vmax = std::max({vs[0], vs[1], vs[2], vs[3]});
        // Padded texel box read by bilinear samples anywhere in the area.
        int ix0 = int(std::floor(umin + 0.5f)), ix1 = int(std::floor(umax + 0.5f)) + 1;
        int iy0 = int(std::floor(vmin + 0.5f)), iy1 = int(std::floor(vmax + 0.5f)) + 1;
        // Everything beyond the padded grid is transparent, so the part of the box inside it is
        // enough to decide that an area is empty.
        int cx0 = std::max(ix0, 0), cx1 = std::min(ix1, an.pw - 1);
        int cy0 = std::max(iy0, 0), cy1 = std::min(iy1, an.ph - 1);
        if (cx1 < cx0 || cy1 < cy0 || an.sum(an.satNotEmpty, cx0, cy0, cx1, cy1) == 0) return 0;
        // This test uses the unclamped box, because an area reaching past the grid has transparent
        // pixels. Stamps that need texel colours are not called solid, as each pixel must fetch
        // its own.
        bool solid = !needRgb && ix0 >= 0 && iy0 >= 0 && ix1 <= an.pw - 1 && iy1 <= an.ph - 1 &&
                     an.sum(an.satNotSolid, ix0, iy0, ix1, iy1) == 0;
        // Testing the corners is enough: the full-strength region is an ellipse, which is convex,
        // so a rectangle with all corners inside lies inside as a whole.
        if (solid && h < 1.f)
            for (int c = 0; c < 4 && solid; ++c) solid = shape(us[c], vs[c]) >= 1.f;
        return solid ? 1 : 2;
    };
    auto paintArea = [&](int bx, int by, int bw, int bh, int kind) {
        for (int y = by; y < by + bh; ++y) {
            if (kind == 1) {
                applySpan(y, bx, bw, nullptr, pr, nullptr);
                continue;
            }
            for (int i = 0; i < bw; ++i) {
                float dx = float(bx + i - cx), dy = float(y - cy);
                float u = texU(dx, dy), v = texV(dx, dy);
                // Pressure scales the finished coverage: 200 at a pressure of 0.5, where pr is
                // 128, becomes 100.
                rowCov_[size_t(i)] = uint8_t(div255(toCov(coverageAt(u, v)) * pr));
                if (needRgb) std::memcpy(&rowRgb_[size_t(i) * 4], an.rgbAt(u, v), 4);
            }
            applySpan(y, bx, bw, rowCov_.data(), 0, needRgb ? rowRgb_.data() : nullptr);
        }
    };
    // A footprint that covers the whole clipped rect (the bucket) is painted in full rows.
    const bool wholeSolid = !small && classify(rect.x, rect.y, rect.width, rect.height) == 1;
    if (wholeSolid) {
        // Band by band of tile rows, so the recorder's read of a band is still in cache when it is painted.
        for (int ty = rect.y / kTile * kTile; ty < rect.y + rect.height; ty += kTile) {
            RectInt band = intersect(rect, {rect.x, ty, rect.width, kTile});
            recorder_->touch(band);
            for (int y = band.y; y < band.y + band.height; ++y)
                applySpan(y, rect.x, rect.width, nullptr, pr, nullptr);
        }
    }
    for (int ty = rect.y / kTile * kTile; ty < rect.y + rect.height; ty += kTile)
        for (int tx = rect.x / kTile * kTile; tx < rect.x + rect.width; tx += kTile) {
            RectInt part = intersect(rect, {tx, ty, kTile, kTile});
            if (part.empty() || wholeSolid) continue;
            // Comes before any write to the part, so the recorder can still read the old pixels;
            // it is called even if the stamp then turns out to be empty here.
            recorder_->touch(part);
            if (small) {
                const StampMap& mp = *map_;
                for (int y = part.y; y < part.y + part.height; ++y) {
                    // The rectangle was clipped to the footprint, so j stays within 0 to 2 * ey.
                    const size_t j = size_t(y - cy + ey);
                    // Map columns of this part, trimmed to the row's covered span.
                    const int m0 = std::max(int(part.x - cx + ex), mp.first[j]);
                    const int m1 = std::min(int(part.x + part.width - cx + ex), mp.last[j]);
                    if (m1 <= m0) continue;
                    const int x0 = int(m0 - ex + cx), n = m1 - m0;
                    size_t k = j * size_t(mp.w) + size_t(m0);
                    const uint8_t* c = mp.cov.data() + k;
                    // At full pressure the map row is used directly; otherwise it is scaled into
                    // rowCov_, so the map itself stays reusable at any pressure.
                    if (pr != 255) {
                        for (int i = 0; i < n; ++i) rowCov_[size_t(i)] = uint8_t(div255(c[i] * pr));
                        c = rowCov_.data();
                    }
                    applySpan(y, x0, n, c, 0, needRgb ? mp.rgb.data() + k * 4 : nullptr);
                }
                continue;
            }
            // Only a mixed tile part goes on to the block loop, which limits per-pixel sampling to
            // blocks along the stamp's edge or over partly transparent texels.
            int whole = classify(part.x, part.y, part.width, part.height);
            if (whole != 2) {
                if (whole == 1) paintArea(part.x, part.y, part.width, part.height, 1);
                continue;
            }
            for (int by = part.y; by < part.y + part.height; by += kBlock)
                for (int bx = part.x; bx < part.x + part.width; bx += kBlock) {
                    // Blocks start at the part's corner, so the last one in a row or column may be
                    // smaller than 16.
                    int bw = std::min(kBlock, part.x + part.width - bx),
                        bh = std::min(kBlock, part.y + part.height - by);
                    int kind = classify(bx, by, bw, bh);
                    if (kind) paintArea(bx, by, bw, bh, kind);
                }
        }
    // Marks the whole clipped rectangle, including pixels the stamp left uncovered.
    markDirty(rect);
}

// Sets every pixel under the mask to c, alpha included, so a colour of alpha 0 clears the layer.
// Brush, tool, mode and pattern play no part, and the enabled switch is not consulted.
void PaintLayer::fill(Color c) {
    if (!initialised_) return;
    endStroke();
    if (recorder_->enabled()) recorder_->beginStep();
    if (maskBounds_.empty()) return;
    const Color32 k = toColor32(c);
    const RectInt& rect = maskBounds_;
    for (int ty = rect.y / kTile * kTile; ty < rect.y + rect.height; ty += kTile)
        for (int tx = rect.x / kTile * kTile; tx < rect.x + rect.width; tx += kTile) {
            RectInt part = intersect(rect, {tx, ty, kTile, kTile});
            if (part.empty()) continue;
            // Goes tile by tile like stamp, reporting each part to the recorder before its first
            // pixel is overwritten.
            recorder_->touch(part);
            for (int y = part.y; y < part.y + part.height; ++y) {
                uint8_t* d = surface_.at(part.x, y);
                const uint8_t* m = maskRow(y, part.x, part.width);
                for (int i = 0; i < part.width; ++i, d += 4) {
                    uint32_t mm = m[i];
                    if (!mm) continue;
                    if (mm == 255) {
                        d[0] = k.r, d[1] = k.g, d[2] = k.b, d[3] = k.a;
                        continue;
                    }
                    // The fill replaces the pixel, weighted by the mask.
                    uint32_t im = 255 - mm;
                    // Each channel moves toward the fill by the mask's share: alpha 255 filled
                    // with alpha 0 under a mask of 128 ends at 127.
                    d[0] = uint8_t(div255(k.r * mm + d[0] * im));
                    d[1] = uint8_t(div255(k.g * mm + d[1] * im));
                    d[2] = uint8_t(div255(k.b * mm + d[2] * im));
                    d[3] = uint8_t(div255(k.a * mm + d[3] * im));
                }
            }
        }
    markDirty(rect);
}

}  // namespace engine
