#include "engine/ui/Image.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"

namespace engine {

void Image::setFillAmount(float f) { fillAmount_ = std::clamp(f, 0.f, 1.f); }

Material* Image::material() {
    if (!ownMaterial_) {
        sharedMaterial = sharedMaterial ? sharedMaterial->copy() : std::make_shared<Material>();
        ownMaterial_ = true;
    }
    return sharedMaterial.get();
}

void Image::setNativeSize() {
    RectTransform* rt = rectTransform();
    if (!rt || !sprite) return;
    Rect r = sprite->rect();
    rt->setAnchorMax(rt->anchorMin());
    rt->setSizeDelta({r.width, r.height});
}

float Image::preferredWidth() const { return sprite ? sprite->rect().width : 0.f; }
float Image::preferredHeight() const { return sprite ? sprite->rect().height : 0.f; }

namespace {
Vec2 lerp2(Vec2 a, Vec2 b, Vec2 t) { return a + (b - a) * t; }

// Where a ray from the centre at the angle (radians, 0 = +x, counter-clockwise) leaves the rect.
Vec2 edgePoint(Rect r, float angle) {
    Vec2 c(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
    Vec2 d(std::cos(angle), std::sin(angle));
    float tx = std::fabs(d.x) > 1e-6f ? (r.width * 0.5f) / std::fabs(d.x) : 1e30f;
    float ty = std::fabs(d.y) > 1e-6f ? (r.height * 0.5f) / std::fabs(d.y) : 1e30f;
    return c + d * std::min(tx, ty);
}

// A fan in the unit box [0, 1]^2 from c, from angle a0 through the signed sweep: the boundary points
// at both ends and at every box corner in between, so the straight box edges make the wedge exact.
std::vector<Vec2> boxFan(Vec2 c, float a0, float sweep) {
    auto hit = [&](float a) {
        Vec2 d(std::cos(a), std::sin(a));
        float t = 1e30f;
        if (d.x > 1e-6f) t = std::min(t, (1 - c.x) / d.x);
        if (d.x < -1e-6f) t = std::min(t, -c.x / d.x);
        if (d.y > 1e-6f) t = std::min(t, (1 - c.y) / d.y);
        if (d.y < -1e-6f) t = std::min(t, -c.y / d.y);
        return c + d * t;
    };
    std::vector<float> angles{0.f};
    for (Vec2 k : {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)}) {
        Vec2 d = k - c;
        if (std::fabs(d.x) < 1e-6f && std::fabs(d.y) < 1e-6f) continue;
        // The corner's angle measured from a0 in the sweep's direction, in [0, 2 pi).
        const float twoPi = 6.28318530718f;
        float rel = std::atan2(d.y, d.x) - a0;
        if (sweep < 0) rel = -rel;
        rel = std::fmod(std::fmod(rel, twoPi) + twoPi, twoPi);
        if (rel > 1e-5f && rel < std::fabs(sweep) - 1e-5f) angles.push_back(rel);
    }
    angles.push_back(std::fabs(sweep));
    std::sort(angles.begin(), angles.end());
    std::vector<Vec2> pts;
    for (float rel : angles) pts.push_back(hit(a0 + (sweep < 0 ? -rel : rel)));
    return pts;
}
}  // namespace

void Image::populateMesh(UiMesh& mesh) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    Color c = finalColor();
    Vec4 uv = sprite ? sprite->uv() : Vec4(0, 0, 1, 1);
    if (sprite) mesh.texture = sprite->texture();
    Vec2 uvMin(uv.x, uv.y), uvMax(uv.z, uv.w);

    if (preserveAspect && sprite && (type == ImageType::Simple || type == ImageType::Filled)) {
        Rect sr = sprite->rect();
        if (sr.width > 0 && sr.height > 0 && r.width > 0 && r.height > 0) {
            float spriteAspect = sr.width / sr.height, rectAspect = r.width / r.height;
            Vec2 piv = rt->pivot();
            if (spriteAspect > rectAspect) {
                float h = r.width / spriteAspect;
                r.y += (r.height - h) * piv.y;
                r.height = h;
            } else {
                float w = r.height * spriteAspect;
                r.x += (r.width - w) * piv.x;
                r.width = w;
            }
        }
    }

    if (type == ImageType::Sliced && sprite && sprite->border() != Vec4(0)) {
        Vec4 b = sprite->border();  // left, bottom, right, top in pixels
        Rect sr = sprite->rect();
        float sx = (b.x + b.z) > r.width && b.x + b.z > 0 ? r.width / (b.x + b.z) : 1.f;
        float sy = (b.y + b.w) > r.height && b.y + b.w > 0 ? r.height / (b.y + b.w) : 1.f;
        float xs[4] = {r.x, r.x + b.x * sx, r.xMax() - b.z * sx, r.xMax()};
        float ys[4] = {r.y, r.y + b.y * sy, r.yMax() - b.w * sy, r.yMax()};
        float us[4] = {uvMin.x, uvMin.x + (uvMax.x - uvMin.x) * b.x / sr.width,
                       uvMax.x - (uvMax.x - uvMin.x) * b.z / sr.width, uvMax.x};
        float vs[4] = {uvMin.y, uvMin.y + (uvMax.y - uvMin.y) * b.y / sr.height,
                       uvMax.y - (uvMax.y - uvMin.y) * b.w / sr.height, uvMax.y};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                if (i == 1 && j == 1 && !fillCenter) continue;
                if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
                mesh.addQuad({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]},
                             c);
            }
        return;
    }

    if (type == ImageType::Tiled && sprite) {
        addTiled(mesh, r, uvMin, uvMax, c);
        return;
    }

    if (type == ImageType::Filled && fillAmount_ < 1.f) {
        if (fillAmount_ <= 0.f) return;
        if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
            int a = fillMethod == FillMethod::Horizontal ? 0 : 1;
            Vec2 mn(r.x, r.y), mx(r.xMax(), r.yMax());
            Vec2 tmn(0), tmx(1);
            if (fillOrigin == 0)
                tmx[a] = fillAmount_;
            else
                tmn[a] = 1.f - fillAmount_;
            Vec2 size = mx - mn;
            mesh.addQuad(mn + size * tmn, mn + size * tmx, lerp2(uvMin, uvMax, tmn), lerp2(uvMin, uvMax, tmx),
                         c);
            return;
        }
        if (fillMethod == FillMethod::Radial90 || fillMethod == FillMethod::Radial180) {
            // Radial 90 turns about a corner (0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right),
            // radial 180 about an edge's middle (0 bottom, 1 left, 2 top, 3 right); angles are taken
            // in the unit box, and clockwise starts from the far edge of the wedge.
            const float pi = 3.14159265358979f;
            const int o = std::clamp(fillOrigin, 0, 3);
            const bool ninety = fillMethod == FillMethod::Radial90;
            const Vec2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            const Vec2 edges[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
            const float cornerBase[4] = {0, -pi / 2, pi, pi / 2};
            const float edgeBase[4] = {0, -pi / 2, pi, pi / 2};
            const Vec2 centre = ninety ? corners[o] : edges[o];
            const float span = ninety ? pi / 2 : pi;
            const float base = ninety ? cornerBase[o] : edgeBase[o];
            const float a0 = fillClockwise ? base + span : base;
            const float sweep = span * fillAmount_ * (fillClockwise ? -1.f : 1.f);
            auto toRect = [&](Vec2 n) { return Vec2(r.x + n.x * r.width, r.y + n.y * r.height); };
            std::vector<Vec2> pts = boxFan(centre, a0, sweep);
            auto base0 = static_cast<uint32_t>(mesh.vertices.size());
            auto uvOf = [&](Vec2 n) { return lerp2(uvMin, uvMax, n); };
            mesh.vertices.push_back({Vec3(toRect(centre), 0), uvOf(centre), c});
            for (Vec2 p : pts) mesh.vertices.push_back({Vec3(toRect(p), 0), uvOf(p), c});
            for (size_t i = 0; i + 1 < pts.size(); ++i) {
                mesh.indices.push_back(base0);
                mesh.indices.push_back(base0 + 1 + static_cast<uint32_t>(i));
                mesh.indices.push_back(base0 + 2 + static_cast<uint32_t>(i));
            }
            return;
        }
        // Radial 360: a fan from the centre, starting at the origin side and sweeping the fill.
        const float pi = 3.14159265358979f;
        float start[4] = {-pi / 2, 0, pi / 2, pi};  // bottom, right, top, left
        float a0 = start[std::clamp(fillOrigin, 0, 3)];
        float sweep = 2.f * pi * fillAmount_ * (fillClockwise ? -1.f : 1.f);
        int steps = std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) / (pi / 36))));
        Vec2 centre(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
        auto uvAt = [&](Vec2 p) {
            Vec2 t(r.width > 0 ? (p.x - r.x) / r.width : 0, r.height > 0 ? (p.y - r.y) / r.height : 0);
            return lerp2(uvMin, uvMax, t);
        };
        auto base = static_cast<uint32_t>(mesh.vertices.size());
        mesh.vertices.push_back({Vec3(centre, 0), uvAt(centre), c});
        for (int i = 0; i <= steps; ++i) {
            Vec2 p = edgePoint(r, a0 + sweep * static_cast<float>(i) / static_cast<float>(steps));
            mesh.vertices.push_back({Vec3(p, 0), uvAt(p), c});
        }
        for (int i = 0; i < steps; ++i) {
            mesh.indices.push_back(base);
            mesh.indices.push_back(base + 1 + static_cast<uint32_t>(i));
            mesh.indices.push_back(base + 2 + static_cast<uint32_t>(i));
        }
        return;
    }
    mesh.addQuad({r.x, r.y}, {r.xMax(), r.yMax()}, uvMin, uvMax, c);
}

void Image::addTiled(UiMesh& mesh, Rect r, Vec2 uvMin, Vec2 uvMax, Color c) const {
    // Native size: the sprite's pixels at the canvas's reference pixels per unit.
    const Rect sr = sprite->rect();
    float refPpu = 100.f;
    if (Canvas* canvas = object().getComponentInParent<Canvas>()) refPpu = canvas->referencePixelsPerUnit;
    const float scale = sprite->pixelsPerUnit() > 0 ? refPpu / sprite->pixelsPerUnit() : 1.f;
    const Vec4 b = sprite->border();  // left, bottom, right, top in pixels
    const float bl = b.x * scale, bb = b.y * scale, br = b.z * scale, bt = b.w * scale;
    const float du = uvMax.x - uvMin.x, dv = uvMax.y - uvMin.y;
    // Texture coordinates of the border lines and the tile size of the centre.
    const float u1 = uvMin.x + du * (sr.width > 0 ? b.x / sr.width : 0);
    const float u2 = uvMax.x - du * (sr.width > 0 ? b.z / sr.width : 0);
    const float v1 = uvMin.y + dv * (sr.height > 0 ? b.y / sr.height : 0);
    const float v2 = uvMax.y - dv * (sr.height > 0 ? b.w / sr.height : 0);
    const float tileW = std::max(1e-3f, (sr.width - b.x - b.z) * scale);
    const float tileH = std::max(1e-3f, (sr.height - b.y - b.w) * scale);
    const float x0 = r.x + bl, x1 = r.xMax() - br, y0 = r.y + bb, y1 = r.yMax() - bt;
    // Repeats [a, b) from a in steps of tile; the last piece is cut, with its texture coordinates.
    auto spans = [](float a, float e, float tile, float t0, float t1) {
        std::vector<std::array<float, 4>> out;  // start, end, tex start, tex end
        for (float p = a; p < e - 1e-4f && out.size() < 4096; p += tile) {
            const float q = std::min(e, p + tile);
            out.push_back({p, q, t0, t0 + (t1 - t0) * (q - p) / tile});
        }
        return out;
    };
    const auto xs = spans(x0, x1, tileW, u1, u2), ys = spans(y0, y1, tileH, v1, v2);
    for (const auto& y : ys)
        for (const auto& x : xs) mesh.addQuad({x[0], y[0]}, {x[1], y[1]}, {x[2], y[2]}, {x[3], y[3]}, c);
    if (b == Vec4(0)) return;
    // The border: corners as they are, edges tiled along their length.
    const std::array<float, 4> left{r.x, x0, uvMin.x, u1}, right{x1, r.xMax(), u2, uvMax.x};
    const std::array<float, 4> bottom{r.y, y0, uvMin.y, v1}, top{y1, r.yMax(), v2, uvMax.y};
    auto quad = [&](const std::array<float, 4>& x, const std::array<float, 4>& y) {
        if (x[1] - x[0] > 0 && y[1] - y[0] > 0)
            mesh.addQuad({x[0], y[0]}, {x[1], y[1]}, {x[2], y[2]}, {x[3], y[3]}, c);
    };
    for (const auto& x : {left, right})
        for (const auto& y : {bottom, top}) quad(x, y);
    for (const auto& x : xs) {
        quad(x, bottom);
        quad(x, top);
    }
    for (const auto& y : ys) {
        quad(left, y);
        quad(right, y);
    }
}

void RawImage::populateMesh(UiMesh& mesh) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    mesh.texture = texture;
    mesh.addQuad({r.x, r.y}, {r.xMax(), r.yMax()}, {uvRect.x, uvRect.y}, {uvRect.xMax(), uvRect.yMax()},
                 finalColor());
}

void Shadow::addCopy(UiMesh& mesh, size_t vertexCount, size_t indexCount, Vec2 offset) const {
    auto base = static_cast<uint32_t>(mesh.vertices.size());
    for (size_t i = 0; i < vertexCount; ++i) {
        UiVertex v = mesh.vertices[i];
        v.position += Vec3(offset, 0);
        float a = useGraphicAlpha ? v.color.a * effectColor.a : effectColor.a;
        v.color = {effectColor.r, effectColor.g, effectColor.b, a};
        mesh.vertices.push_back(v);
    }
    for (size_t i = 0; i < indexCount; ++i) mesh.indices.push_back(mesh.indices[i] + base);
}

namespace {
// Copies are drawn first: move the original triangles to the end.
void originalLast(UiMesh& mesh, size_t vertexCount, size_t indexCount) {
    std::vector<UiVertex> verts(mesh.vertices.begin() + static_cast<std::ptrdiff_t>(vertexCount),
                                mesh.vertices.end());
    std::vector<uint32_t> idx;
    auto shift = static_cast<uint32_t>(vertexCount);
    for (size_t i = indexCount; i < mesh.indices.size(); ++i) idx.push_back(mesh.indices[i] - shift);
    auto copies = static_cast<uint32_t>(verts.size());
    verts.insert(verts.end(), mesh.vertices.begin(),
                 mesh.vertices.begin() + static_cast<std::ptrdiff_t>(vertexCount));
    for (size_t i = 0; i < indexCount; ++i) idx.push_back(mesh.indices[i] + copies);
    mesh.vertices = std::move(verts);
    mesh.indices = std::move(idx);
}
}  // namespace

void Shadow::modifyMesh(UiMesh& mesh) {
    size_t vc = mesh.vertices.size(), ic = mesh.indices.size();
    if (vc == 0) return;
    addCopy(mesh, vc, ic, effectDistance);
    originalLast(mesh, vc, ic);
}

void Outline::modifyMesh(UiMesh& mesh) {
    size_t vc = mesh.vertices.size(), ic = mesh.indices.size();
    if (vc == 0) return;
    Vec2 d = effectDistance;
    for (Vec2 o : {Vec2(d.x, d.y), Vec2(d.x, -d.y), Vec2(-d.x, d.y), Vec2(-d.x, -d.y)})
        addCopy(mesh, vc, ic, o);
    originalLast(mesh, vc, ic);
}

[[maybe_unused]] static const bool kImageEnums =
    registerEnum<ImageType>({{"Simple", 0}, {"Sliced", 1}, {"Tiled", 2}, {"Filled", 3}}) &&
    registerEnum<FillMethod>(
        {{"Horizontal", 0}, {"Vertical", 1}, {"Radial90", 2}, {"Radial180", 3}, {"Radial360", 4}});

ENGINE_COMPONENT(Image, "Image") {
    t.base<Graphic>();
    t.field("sprite", &Image::sprite);
    t.field("type", &Image::type);
    t.field("fillMethod", &Image::fillMethod);
    t.field("fillOrigin", &Image::fillOrigin);
    t.field("fillClockwise", &Image::fillClockwise);
    t.field("fillCenter", &Image::fillCenter);
    t.field("preserveAspect", &Image::preserveAspect);
    t.property("fillAmount", &Image::fillAmount, &Image::setFillAmount);
    t.op("set_fillAmount", &Image::setFillAmount);
    t.op("ClearSprite", &Image::clearSprite);
}

ENGINE_COMPONENT(RawImage, "RawImage") {
    t.base<Graphic>();
    t.field("uvRect", &RawImage::uvRect);
}

ENGINE_COMPONENT(RectMask2D, "RectMask2D") { t.field("padding", &RectMask2D::padding); }

ENGINE_COMPONENT(BaseMeshEffect, "BaseMeshEffect") {}

ENGINE_COMPONENT(Shadow, "Shadow") {
    t.base<BaseMeshEffect>();
    t.field("effectColor", &Shadow::effectColor);
    t.field("effectDistance", &Shadow::effectDistance);
    t.field("useGraphicAlpha", &Shadow::useGraphicAlpha);
}

ENGINE_COMPONENT(Outline, "Outline") { t.base<Shadow>(); }

}  // namespace engine
