#include "engine/ui/Image.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/TypeRegistry.hpp"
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
        // Radial: a fan from the centre, starting at the origin side and sweeping the fill.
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
