/*
 * Holds a label's settings and turns them into textured quads through two cached stages. Setters
 * store values without marking anything stale. Instead, layout() compares a key of its inputs with
 * the key of the last run, and buildMeshes compares a second key holding the layout count,
 * rectangle, colour, alignment and vertical overflow. A separate unwrapped layout serves
 * preferredWidth, so measuring does not disturb the layout being drawn.
 */
#include "engine/ui/Text.hpp"

#include <cmath>
#include <map>

#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Font.hpp"
#include "engine/ui/RectTransform.hpp"

namespace engine {

Text::Text() : font_(Font::defaultFont()) {}

void Text::setText(std::string s) { text_ = std::move(s); }

// The requested name is kept even when loading fails and the default font is used, so fontName()
// returns what was asked for.
void Text::setFontName(std::string name) {
    fontName_ = std::move(name);
    if (fontName_.empty()) {
        font_ = Font::defaultFont();
        return;
    }
    if (auto f = Font::load(fontName_))
        font_ = std::move(f);
    else
        font_ = Font::defaultFont();
}

void Text::setFont(std::shared_ptr<Font> f) {
    font_ = f ? std::move(f) : Font::defaultFont();
    fontName_ = font_ ? font_->path() : std::string();
}

void Text::setFontSize(int s) { fontSize_ = std::max(1, s); }

// Falls back to 1 without a canvas or with a scale that is not positive, since layout sizes are
// divided by the result.
float Text::pixelsPerUnit() const {
    Canvas* c = canvas();
    if (!c) return 1.f;
    Canvas* root = c->rootCanvas();
    float s = root ? root->scaleFactor() : 1.f;
    return s > 0 ? s : 1.f;
}

// A new setting that affects the layout must be added here and to Key, or a change to it would
// leave the old layout in place. Without wrapping, wrapWidth keeps its default of -1.
Text::Key Text::currentKey(bool forPreferred) const {
    Key k;
    k.text = text_;
    k.font = font_.get();
    k.size = fontSize_;
    k.ppu = pixelsPerUnit();
    k.spacing = lineSpacing;
    if (!forPreferred && horizontalOverflow == HorizontalWrapMode::Wrap)
        if (RectTransform* rt = rectTransform()) k.wrapWidth = rt->size().x;
    return k;
}

const TextLayoutResult& Text::layout() {
    Key k = currentKey(false);
    if (valid_ && k == key_) return layout_;
    TextSettings s;
    s.font = font_;
    s.fontSize = static_cast<float>(fontSize_);
    s.pixelsPerUnit = k.ppu;
    s.lineSpacing = lineSpacing;
    // A width of 0 still wraps, down to one character per line; only a negative width turns
    // wrapping off.
    s.wrap = k.wrapWidth >= 0;
    s.wrapWidth = k.wrapWidth;
    layout_ = layoutText(text_, s);
    key_ = k;
    valid_ = true;
    // The count is part of MeshKey, so a new layout also makes the cached meshes stale.
    ++layoutCount_;
    return layout_;
}

float Text::preferredWidth() const {
    // This cache has its own key because the wrapped and unwrapped layouts would otherwise evict
    // each other on alternate calls.
    Key k = currentKey(true);
    if (!prefValid_ || !(k == prefKey_)) {
        TextSettings s;
        s.font = font_;
        s.fontSize = static_cast<float>(fontSize_);
        s.pixelsPerUnit = k.ppu;
        s.lineSpacing = lineSpacing;
        prefLayout_ = layoutText(text_, s);
        prefKey_ = k;
        prefValid_ = true;
    }
    return prefLayout_.width;
}

float Text::preferredHeight() const {
    // The height at the current width, wrapped as it will draw.
    return const_cast<Text*>(this)->layout().height;
}

void Text::buildMeshes(std::vector<UiMesh>& out) {
    RectTransform* rt = rectTransform();
    if (!rt || text_.empty()) return;
    const TextLayoutResult& L = layout();
    Rect r = rt->rect();
    // MeshKey starts with a count of -1, which no computed layout has, so the first call always
    // builds.
    MeshKey mk{layoutCount_, r, finalColor(), alignment, verticalOverflow};
    if (mk == meshKey_) {
        out.insert(out.end(), meshCache_.begin(), meshCache_.end());
        return;
    }
    // The vector may already hold other meshes; only those added from here on go into the cache.
    size_t first = out.size();
    int a = static_cast<int>(alignment);
    // The anchor's number is read as row times 3 plus column: 4 gives 0.5 and 0.5, the centre both
    // ways.
    float ax = static_cast<float>(a % 3) * 0.5f, ay = static_cast<float>(a / 3) * 0.5f;
    float top = r.yMax() - (r.height - L.height) * ay;
    Color c = finalColor();
    std::map<const FontFace*, size_t> meshOf;
    for (const LaidGlyph& g : L.glyphs) {
        if (verticalOverflow == VerticalWrapMode::Truncate && g.line > 0 &&
            static_cast<float>(g.line + 1) * L.lineHeight > r.height + 0.01f)
            continue;
        const GlyphInfo& info = g.face->glyph(g.glyph);
        if (info.empty) continue;
        // Each face has its own atlas and a mesh has one texture, so glyphs are grouped into one
        // mesh per face.
        auto [it, fresh] = meshOf.try_emplace(g.face, out.size());
        if (fresh) {
            out.emplace_back();
            out.back().texture = g.face->atlas();
        }
        UiMesh& m = out[it->second];
        // Turns atlas pixels back into layout units: size 14 drawn from a 28 pixel face gives 0.5.
        float unit = static_cast<float>(fontSize_) / static_cast<float>(g.face->pixelSize());
        float lineX = r.x + (r.width - L.lineWidths[static_cast<size_t>(g.line)]) * ax;
        float x0 = lineX + g.pen.x + info.bearing.x * unit;
        // The pen's y grows downward and the rectangle's upward, hence the subtraction.
        float yTop = top - (g.pen.y - info.bearing.y * unit);
        float w = static_cast<float>(info.atlasRect.width) * unit,
              h = static_cast<float>(info.atlasRect.height) * unit;
        float as = static_cast<float>(g.face->atlasSize());
        Vec2 uv0(static_cast<float>(info.atlasRect.x) / as, static_cast<float>(info.atlasRect.y) / as);
        Vec2 uv1(static_cast<float>(info.atlasRect.x + info.atlasRect.width) / as,
                 static_cast<float>(info.atlasRect.y + info.atlasRect.height) / as);
        m.addQuad({x0, yTop - h}, {x0 + w, yTop}, uv0, uv1, c);
    }
    meshKey_ = mk;
    meshCache_.assign(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
}

[[maybe_unused]] static const bool kTextEnums =
    registerEnum<HorizontalWrapMode>({{"Wrap", 0}, {"Overflow", 1}}) &&
    registerEnum<VerticalWrapMode>({{"Truncate", 0}, {"Overflow", 1}});

// Text, font and size go through their setters, which resolve the font and keep the size at 1 or
// more. The plain fields need no setter because the keys pick up their changes.
ENGINE_COMPONENT(Text, "Text") {
    t.base<Graphic>();
    t.property("text", &Text::text, &Text::setText);
    t.property("font", &Text::fontName, &Text::setFontName);
    t.property("fontSize", &Text::fontSize, &Text::setFontSize);
    t.field("alignment", &Text::alignment);
    t.field("horizontalOverflow", &Text::horizontalOverflow);
    t.field("verticalOverflow", &Text::verticalOverflow);
    t.field("lineSpacing", &Text::lineSpacing);
    t.op("set_text", &Text::setText);
    t.op("SetText", &Text::setText);
}

}  // namespace engine
