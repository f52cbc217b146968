#include "engine/paint/MeshPaint.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/WorkerPool.hpp"
#include "engine/core/World.hpp"
#include "engine/input/EventSystem.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/MeshRenderer.hpp"

namespace engine {

namespace {

constexpr int kGutter = 2;

struct Tri {
    uint32_t a, b, c;
};

std::vector<Tri> trianglesOf(const Mesh& m) {
    std::vector<Tri> out;
    for (int s = 0; s < m.subMeshCount(); ++s) {
        const auto& t = m.submesh(s);
        for (size_t i = 0; i + 2 < t.size(); i += 3) out.push_back({t[i], t[i + 1], t[i + 2]});
    }
    return out;
}

// Barycentrics of q in the uv triangle (a, b, c); false for a degenerate triangle.
bool barycentric(Vec2 q, Vec2 a, Vec2 b, Vec2 c, Vec3& w) {
    Vec2 v0 = b - a, v1 = c - a, v2 = q - a;
    float d = v0.x * v1.y - v1.x * v0.y;
    if (std::fabs(d) < 1e-12f) return false;
    float wb = (v2.x * v1.y - v1.x * v2.y) / d;
    float wc = (v0.x * v2.y - v2.x * v0.y) / d;
    w = {1 - wb - wc, wb, wc};
    return true;
}

// The nearest point of the uv triangle to q, as barycentrics, and its distance.
float nearestOnTriangle(Vec2 q, Vec2 a, Vec2 b, Vec2 c, Vec3& w) {
    auto onSegment = [](Vec2 q, Vec2 p0, Vec2 p1, float& t) {
        Vec2 d = p1 - p0;
        float l = glm::dot(d, d);
        t = l > 0 ? std::clamp(glm::dot(q - p0, d) / l, 0.f, 1.f) : 0.f;
        return glm::length(q - (p0 + d * t));
    };
    float t0, t1, t2;
    float d0 = onSegment(q, a, b, t0), d1 = onSegment(q, b, c, t1), d2 = onSegment(q, c, a, t2);
    if (d0 <= d1 && d0 <= d2) {
        w = {1 - t0, t0, 0};
        return d0;
    }
    if (d1 <= d2) {
        w = {0, 1 - t1, t1};
        return d1;
    }
    w = {t2, 0, 1 - t2};
    return d2;
}

struct BakeKey {
    const Mesh* mesh;
    uint32_t revision;
    int size;
    bool operator<(const BakeKey& o) const {
        return std::tie(mesh, revision, size) < std::tie(o.mesh, o.revision, o.size);
    }
};
std::mutex& bakeMutex() {
    static std::mutex m;
    return m;
}
std::map<BakeKey, std::weak_ptr<const MeshPaintBake>>& bakeCache() {
    static std::map<BakeKey, std::weak_ptr<const MeshPaintBake>> c;
    return c;
}

std::shared_ptr<MeshPaintBake> bakeFrom(const std::vector<Vec2>& uv, const std::vector<Tri>& tris, int size) {
    auto bake = std::make_shared<MeshPaintBake>();
    bake->size = size;
    size_t n = static_cast<size_t>(size) * static_cast<size_t>(size);
    bake->triangle.assign(n, -1);
    bake->inside.assign(n, 0);
    std::vector<uint8_t> gutterDist(n, 255);  // tenths of a texel
    float fs = static_cast<float>(size);
    for (size_t t = 0; t < tris.size(); ++t) {
        const Tri& tr = tris[t];
        Vec2 a = uv[tr.a] * fs, b = uv[tr.b] * fs, c = uv[tr.c] * fs;
        int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))) - kGutter);
        int x1 = std::min(size - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))) + kGutter);
        int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))) - kGutter);
        int y1 = std::min(size - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))) + kGutter);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                Vec2 q{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
                size_t i = static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x);
                Vec3 w;
                if (barycentric(q, a, b, c, w) && w.x >= 0 && w.y >= 0 && w.z >= 0) {
                    // Texels on a shared edge belong to either side; only one strictly inside two overlaps.
                    bool strict = w.x > 1e-3f && w.y > 1e-3f && w.z > 1e-3f;
                    if (strict && bake->inside[i] == 2 && bake->triangle[i] != static_cast<int32_t>(t))
                        bake->overlapping = true;
                    if (bake->inside[i] == 2 && !strict) continue;
                    bake->triangle[i] = static_cast<int32_t>(t);
                    bake->inside[i] = strict ? 2 : 1;
                    continue;
                }
                if (bake->inside[i]) continue;
                float d = nearestOnTriangle(q, a, b, c, w);
                if (d > kGutter) continue;
                auto tenths = static_cast<uint8_t>(std::min(254.f, d * 10.f));
                if (tenths < gutterDist[i]) {
                    gutterDist[i] = tenths;
                    bake->triangle[i] = static_cast<int32_t>(t);
                }
            }
    }
    return bake;
}

std::vector<MeshPaintable*>& parts() {
    static std::vector<MeshPaintable*> p;
    return p;
}
std::vector<MeshPaintTool*>& tools() {
    static std::vector<MeshPaintTool*> t;
    return t;
}
uint64_t g_enableCounter = 0;

Color32 toByte(Color c) {
    auto b = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

}  // namespace

std::shared_ptr<const MeshPaintBake> bakeMeshPaint(const Mesh& mesh, int size) {
    BakeKey key{&mesh, mesh.revision, size};
    {
        std::lock_guard<std::mutex> lock(bakeMutex());
        if (auto it = bakeCache().find(key); it != bakeCache().end())
            if (auto live = it->second.lock()) return live;
    }
    auto bake = bakeFrom(mesh.uv, trianglesOf(mesh), size);
    std::lock_guard<std::mutex> lock(bakeMutex());
    bakeCache()[key] = bake;
    return bake;
}

// --- MeshPaintable ---

MeshRenderer* MeshPaintable::meshRenderer() const { return object().getComponent<MeshRenderer>(); }

void MeshPaintable::start() {
    MeshRenderer* r = meshRenderer();
    if (!r || !r->mesh || r->mesh->uv.size() != r->mesh->vertices.size() || r->mesh->vertices.empty()) {
        log::warning(
            format("{0}: a paintable part needs a mesh with uv0; it stays disabled", object().path()));
        setEnabled(false);
        return;
    }
    int size = std::clamp(textureSize, 16, Texture::kMaxSize);
    // The paint texture starts as the base texture (bilinear) times the base colour.
    Material* own = r->material();
    Texture* baseTex = own->getTexture("_MainTex");
    Color baseColor =
        own->hasProperty(PropertySet::propertyToId("_Color")) ? own->getColor("_Color") : Color{1, 1, 1, 1};
    base_ = Picture(size, size, PixelFormat::RGBA8, toByte(baseColor));
    if (baseTex && !baseTex->picture().empty()) {
        const Picture& src = baseTex->picture();
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) *
                              static_cast<float>(src.width()) -
                          0.5f;
                float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) *
                              static_cast<float>(src.height()) -
                          0.5f;
                int ix = std::clamp(static_cast<int>(std::floor(u)), 0, src.width() - 1);
                int iy = std::clamp(static_cast<int>(std::floor(v)), 0, src.height() - 1);
                int jx = std::min(ix + 1, src.width() - 1), jy = std::min(iy + 1, src.height() - 1);
                float fx = std::clamp(u - static_cast<float>(ix), 0.f, 1.f),
                      fy = std::clamp(v - static_cast<float>(iy), 0.f, 1.f);
                auto px = [&](int xx, int yy) {
                    Color32 c = src.pixel(xx, yy);
                    return Vec4(c.r, c.g, c.b, c.a) / 255.f;
                };
                Vec4 s =
                    glm::mix(glm::mix(px(ix, iy), px(jx, iy), fx), glm::mix(px(ix, jy), px(jx, jy), fx), fy);
                base_.setPixel(
                    x, y,
                    toByte({s.x * baseColor.r, s.y * baseColor.g, s.z * baseColor.b, s.w * baseColor.a}));
            }
    }
    paint_ = Texture::create(base_, object().name() + " paint");
    own->setTexture("_MainTex", paint_);
    own->setColor("_Color", {1, 1, 1, 1});
    // The bake runs on the worker pool on a copy of the mesh's uv and triangles.
    std::shared_ptr<Mesh> mesh = r->mesh;
    BakeKey key{mesh.get(), mesh->revision, size};
    {
        std::lock_guard<std::mutex> lock(bakeMutex());
        if (auto it = bakeCache().find(key); it != bakeCache().end()) bake_ = it->second.lock();
    }
    if (!bake_) {
        // One bake per mesh, revision and size: a second part of the same mesh waits for the first's.
        using BakeTask = TaskHandle<std::shared_ptr<const MeshPaintBake>>;
        static std::map<BakeKey, BakeTask> pending;
        auto it = pending.find(key);
        if (it == pending.end()) {
            std::vector<Vec2> uv = mesh->uv;
            std::vector<Tri> tris = trianglesOf(*mesh);
            BakeTask task = WorkerPool::shared().submit([uv = std::move(uv), tris = std::move(tris), size] {
                return std::shared_ptr<const MeshPaintBake>(bakeFrom(uv, tris, size));
            });
            it = pending.emplace(key, task).first;
            task.then([key](const BakeTask& t) {
                pending.erase(key);
                if (!t.completed()) return;
                std::lock_guard<std::mutex> lock(bakeMutex());
                bakeCache()[key] = t.result();
            });
        }
        Ref<MeshPaintable> self(this);
        it->second.then([self](const BakeTask& t) {
            MeshPaintable* me = self.get();
            if (!me || !t.completed()) return;
            me->bake_ = t.result();
            if (me->bake_->overlapping)
                log::warning(
                    format("{0}: uv islands overlap; paint on one shows on the other", me->object().path()));
        });
    }
    auto& p = parts();
    if (std::find(p.begin(), p.end(), this) == p.end()) p.push_back(this);
    started_ = true;
}

void MeshPaintable::onDestroy() { std::erase(parts(), this); }

std::vector<MeshPaintable*> MeshPaintable::enabledParts() {
    std::vector<MeshPaintable*> out;
    for (MeshPaintable* p : parts())
        if (p->isActiveAndEnabled() && p->ready()) out.push_back(p);
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->sequence() < b->sequence(); });
    return out;
}

std::optional<MeshPaintable::Hit> MeshPaintable::raycast(const Ray& ray) const {
    MeshRenderer* r = meshRenderer();
    if (!r || !r->mesh) return std::nullopt;
    const Mesh& m = *r->mesh;
    Mat4 w = transform().localToWorldMatrix();
    Vec3 dir = glm::normalize(ray.direction);
    std::optional<Hit> best;
    int index = 0;
    for (const Tri& t : trianglesOf(m)) {
        Vec3 a = Vec3(w * Vec4(m.vertices[t.a], 1)), b = Vec3(w * Vec4(m.vertices[t.b], 1)),
             c = Vec3(w * Vec4(m.vertices[t.c], 1));
        Vec3 e1 = b - a, e2 = c - a, p = glm::cross(dir, e2);
        float det = glm::dot(e1, p);
        if (std::fabs(det) > 1e-12f) {
            Vec3 s = ray.origin - a;
            float u = glm::dot(s, p) / det;
            Vec3 q = glm::cross(s, e1);
            float v = glm::dot(dir, q) / det;
            float d = glm::dot(e2, q) / det;
            if (u >= 0 && v >= 0 && u + v <= 1 && d > 0 && (!best || d < best->distance)) {
                Vec3 n = glm::normalize(glm::cross(e1, e2));
                if (glm::determinant(glm::mat3(w)) < 0) n = -n;
                best = Hit{d, ray.origin + dir * d, n, index};
            }
        }
        ++index;
    }
    return best;
}

template <class F>
void MeshPaintable::eachTexelNear(Vec3 P, Vec3 N, float radius, F&& f) {
    if (!bake_ || !paint_) return;
    MeshRenderer* r = meshRenderer();
    if (!r || !r->mesh) return;
    const Mesh& m = *r->mesh;
    if (m.uv.size() != m.vertices.size()) return;
    Mat4 w = transform().localToWorldMatrix();
    bool mirrored = glm::determinant(glm::mat3(w)) < 0;
    int size = bake_->size;
    float fs = static_cast<float>(size);
    RectInt dirty{};
    bool any = false;
    int index = -1;
    for (const Tri& t : trianglesOf(m)) {
        ++index;
        Vec3 A = Vec3(w * Vec4(m.vertices[t.a], 1)), B = Vec3(w * Vec4(m.vertices[t.b], 1)),
             C = Vec3(w * Vec4(m.vertices[t.c], 1));
        Vec3 lo = glm::min(A, glm::min(B, C)) - Vec3(radius), hi = glm::max(A, glm::max(B, C)) + Vec3(radius);
        if (P.x < lo.x || P.y < lo.y || P.z < lo.z || P.x > hi.x || P.y > hi.y || P.z > hi.z) continue;
        Vec3 nf = glm::cross(B - A, C - A);
        float nl = glm::length(nf);
        if (nl <= 0) continue;
        nf /= nl;
        if (mirrored) nf = -nf;
        // Faces turned more than 120 degrees from the hit's stay clean (a thin wall's back).
        if (glm::dot(nf, N) < -0.5f) continue;
        Vec2 a = m.uv[t.a] * fs, b = m.uv[t.b] * fs, c = m.uv[t.c] * fs;
        int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))) - kGutter);
        int x1 = std::min(size - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))) + kGutter);
        int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))) - kGutter);
        int y1 = std::min(size - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))) + kGutter);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                size_t i = static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x);
                if (bake_->triangle[i] != index) continue;
                Vec2 q{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
                Vec3 bw;
                if (bake_->inside[i]) {
                    if (!barycentric(q, a, b, c, bw)) continue;
                } else {
                    nearestOnTriangle(q, a, b, c, bw);
                }
                Vec3 X = A * bw.x + B * bw.y + C * bw.z;
                float d = glm::length(X - P);
                if (d > radius) continue;
                if (f(x, y, d, m.uv[t.a] * bw.x + m.uv[t.b] * bw.y + m.uv[t.c] * bw.z)) {
                    RectInt px{x, y, 1, 1};
                    if (!any) {
                        dirty = px;
                        any = true;
                    } else {
                        int rx = std::max(dirty.x + dirty.width, x + 1),
                            ry = std::max(dirty.y + dirty.height, y + 1);
                        dirty.x = std::min(dirty.x, x);
                        dirty.y = std::min(dirty.y, y);
                        dirty.width = rx - dirty.x;
                        dirty.height = ry - dirty.y;
                    }
                }
            }
    }
    if (any) upload(dirty);
}

void MeshPaintable::upload(RectInt r) { paint_->markDirty(r); }

void MeshPaintable::dab(Vec3 P, Vec3 N, float radius, float hardness, Color color, const Picture* pattern,
                        Vec2 tiling) {
    Picture& pic = paint_ ? paint_->pixels() : base_;
    float inner = std::clamp(hardness, 0.f, 1.f) * radius;
    eachTexelNear(P, N, radius, [&](int x, int y, float d, Vec2 uv) {
        float k = d <= inner ? 1.f : (radius - d) / std::max(1e-6f, radius - inner);
        Color c = color;
        if (pattern && !pattern->empty()) {
            Vec2 t = uv * tiling;
            int px =
                static_cast<int>(std::floor((t.x - std::floor(t.x)) * static_cast<float>(pattern->width())));
            int py =
                static_cast<int>(std::floor((t.y - std::floor(t.y)) * static_cast<float>(pattern->height())));
            Color32 pc = pattern->pixel(std::clamp(px, 0, pattern->width() - 1),
                                        std::clamp(py, 0, pattern->height() - 1));
            c = {c.r * pc.r / 255.f, c.g * pc.g / 255.f, c.b * pc.b / 255.f, c.a * pc.a / 255.f};
        }
        float a = std::clamp(k * c.a, 0.f, 1.f);
        if (a <= 0) return false;
        Color32 old = pic.pixel(x, y);
        auto mix = [a](uint8_t o, float n) {
            return static_cast<uint8_t>(
                std::lround(static_cast<float>(o) * (1 - a) + std::clamp(n, 0.f, 1.f) * 255.f * a));
        };
        pic.setPixel(x, y, {mix(old.r, c.r), mix(old.g, c.g), mix(old.b, c.b), old.a});
        return true;
    });
}

void MeshPaintable::erase(Vec3 P, Vec3 N, float radius) {
    if (!paint_) return;
    Picture& pic = paint_->pixels();
    eachTexelNear(P, N, radius, [&](int x, int y, float, Vec2) {
        pic.setPixel(x, y, base_.pixel(x, y));
        return true;
    });
}

void MeshPaintable::fill(Color color) {
    if (!bake_ || !paint_) return;
    Picture& pic = paint_->pixels();
    Color32 c = toByte(color);
    int size = bake_->size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (bake_->triangle[static_cast<size_t>(y) * static_cast<size_t>(size) +
                                static_cast<size_t>(x)] >= 0)
                pic.setPixel(x, y, {c.r, c.g, c.b, pic.pixel(x, y).a});
    paint_->markAllDirty();
}

// --- Tools ---

MeshPaintTool* MeshPaintTool::active() {
    MeshPaintTool* best = nullptr;
    for (MeshPaintTool* t : World::get().findAll<MeshPaintTool>())
        if (t->isActiveAndEnabled() && (!best || t->enabledAt_ > best->enabledAt_)) best = t;
    return best;
}

void MeshPaintTool::onEnable() { enabledAt_ = ++g_enableCounter; }

void MeshPaintTool::update() {
    if (active() != this) {
        down_ = false;
        return;
    }
    if (Input::touchCount() == 0) {
        down_ = false;
        return;
    }
    Touch touch = Input::getTouch(0);
    if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) {
        down_ = false;
        return;
    }
    // A press that starts on the UI (a tool button) paints nothing until it lifts.
    if (!down_ && EventSystem::get().isAnyPointerOverUI()) return;
    bool pressed = !down_;
    if (pressed) pressColor_ = color;
    down_ = true;
    Camera* cam = Camera::main();
    if (!cam) return;
    Ray ray = cam->screenPointToRay(touch.position);
    MeshPaintable* part = nullptr;
    MeshPaintable::Hit hit;
    for (MeshPaintable* p : MeshPaintable::enabledParts())
        if (auto h = p->raycast(ray); h && (!part || h->distance < hit.distance)) {
            part = p;
            hit = *h;
        }
    if (!part) {
        lastPart_ = nullptr;  // a miss breaks the stroke
        return;
    }
    if (pressed || lastPart_.get() != part) {
        lastPart_ = part;
        press(*part, hit, pressColor_);
    } else {
        move(*part, hit, pressColor_);
    }
}

void MeshPaintBrush::press(MeshPaintable& part, const MeshPaintable::Hit& hit, Color c) {
    part.dab(hit.point, hit.normal, radius, hardness, c, pattern ? &pattern->picture() : nullptr, tiling);
    last_ = hit.point;
}

void MeshPaintBrush::move(MeshPaintable& part, const MeshPaintable::Hit& hit, Color c) {
    // Dabs every quarter radius between hits, so a fast drag leaves no gap.
    float step = std::max(1e-4f, radius * 0.25f);
    float d = glm::length(hit.point - last_);
    int n = std::max(1, static_cast<int>(std::ceil(d / step)));
    for (int i = 1; i <= n; ++i)
        part.dab(glm::mix(last_, hit.point, static_cast<float>(i) / static_cast<float>(n)), hit.normal,
                 radius, hardness, c, pattern ? &pattern->picture() : nullptr, tiling);
    last_ = hit.point;
}

void MeshPaintEraser::press(MeshPaintable& part, const MeshPaintable::Hit& hit, Color) {
    part.erase(hit.point, hit.normal, radius);
    last_ = hit.point;
}

void MeshPaintEraser::move(MeshPaintable& part, const MeshPaintable::Hit& hit, Color) {
    float step = std::max(1e-4f, radius * 0.25f);
    float d = glm::length(hit.point - last_);
    int n = std::max(1, static_cast<int>(std::ceil(d / step)));
    for (int i = 1; i <= n; ++i)
        part.erase(glm::mix(last_, hit.point, static_cast<float>(i) / static_cast<float>(n)), hit.normal,
                   radius);
    last_ = hit.point;
}

void MeshPaintFill::press(MeshPaintable& part, const MeshPaintable::Hit&, Color c) { part.fill(c); }

ENGINE_COMPONENT(MeshPaintable, "MeshPaintable") { t.field("textureSize", &MeshPaintable::textureSize); }

ENGINE_COMPONENT(MeshPaintTool, "MeshPaintTool") { t.field("color", &MeshPaintTool::color); }

ENGINE_COMPONENT(MeshPaintBrush, "MeshPaintBrush") {
    t.base<MeshPaintTool>();
    t.field("radius", &MeshPaintBrush::radius);
    t.field("hardness", &MeshPaintBrush::hardness);
    t.field("tiling", &MeshPaintBrush::tiling);
}

ENGINE_COMPONENT(MeshPaintEraser, "MeshPaintEraser") {
    t.base<MeshPaintTool>();
    t.field("radius", &MeshPaintEraser::radius);
}

ENGINE_COMPONENT(MeshPaintFill, "MeshPaintFill") { t.base<MeshPaintTool>(); }

}  // namespace engine
