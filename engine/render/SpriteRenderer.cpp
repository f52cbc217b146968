/*
 * Builds the quads of a sprite in one of three modes: a single quad, a 9-slice grid or repeated
 * tiles. Vertices are in local units around the pivot, and finish then adds the world matrix,
 * colour, textures and mask setting to the draw item. A simple sprite that belongs to a canvas
 * group is also tagged for it, and the group's anchor adds the shared quad as a second item. The
 * enum names and the fields that content can set, including those of the base renderer, are
 * registered at the end.
 */
#include "engine/render/SpriteRenderer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"

namespace engine {

namespace {
// Boxes the four transformed corners. Depth is flattened to zero even for a tilted sprite, though
// the centre keeps its z.
Bounds worldBoundsOf(const Transform& t, Rect local) {
    Mat4 m = t.localToWorldMatrix();
    Vec3 lo(1e30f), hi(-1e30f);
    const Vec2 corners[4] = {
        {local.x, local.y}, {local.xMax(), local.y}, {local.xMax(), local.yMax()}, {local.x, local.yMax()}};
    for (Vec2 c : corners) {
        Vec3 p = Vec3(m * Vec4(c.x, c.y, 0, 1));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    Bounds b{(lo + hi) * 0.5f, hi - lo};
    b.size.z = 0;
    return b;
}

// Appends the quads of a 9-slice: columns xs[0..3] and rows ys[0..3] in local units, with matching u/v.
void addGrid(std::vector<Vertex>& verts, std::vector<uint32_t>& idx, const float xs[4], const float ys[4],
             const float us[4], const float vs[4]) {
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            // Cells without area are skipped, so a sprite with no borders yields one quad instead
            // of nine.
            if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
            // Taken before the four pushes, since the indices are relative to this cell's first
            // vertex.
            auto base = static_cast<uint32_t>(verts.size());
            verts.push_back({{xs[i], ys[j], 0}, {us[i], vs[j]}});
            verts.push_back({{xs[i + 1], ys[j], 0}, {us[i + 1], vs[j]}});
            verts.push_back({{xs[i + 1], ys[j + 1], 0}, {us[i + 1], vs[j + 1]}});
            verts.push_back({{xs[i], ys[j + 1], 0}, {us[i], vs[j + 1]}});
            for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(base + k);
        }
    }
}
}  // namespace

Vec2 SpriteRenderer::drawnSize() const {
    // Sliced and tiled sprites fill the size field; a simple one ignores it and keeps its own
    // size.
    if (drawMode != SpriteDrawMode::Simple) return size;
    return sprite ? sprite->size() : Vec2{0, 0};
}

Bounds SpriteRenderer::bounds() const {
    if (!sprite) return {transform().position(), {0, 0, 0}};
    Vec2 sz = drawnSize();
    Vec2 pv = sprite->pivot();
    return worldBoundsOf(transform(), {-pv.x * sz.x, -pv.y * sz.y, sz.x, sz.y});
}

void SpriteRenderer::collect(DrawList& list, const Camera&) {
    // The sprite's own texture must be live even when an override is set, because finish falls
    // back to it.
    if (!sprite || !sprite->texture() || sprite->texture()->released()) return;
    const Sprite& s = *sprite;
    // A render target override shows the whole target, whatever the sprite's rect in its texture.
    Vec4 uv = renderTextureOverride ? Vec4{0, 0, 1, 1} : s.uv();
    Vec2 pv = s.pivot();
    if (drawMode == SpriteDrawMode::Simple) {
        // The common case, without heap work.
        Rect r = s.localBounds();
        // Flipping negates positions and leaves the texture coordinates alone, so it mirrors about
        // the pivot: a span of -0.5..1.5 becomes 0.5..-1.5.
        float x0 = flipX ? -r.x : r.x, x1 = flipX ? -r.xMax() : r.xMax();
        float y0 = flipY ? -r.y : r.y, y1 = flipY ? -r.yMax() : r.yMax();
        const Vertex v[4] = {{{x0, y0, 0}, {uv.x, uv.y}},
                             {{x1, y0, 0}, {uv.z, uv.y}},
                             {{x1, y1, 0}, {uv.z, uv.w}},
                             {{x0, y1, 0}, {uv.x, uv.w}}};
        static constexpr uint32_t quad[6] = {0, 1, 2, 0, 2, 3};
        DrawItem& item = list.add(v, quad);
        finish(item);
        // Must follow finish, whose texture fields the group test reads.
        if (canvasGroup.group) addCanvasGroup(list, item);
        return;
    }
    std::vector<Vertex> verts;
    std::vector<uint32_t> idx;
    if (drawMode == SpriteDrawMode::Sliced) {
        float ppu = s.pixelsPerUnit();
        Vec4 b = s.border();  // left, bottom, right, top (pixels)
        float w = size.x, h = size.y;
        // Borders shrink evenly when the drawn size is smaller than both borders together.
        float sx = std::min(1.f, (b.x + b.z) > 0 ? w * ppu / (b.x + b.z) : 1.f);
        float sy = std::min(1.f, (b.y + b.w) > 0 ? h * ppu / (b.y + b.w) : 1.f);
        float x0 = -pv.x * w, y0 = -pv.y * h;
        // With a width of 0.3 at 100 pixels per unit and borders of 20 and 40 pixels, sx is 30 /
        // 60 = 0.5. The outer columns become 0.1 and 0.2 wide and the middle one closes up.
        float xs[4] = {x0, x0 + b.x / ppu * sx, x0 + w - b.z / ppu * sx, x0 + w};
        float ys[4] = {y0, y0 + b.y / ppu * sy, y0 + h - b.w / ppu * sy, y0 + h};
        float tw = static_cast<float>(s.texture()->width()), th = static_cast<float>(s.texture()->height());
        Rect r = s.rect();
        // The inner coordinates use the unshrunk borders, so a shrunk corner still shows its whole
        // border, only smaller.
        float us[4] = {uv.x, (r.x + b.x) / tw, (r.xMax() - b.z) / tw, uv.z};
        float vs[4] = {uv.y, (r.y + b.y) / th, (r.yMax() - b.w) / th, uv.w};
        addGrid(verts, idx, xs, ys, us, vs);
    } else {
        // Tiled: whole sprite tiles from the bottom-left, the last row and column cut.
        Vec2 tile = s.size();
        float x0 = -pv.x * size.x, y0 = -pv.y * size.y;
        if (tile.x <= 0 || tile.y <= 0) return;
        // The small subtraction keeps rounding from adding a sliver: a ratio of 3.00001 gives 3
        // tiles, while 2.5 gives 3 with the last one cut. A size of zero gives none.
        int nx = static_cast<int>(std::ceil(size.x / tile.x - 1e-4f));
        int ny = static_cast<int>(std::ceil(size.y / tile.y - 1e-4f));
        // Caps the mesh at 65536 tiles, or 262144 vertices; any area beyond 256 tiles on an axis
        // stays empty.
        nx = std::min(nx, 256);
        ny = std::min(ny, 256);
        for (int j = 0; j < ny; ++j) {
            for (int i = 0; i < nx; ++i) {
                float ax = x0 + static_cast<float>(i) * tile.x, ay = y0 + static_cast<float>(j) * tile.y;
                float bx = std::min(ax + tile.x, x0 + size.x), by = std::min(ay + tile.y, y0 + size.y);
                // A cut tile shows the matching part of the sprite: half a tile wide ends halfway
                // between the left and right u.
                float u1 = uv.x + (uv.z - uv.x) * (bx - ax) / tile.x;
                float v1 = uv.y + (uv.w - uv.y) * (by - ay) / tile.y;
                auto base = static_cast<uint32_t>(verts.size());
                verts.push_back({{ax, ay, 0}, {uv.x, uv.y}});
                verts.push_back({{bx, ay, 0}, {u1, uv.y}});
                verts.push_back({{bx, by, 0}, {u1, v1}});
                verts.push_back({{ax, by, 0}, {uv.x, v1}});
                for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(base + k);
            }
        }
    }
    // Mirroring comes after tiling, so with flipX the cut column ends up on the left.
    if (flipX || flipY)
        for (Vertex& v : verts) {
            if (flipX) v.position.x = -v.position.x;
            if (flipY) v.position.y = -v.position.y;
        }
    finish(list.add(verts, idx));
}

// Tags a member's item with its group and says whether it is drawn unchanged. Expects an item that
// finish has filled.
void SpriteRenderer::addCanvasGroup(DrawList& list, DrawItem& item) const {
    const SpriteCanvasGroup& g = *canvasGroup.group;
    const Transform& t = transform();
    item.canvasGroup = &g;
    item.canvasGroupMembers = g.members;
    // Any one of these would make the member look different from its part of the shared canvas.
    // The comparisons are exact, so the slightest move, tint or turn clears the flag, and
    // restoring the exact values sets it again.
    item.canvasGroupStandard =
        g.frame && t.parent() == g.frame.get() && item.mainTexture == g.canvas.get() && !item.renderTexture &&
        !item.material && !item.properties && color == Color{1, 1, 1, 1} && !flipX && !flipY &&
        maskInteraction == SpriteMaskInteraction::None && t.localPosition() == canvasGroup.localPosition &&
        t.localScale() == Vec3{1, 1, 1} && t.localRotation() == Quat{1, 0, 0, 0};
    if (!canvasGroup.anchor || !g.frame) return;
    const DrawItem member = item;  // the reference dies with the next add
    const Rect r = g.localRect;
    const Vertex v[4] = {{{r.x, r.y, 0}, {g.uv.x, g.uv.y}},
                         {{r.xMax(), r.y, 0}, {g.uv.z, g.uv.y}},
                         {{r.xMax(), r.yMax(), 0}, {g.uv.z, g.uv.w}},
                         {{r.x, r.yMax(), 0}, {g.uv.x, g.uv.w}}};
    static constexpr uint32_t quad[6] = {0, 1, 2, 0, 2, 3};
    DrawItem& q = list.add(v, quad);
    // Copying the member over q would also overwrite where the new vertices and indices start, and
    // the quad would then draw the member's rect. Both are saved here and put back, while colour,
    // texture and mask setting carry over from the anchor.
    const uint32_t fv = q.firstVertex, fi = q.firstIndex;
    q = member;
    q.firstVertex = fv;
    q.firstIndex = fi;
    q.vertexCount = 4;
    q.indexCount = 6;
    // The rect is in the frame's units, so the member's own matrix would misplace it.
    q.world = g.frame->localToWorldMatrix();
    q.canvasGroupQuad = true;
    q.canvasGroupStandard = false;
}

// Requires a sprite with a texture, which collect has checked. The item holds raw pointers, so the
// textures must outlive its use.
void SpriteRenderer::finish(DrawItem& item) const {
    fillCommon(item);
    item.world = transform().localToWorldMatrix();
    item.color = color;
    // A released override is passed over in favour of the sprite's texture.
    item.mainTexture = mainTextureOverride && !mainTextureOverride->released() ? mainTextureOverride.get()
                                                                               : sprite->texture().get();
    item.maskInteraction = maskInteraction;
    item.renderTexture = renderTextureOverride.get();
}

// The initialiser runs the registration at program start. The second enum is registered only if
// the first call returns true.
[[maybe_unused]] static const bool kSpriteEnumsRegistered =
    registerEnum<SpriteDrawMode>({{"Simple", 0}, {"Sliced", 1}, {"Tiled", 2}}) &&
    registerEnum<SpriteMaskInteraction>({{"None", 0}, {"VisibleInsideMask", 1}, {"VisibleOutsideMask", 2}});

ENGINE_COMPONENT(Renderer, "Renderer") {
    t.field("sortingLayerName", &Renderer::sortingLayerName);
    t.field("sortingOrder", &Renderer::sortingOrder);
    t.field("material", &Renderer::sharedMaterial);
}

// The texture overrides and the canvas group are not registered as fields, so they are set from
// code.
ENGINE_COMPONENT(SpriteRenderer, "SpriteRenderer") {
    t.base<Renderer>();
    t.field("color", &SpriteRenderer::color);
    t.field("flipX", &SpriteRenderer::flipX);
    t.field("flipY", &SpriteRenderer::flipY);
    t.field("drawMode", &SpriteRenderer::drawMode);
    t.field("size", &SpriteRenderer::size);
    t.field("maskInteraction", &SpriteRenderer::maskInteraction);
    t.field("sprite", &SpriteRenderer::sprite);
}

}  // namespace engine
