/*
 * Paints on a mesh's surface by writing texels of a texture laid out by its uv. When a part
 * starts, worker jobs prepare its base picture, a triangle tree and a bake naming the triangle
 * that owns each texel. Each frame the tool enabled last casts a ray from the first touch and
 * calls press or move on the nearest part. Dabs, erasing and decals find triangles through the
 * tree and test the world point of each owned texel, so a stroke crosses uv seams; a fill needs
 * the bake alone.
 */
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
#include "engine/image/HtmlColor.hpp"
#include "engine/input/EventSystem.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/MeshRenderer.hpp"

namespace engine {

namespace {

// Texels kept around each uv island, so bilinear filtering at a seam reads paint instead of
// untouched base. The bake and eachTexel both take it through texelBox, and their boxes must
// agree: a texel owned in the bake but outside the box would never be painted.
constexpr int kGutter = 2;
using Tri = MeshPaintTriangle;

// Barycentrics of q in the uv triangle (a, b, c); false for a degenerate triangle.
bool barycentric(Vec2 q, Vec2 a, Vec2 b, Vec2 c, Vec3& w) {
    Vec2 v0 = b - a, v1 = c - a, v2 = q - a;
    // Twice the signed area of the triangle. Its sign cancels in the divisions, so mirrored uv
    // triangles work too. With a (0, 0), b (4, 0), c (0, 4) and q (1, 1), d is 16 and the weights
    // are (0.5, 0.25, 0.25).
    float d = v0.x * v1.y - v1.x * v0.y;
    if (std::fabs(d) < 1e-12f) return false;
    float wb = (v2.x * v1.y - v1.x * v2.y) / d;
    float wc = (v0.x * v2.y - v2.x * v0.y) / d;
    w = {1 - wb - wc, wb, wc};
    return true;
}

// The nearest point of the uv triangle to q, as barycentrics, and its distance.
float nearestOnTriangle(Vec2 q, Vec2 a, Vec2 b, Vec2 c, Vec3& w) {
    // Distance from q to one edge, with t the position along it from p0 to p1. An edge of zero
    // length pins t to 0 instead of dividing by zero, so collapsed uv triangles still give a
    // result.
    auto onSegment = [](Vec2 q, Vec2 p0, Vec2 p1, float& t) {
        Vec2 d = p1 - p0;
        float l = glm::dot(d, d);
        t = l > 0 ? std::clamp(glm::dot(q - p0, d) / l, 0.f, 1.f) : 0.f;
        return glm::length(q - (p0 + d * t));
    };
    // The edges alone are measured, so this suits points outside the triangle; a point inside
    // would also be moved to an edge.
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
    // The third edge runs from c to a, so t2 is the weight of a and the rest goes to c.
    w = {t2, 0, 1 - t2};
    return d2;
}

// The texels a uv triangle (in texels) may hold with its gutter, clipped to the texture.
struct TexelBox {
    int x0, x1, y0, y1;
};
// A triangle spanning x 10.3 to 14.2 gives 8 to 17: floor and ceil to 10 and 15, then the gutter
// on both sides. A triangle wholly off the texture gives an empty range, and the loops over it do
// not run.
TexelBox texelBox(Vec2 a, Vec2 b, Vec2 c, int size) {
    return {std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))) - kGutter),
            std::min(size - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))) + kGutter),
            std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))) - kGutter),
            std::min(size - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))) + kGutter)};
}

// Caches of shared results, keyed by the mesh's address, revision and counts (the counts guard against
// a new mesh at a freed one's address); entries expire with the last part holding them.
struct MeshKey {
    const Mesh* mesh;
    uint32_t revision;
    size_t vertices, indices;
    int size;  // 0 for the tree
    // The mesh pointer is compared and never followed, so a key may outlive its mesh.
    bool operator<(const MeshKey& o) const {
        return std::tie(mesh, revision, vertices, indices, size) <
               std::tie(o.mesh, o.revision, o.vertices, o.indices, o.size);
    }
};
// Counts alone do not notice vertices or uv edited in place: the revision has to change with such
// an edit, or the caches hand back results for the old shape.
MeshKey keyOf(const Mesh& m, int size) {
    size_t indices = 0;
    for (int s = 0; s < m.subMeshCount(); ++s) indices += m.submesh(s).size();
    return {&m, m.revision, m.vertices.size(), indices, size};
}

// One lock for both caches, since worker jobs look up and store results while other threads may do
// the same.
std::mutex& cacheMutex() {
    static std::mutex m;
    return m;
}
// One map per result type, so a tree and a bake never meet in the same map.
template <class T>
std::map<MeshKey, std::weak_ptr<const T>>& cache() {
    static std::map<MeshKey, std::weak_ptr<const T>> c;
    return c;
}
// Returns null when the entry is absent or its last holder has gone. A hit gives the caller a
// share that keeps the result alive.
template <class T>
std::shared_ptr<const T> cached(const MeshKey& key) {
    std::lock_guard<std::mutex> lock(cacheMutex());
    auto& c = cache<T>();
    auto it = c.find(key);
    return it == c.end() ? nullptr : it->second.lock();
}
// Dead entries are swept on each store, which keeps the map from growing as meshes come and go.
// Two threads may build the same result at once; the later store replaces the earlier, and both
// copies stay valid for their holders.
template <class T>
void remember(const MeshKey& key, const std::shared_ptr<const T>& value) {
    std::lock_guard<std::mutex> lock(cacheMutex());
    auto& c = cache<T>();
    std::erase_if(c, [](const auto& e) { return e.second.expired(); });
    c[key] = value;
}

// Gives each texel at most one owning triangle by testing its centre against the triangles whose
// box covers it. A centre inside a triangle beats a gutter claim, and among gutter claims the
// nearest triangle wins. The triangle numbers stored are positions in tris, so whoever reads the
// bake must use a list with the same order.
std::shared_ptr<MeshPaintBake> bakeFrom(const std::vector<Vec2>& uv, const std::vector<Tri>& tris, int size) {
    auto bake = std::make_shared<MeshPaintBake>();
    bake->size = size;
    size_t n = static_cast<size_t>(size) * static_cast<size_t>(size);
    bake->triangle.assign(n, -1);
    // 0 means gutter or unowned (triangle tells which), 1 on or very near an edge, 2 strictly
    // inside.
    bake->inside.assign(n, 0);
    // Starts at 255 while stored distances stop at 254, so the first claim within the gutter is
    // accepted.
    std::vector<uint8_t> gutterDist(n, 255);  // tenths of a texel
    float fs = static_cast<float>(size);
    int ux0 = size, uy0 = size, ux1 = -1, uy1 = -1;
    for (size_t t = 0; t < tris.size(); ++t) {
        const Tri& tr = tris[t];
        // A triangle with an index past the uv list is left out of the bake but keeps its number.
        if (tr.a >= uv.size() || tr.b >= uv.size() || tr.c >= uv.size()) continue;
        Vec2 a = uv[tr.a] * fs, b = uv[tr.b] * fs, c = uv[tr.c] * fs;
        TexelBox box = texelBox(a, b, c, size);
        for (int y = box.y0; y <= box.y1; ++y)
            for (int x = box.x0; x <= box.x1; ++x) {
                Vec2 q{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
                size_t i = static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x);
                Vec3 w;
                bool took = false;
                if (barycentric(q, a, b, c, w) && w.x >= 0 && w.y >= 0 && w.z >= 0) {
                    // Texels on a shared edge belong to either side; only one strictly inside two overlaps.
                    bool strict = w.x > 1e-3f && w.y > 1e-3f && w.z > 1e-3f;
                    // Overlap is reported when two different triangles both hold the centre
                    // strictly inside. A centre on a shared edge has a weight near 0 in both, so
                    // ordinary neighbours do not raise the flag.
                    if (strict && bake->inside[i] == 2 && bake->triangle[i] != static_cast<int32_t>(t))
                        bake->overlapping = true;
                    // An edge claim must not take a texel from a triangle that holds it strictly
                    // inside.
                    if (bake->inside[i] == 2 && !strict) continue;
                    bake->triangle[i] = static_cast<int32_t>(t);
                    bake->inside[i] = strict ? 2 : 1;
                    took = true;
                } else if (!bake->inside[i]) {
                    float d = nearestOnTriangle(q, a, b, c, w);
                    if (d > kGutter) continue;
                    // A distance of 1.23 texels is stored as 12. Two triangles within the same
                    // tenth count as equal, and the earlier one keeps the texel.
                    auto tenths = static_cast<uint8_t>(std::min(254.f, d * 10.f));
                    if (tenths < gutterDist[i]) {
                        gutterDist[i] = tenths;
                        bake->triangle[i] = static_cast<int32_t>(t);
                        took = true;
                    }
                }
                if (took) {
                    ux0 = std::min(ux0, x);
                    uy0 = std::min(uy0, y);
                    ux1 = std::max(ux1, x);
                    uy1 = std::max(uy1, y);
                }
            }
    }
    // The box of all owned texels, gutter included; fill() walks and uploads this part alone. It
    // is left at its default when no texel was taken.
    if (ux1 >= 0) bake->used = {ux0, uy0, ux1 - ux0 + 1, uy1 - uy0 + 1};
    return bake;
}

// The paint texture's start: the base texture resampled bilinearly to size, times the base colour.
Picture basePicture(const Picture& src, Color tint, int size) {
    Picture out(size, size, PixelFormat::RGBA8, {255, 255, 255, 255});
    auto px = [&](int xx, int yy) {
        Color32 c = src.pixel(xx, yy);
        return Vec4(c.r, c.g, c.b, c.a) / 255.f;
    };
    float sx = static_cast<float>(src.width()) / static_cast<float>(size),
          sy = static_cast<float>(src.height()) / static_cast<float>(size);
    for (int y = 0; y < size; ++y) {
        float v = (static_cast<float>(y) + 0.5f) * sy - 0.5f;
        int iy = std::clamp(static_cast<int>(std::floor(v)), 0, src.height() - 1);
        int jy = std::min(iy + 1, src.height() - 1);
        float fy = std::clamp(v - static_cast<float>(iy), 0.f, 1.f);
        uint8_t* row = out.row(y);
        for (int x = 0; x < size; ++x) {
            float u = (static_cast<float>(x) + 0.5f) * sx - 0.5f;
            int ix = std::clamp(static_cast<int>(std::floor(u)), 0, src.width() - 1);
            int jx = std::min(ix + 1, src.width() - 1);
            float fx = std::clamp(u - static_cast<float>(ix), 0.f, 1.f);
            Vec4 s = glm::mix(glm::mix(px(ix, iy), px(jx, iy), fx), glm::mix(px(ix, jy), px(jx, jy), fx), fy);
            Vec4 c = glm::clamp(s * Vec4(tint.r, tint.g, tint.b, tint.a), 0.f, 1.f);
            for (int k = 0; k < 4; ++k) row[x * 4 + k] = static_cast<uint8_t>(std::lround(c[k] * 255.f));
        }
    }
    return out;
}

// Parts that passed the checks in start(). The pointers are not owned, so onDestroy must take each
// one out.
std::vector<MeshPaintable*>& parts() {
    static std::vector<MeshPaintable*> p;
    return p;
}
// Grows with each enabling of any tool, so the largest stamp marks the tool enabled last.
uint64_t g_enableCounter = 0;

Color32 toByte(Color c) {
    auto b = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

// Adds a painted rect to a list of disjoint ones, merging any it touches, so a dab across a uv seam
// uploads two small rects rather than the span between them.
void addRect(std::vector<RectInt>& rects, RectInt r) {
    // After a merge the search starts over, because the grown rect may now touch one already
    // passed. The comparisons include equality, so rects that share just a border merge: {0, 0, 4,
    // 4} and {4, 0, 2, 2} become {0, 0, 6, 4}.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects.size(); ++i) {
            const RectInt& o = rects[i];
            if (r.x <= o.x + o.width && o.x <= r.x + r.width && r.y <= o.y + o.height &&
                o.y <= r.y + r.height) {
                // Unite before erasing: o refers into the vector, and erase would leave it naming
                // another element or none.
                r = unite(r, o);
                rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(i));
                merged = true;
                break;
            }
        }
    }
    rects.push_back(r);
}

// What one worker job hands to the parts waiting for it.
struct BakeResult {
    std::shared_ptr<const MeshPaintBake> bake;
    std::shared_ptr<const MeshPaintTree> tree;
};

}  // namespace

// Builds on the calling thread when the cache has no live entry. The caller has to hold the
// result, as the cache keeps a weak reference.
std::shared_ptr<const MeshPaintTree> meshPaintTree(const Mesh& mesh) {
    MeshKey key = keyOf(mesh, 0);
    if (auto t = cached<MeshPaintTree>(key)) return t;
    auto tree = MeshPaintTree::build(mesh.vertices, mesh.uv, MeshPaintTree::trianglesOf(mesh));
    remember(key, tree);
    return tree;
}

// The blocking counterpart of the job in start(), sharing its cache and keys.
std::shared_ptr<const MeshPaintBake> bakeMeshPaint(const Mesh& mesh, int size) {
    MeshKey key = keyOf(mesh, size);
    if (auto b = cached<MeshPaintBake>(key)) return b;
    std::shared_ptr<const MeshPaintBake> bake = bakeFrom(mesh.uv, MeshPaintTree::trianglesOf(mesh), size);
    remember(key, bake);
    return bake;
}

// --- MeshPaintable ---

MeshRenderer* MeshPaintable::meshRenderer() const { return object().getComponent<MeshRenderer>(); }

// Gives the part its own paint texture and starts two independent jobs, one for the base picture
// and one for the bake and tree. Until the base job ends the texture shows the flat base colour.
// The uv count must equal the vertex count, because the same index reads both lists.
void MeshPaintable::start() {
    MeshRenderer* r = meshRenderer();
    if (!r || !r->mesh || r->mesh->uv.size() != r->mesh->vertices.size() || r->mesh->vertices.empty()) {
        log::warning(
            format("{0}: a paintable part needs a mesh with uv0; it stays disabled", object().path()));
        setEnabled(false);
        return;
    }
    int size = std::clamp(textureSize, 16, Texture::kMaxSize);
    // The paint texture starts as the base texture (bilinear, on a worker) times the base colour.
    Material* own = r->material();
    // Read the old texture and colour before the material is pointed at the paint texture below,
    // or the part would take its own paint as the base.
    Texture* baseTex = own->getTexture("_MainTex");
    Color baseColor =
        own->hasProperty(PropertySet::propertyToId("_Color")) ? own->getColor("_Color") : Color{1, 1, 1, 1};
    base_ = Picture(size, size, PixelFormat::RGBA8, toByte(baseColor));
    paint_ = Texture::create(base_, object().name() + " paint");
    // The jobs may end after this part is gone, so their callbacks go through this reference and
    // test it.
    Ref<MeshPaintable> self(this);
    if (baseTex && !baseTex->picture().empty()) {
        WorkerPool::shared()
            .submit([src = baseTex->picture(), baseColor, size] { return basePicture(src, baseColor, size); })
            .then([self](const TaskHandle<Picture>& t) {
                MeshPaintable* me = self.get();
                if (!me || !t.completed()) return;
                // base_ is kept apart from the texture because erase() copies texels back from it.
                me->base_ = t.result();
                me->paint_->setPicture(me->base_);
                me->baseReady_ = true;
            });
    } else {
        // With no picture to resample, the flat colour is already the final base.
        baseReady_ = true;
    }
    own->setTexture("_MainTex", paint_);
    // The tint is now in the paint texels. Leaving it in the material as well would apply it
    // twice: a tint of 0.5 would show as 0.25.
    own->setColor("_Color", {1, 1, 1, 1});

    // The bake and the tree run on the worker pool on a copy of the mesh; both are shared.
    std::shared_ptr<Mesh> mesh = r->mesh;
    MeshKey bakeKey = keyOf(*mesh, size), treeKey = keyOf(*mesh, 0);
    // Whatever is cached is taken at once; the job below fills in the rest.
    bake_ = cached<MeshPaintBake>(bakeKey);
    tree_ = cached<MeshPaintTree>(treeKey);
    if (!bake_ || !tree_) {
        // One job per mesh, revision and size: a second part of the same mesh waits for the first's.
        using BakeTask = TaskHandle<BakeResult>;
        static std::map<MeshKey, BakeTask> pending;
        auto it = pending.find(bakeKey);
        if (it == pending.end()) {
            BakeTask task = WorkerPool::shared().submit([vertices = mesh->vertices, uv = mesh->uv,
                                                         tris = MeshPaintTree::trianglesOf(*mesh), size,
                                                         tree = tree_, bakeKey, treeKey]() mutable {
                BakeResult out;
                // Another job, for the same mesh at another texture size, may have stored the tree
                // since this one was queued.
                out.tree = tree ? tree : cached<MeshPaintTree>(treeKey);
                if (!out.tree) {
                    out.tree = MeshPaintTree::build(std::move(vertices), uv, tris);
                    remember(treeKey, out.tree);
                }
                // Baked from the tree's own triangle list, because eachTexel compares owners in
                // the bake with indices that come from the tree.
                out.bake = bakeFrom(uv, out.tree->triangles(), size);
                remember(bakeKey, out.bake);
                return out;
            });
            it = pending.emplace(bakeKey, task).first;
            // Once the job has ended the cache answers instead, so the entry is no longer needed.
            task.then([bakeKey](const BakeTask&) { pending.erase(bakeKey); });
        }
        it->second.then([self](const BakeTask& t) {
            MeshPaintable* me = self.get();
            if (!me || !t.completed()) return;
            // Both are set together in this callback, from a single job, so they describe the same
            // triangles.
            me->bake_ = t.result().bake;
            me->tree_ = t.result().tree;
            if (me->bake_->overlapping)
                log::warning(
                    format("{0}: uv islands overlap; paint on one shows on the other", me->object().path()));
        });
    }
    auto& p = parts();
    // The search keeps a part from being listed twice, which would have it ray cast twice per
    // frame.
    if (std::find(p.begin(), p.end(), this) == p.end()) p.push_back(this);
}

void MeshPaintable::onDestroy() { std::erase(parts(), this); }

// Sorted by sequence, so the order does not depend on which part happened to start first.
std::vector<MeshPaintable*> MeshPaintable::enabledParts() {
    std::vector<MeshPaintable*> out;
    for (MeshPaintable* p : parts())
        if (p->isActiveAndEnabled() && p->ready()) out.push_back(p);
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->sequence() < b->sequence(); });
    return out;
}

// Nearest hit of a world ray on this part, with point and normal in world space. Works before the
// bake is ready, building the tree on the spot if need be.
std::optional<MeshPaintable::Hit> MeshPaintable::raycast(const Ray& ray) const {
    if (!tree_) {
        MeshRenderer* r = meshRenderer();
        if (!r || !r->mesh) return std::nullopt;
        tree_ = meshPaintTree(*r->mesh);
    }
    float len = glm::length(ray.direction);
    // Written as a negation so that a NaN length is refused along with zero.
    if (!(len > 0)) return std::nullopt;
    Vec3 dir = ray.direction / len;
    // The tree is in the part's space: the ray goes there, and t stays the world distance.
    Mat4 w = transform().localToWorldMatrix();
    Mat4 inv = glm::inverse(w);
    // The local direction is deliberately not normalised. Under a scale of 2, a unit world
    // direction becomes 0.5 long, so a surface 3 local units away is met at t = 6, its world
    // distance.
    auto h = tree_->raycast(Vec3(inv * Vec4(ray.origin, 1)), Vec3(inv * Vec4(dir, 0)));
    if (!h) return std::nullopt;
    const Tri& t = tree_->triangles()[static_cast<size_t>(h->triangle)];
    const auto& v = tree_->vertices();
    Vec3 a = Vec3(w * Vec4(v[t.a], 1)), b = Vec3(w * Vec4(v[t.b], 1)), c = Vec3(w * Vec4(v[t.c], 1));
    // The normal comes from the transformed corners, which stays right under uneven scale. A
    // mirroring transform reverses the winding, so the sign is turned back below.
    Vec3 n = glm::normalize(glm::cross(b - a, c - a));
    if (glm::determinant(glm::mat3(w)) < 0) n = -n;
    Vec2 uv{0};
    // u and v are the weights of corners b and c, and a takes the remainder. Without matching uv
    // the hit reports (0, 0).
    if (const auto& uvs = tree_->uv(); uvs.size() == v.size())
        uv = uvs[t.a] * (1 - h->u - h->v) + uvs[t.b] * h->u + uvs[t.c] * h->v;
    return Hit{h->t, ray.origin + dir * h->t, n, dir, h->triangle, uv};
}

// Visits the texels whose surface point may lie within reach of the centre: f(x, y, world point, uv)
// returns whether it changed the texel. face(world face normal) filters triangles. Only the touched
// rects are marked for upload.
template <class Face, class F>
void MeshPaintable::eachTexel(Vec3 P, float reach, Face&& face, F&& f) {
    // The bake and the tree are used without further checks below, so nothing may run before the
    // part is ready.
    if (!ready() || !paint_) return;
    const MeshPaintTree& tree = *tree_;
    const auto& verts = tree.vertices();
    const auto& uvs = tree.uv();
    if (uvs.size() != verts.size()) return;
    Mat4 w = transform().localToWorldMatrix();
    Mat4 inv = glm::inverse(w);
    bool mirrored = glm::determinant(glm::mat3(w)) < 0;
    // The world sphere's box in the part's space: each local axis reaches reach x |row of the inverse|.
    glm::mat3 l = glm::mat3(inv);
    // With a scale of 2 along x, that row of the inverse has length 0.5, so a reach of 1 becomes
    // 0.5 local units. Matrices are indexed column first, hence l[0][0], l[1][0], l[2][0] for the
    // first row.
    Vec3 p = Vec3(inv * Vec4(P, 1));
    Vec3 half = reach * Vec3(glm::length(Vec3(l[0][0], l[1][0], l[2][0])),
                             glm::length(Vec3(l[0][1], l[1][1], l[2][1])),
                             glm::length(Vec3(l[0][2], l[1][2], l[2][2])));
    scratch_.clear();
    tree.overlapping(p - half, p + half, scratch_);
    int size = bake_->size;
    float fs = static_cast<float>(size);
    std::vector<RectInt> rects;
    for (int32_t index : scratch_) {
        const Tri& t = tree.triangles()[static_cast<size_t>(index)];
        Vec3 A = Vec3(w * Vec4(verts[t.a], 1)), B = Vec3(w * Vec4(verts[t.b], 1)),
             C = Vec3(w * Vec4(verts[t.c], 1));
        Vec3 nf = glm::cross(B - A, C - A);
        float nl = glm::length(nf);
        // A triangle without area in the world has no normal to judge it by.
        if (!(nl > 0)) continue;
        nf /= nl;
        if (mirrored) nf = -nf;
        if (!face(nf)) continue;
        Vec2 ua = uvs[t.a], ub = uvs[t.b], uc = uvs[t.c];
        Vec2 a = ua * fs, b = ub * fs, c = uc * fs;
        TexelBox box = texelBox(a, b, c, size);
        // Starts as an inside-out box, so rx1 stays -1 when no texel of this triangle changes and
        // no rect is added.
        int rx0 = size, ry0 = size, rx1 = -1, ry1 = -1;
        for (int y = box.y0; y <= box.y1; ++y)
            for (int x = box.x0; x <= box.x1; ++x) {
                size_t i = static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x);
                // The boxes of neighbouring triangles overlap. Working a texel for its owner alone
                // keeps a soft dab from blending into it once per neighbour.
                if (bake_->triangle[i] != index) continue;
                Vec2 q{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
                Vec3 bw;
                if (bake_->inside[i]) {
                    if (!barycentric(q, a, b, c, bw)) continue;
                } else {
                    // A gutter texel takes the colour of its island's nearest edge point.
                    nearestOnTriangle(q, a, b, c, bw);
                }
                // The texel's world point, rebuilt from its weights; brush shapes are tested here
                // and not in uv, so their size does not depend on how the uv is stretched.
                Vec3 X = A * bw.x + B * bw.y + C * bw.z;
                if (!f(x, y, X, ua * bw.x + ub * bw.y + uc * bw.z)) continue;
                rx0 = std::min(rx0, x);
                ry0 = std::min(ry0, y);
                rx1 = std::max(rx1, x);
                ry1 = std::max(ry1, y);
            }
        if (rx1 >= 0) addRect(rects, {rx0, ry0, rx1 - rx0 + 1, ry1 - ry0 + 1});
    }
    // Marked after all triangles are done, when touching rects have been merged into fewer
    // uploads.
    for (const RectInt& r : rects) paint_->markDirty(r);
}

namespace {
// Rounds half up (the value is never negative), cheaper than lround in the dab's inner loop.
uint8_t blend(uint8_t o, float n, float a) {
    // With o = 100, n = 1 and a = 0.5 this is 50 + 127.5 + 0.5 = 178. The largest sum is 255.5,
    // which still truncates to 255.
    return static_cast<uint8_t>(static_cast<float>(o) * (1 - a) + std::clamp(n, 0.f, 1.f) * 255.f * a + 0.5f);
}
}  // namespace

// Blends colour over the texels within radius of the hit. The texture's own alpha is kept: the
// colour's alpha sets how strongly it covers, not how opaque the surface becomes.
void MeshPaintable::dab(Vec3 P, Vec3 N, float radius, float hardness, Color color, const Picture* pattern,
                        Vec2 tiling) {
    if (!paint_ || !(radius > 0)) return;
    Picture& pic = paint_->pixels();
    float inner = std::clamp(hardness, 0.f, 1.f) * radius;
    bool patterned = pattern && !pattern->empty();
    // Faces turned more than 120 degrees from the hit's stay clean (a thin wall's back).
    auto face = [N](Vec3 nf) { return glm::dot(nf, N) >= -0.5f; };
    eachTexel(P, radius, face, [&](int x, int y, Vec3 X, Vec2 uv) {
        float d = glm::length(X - P);
        if (d > radius) return false;
        // Full strength up to inner, then a linear fall to 0 at the radius. With radius 2 and
        // hardness 0.5, inner is 1 and a texel at 1.5 gets 0.5. The lower bound on the divisor
        // covers a hardness of 1, where the two radii meet.
        float k = d <= inner ? 1.f : (radius - d) / std::max(1e-6f, radius - inner);
        Color c = color;
        if (patterned) {
            // The fraction wraps the pattern, negative coordinates included: -0.25 becomes 0.75,
            // column 6 of 8. A tiny negative value can round to exactly 1 and give column 8, which
            // the clamp brings back to 7.
            Vec2 t = uv * tiling;
            int px =
                static_cast<int>(std::floor((t.x - std::floor(t.x)) * static_cast<float>(pattern->width())));
            int py =
                static_cast<int>(std::floor((t.y - std::floor(t.y)) * static_cast<float>(pattern->height())));
            Color32 pc = pattern->pixel(std::clamp(px, 0, pattern->width() - 1),
                                        std::clamp(py, 0, pattern->height() - 1));
            // The pattern tints the brush colour, and its alpha weakens the coverage.
            c = {c.r * pc.r / 255.f, c.g * pc.g / 255.f, c.b * pc.b / 255.f, c.a * pc.a / 255.f};
        }
        float a = std::clamp(k * c.a, 0.f, 1.f);
        // Reporting no change keeps texels without coverage out of the upload rects.
        if (a <= 0) return false;
        Color32 old = pic.pixel(x, y);
        pic.setPixel(x, y, {blend(old.r, c.r, a), blend(old.g, c.g, a), blend(old.b, c.b, a), old.a});
        return true;
    });
}

// Restores the base within the radius with a hard edge. Texels are copied, alpha included, rather
// than blended, so passing over a spot again changes nothing more.
void MeshPaintable::erase(Vec3 P, Vec3 N, float radius) {
    if (!paint_ || !(radius > 0)) return;
    Picture& pic = paint_->pixels();
    auto face = [N](Vec3 nf) { return glm::dot(nf, N) >= -0.5f; };
    eachTexel(P, radius, face, [&](int x, int y, Vec3 X, Vec2) {
        if (glm::length(X - P) > radius) return false;
        pic.setPixel(x, y, base_.pixel(x, y));
        return true;
    });
}

// Projects a square stamp along the view direction onto the faces turned towards the viewer. The
// stamp supplies coverage through its alpha; the colour comes from the argument.
void MeshPaintable::decal(Vec3 P, Vec3 direction, Vec3 up, float size, Color color, const Picture* stamp) {
    if (!paint_ || !(size > 0)) return;
    float len = glm::length(direction);
    if (!(len > 0)) return;
    Vec3 dir = direction / len;
    // The stamp's axes across the view ray; a view straight along up falls back to another axis.
    Vec3 right = glm::cross(up, dir);
    if (glm::length(right) < 1e-4f)
        right = glm::cross(std::fabs(dir.z) < 0.9f ? Vec3(0, 0, 1) : Vec3(1, 0, 0), dir);
    right = glm::normalize(right);
    Vec3 across = glm::cross(dir, right);
    Picture& pic = paint_->pixels();
    bool pictured = stamp && !stamp->empty();
    float halfSize = size * 0.5f;
    auto face = [dir](Vec3 nf) { return glm::dot(nf, dir) < 0; };
    // The stamp fills a cube with side size, and its corners lie half the side times the square
    // root of 3 from the centre. A smaller reach would lose texels near the corners.
    eachTexel(P, halfSize * 1.7320508f, face, [&](int x, int y, Vec3 X, Vec2) {
        Vec3 d = X - P;
        // Limits the depth along the view, so the stamp does not run on to surfaces far in front
        // of or behind the hit.
        if (std::fabs(glm::dot(d, dir)) > halfSize) return false;
        // The hit lies at (0.5, 0.5). With size 2, a point 0.5 to the right gives s = 0.75, column
        // 48 of a stamp 64 wide; s = 1 would give column 64 and is clamped to 63.
        float s = glm::dot(d, right) / size + 0.5f, t = glm::dot(d, across) / size + 0.5f;
        if (s < 0 || s > 1 || t < 0 || t > 1) return false;
        Color c = color;
        if (pictured) {
            int px =
                std::clamp(static_cast<int>(s * static_cast<float>(stamp->width())), 0, stamp->width() - 1);
            int py =
                std::clamp(static_cast<int>(t * static_cast<float>(stamp->height())), 0, stamp->height() - 1);
            c.a *= static_cast<float>(stamp->pixel(px, py).a) / 255.f;
        } else if ((s - 0.5f) * (s - 0.5f) + (t - 0.5f) * (t - 0.5f) > 0.25f) {
            return false;
        }
        float a = std::clamp(c.a, 0.f, 1.f);
        if (a <= 0) return false;
        Color32 old = pic.pixel(x, y);
        pic.setPixel(x, y, {blend(old.r, c.r, a), blend(old.g, c.g, a), blend(old.b, c.b, a), old.a});
        return true;
    });
}

// Recolours every owned texel, gutter included, so no seam of old colour stays at island edges.
// The alpha bytes are left alone, and the alpha of the given colour has no effect.
void MeshPaintable::fill(Color color) {
    if (!ready() || !paint_) return;
    Picture& pic = paint_->pixels();
    Color32 c = toByte(color);
    int size = bake_->size;
    const RectInt u = bake_->used;
    for (int y = u.y; y < u.y + u.height; ++y) {
        uint8_t* row = pic.row(y);
        const int32_t* tri = bake_->triangle.data() + static_cast<size_t>(y) * static_cast<size_t>(size);
        for (int x = u.x; x < u.x + u.width; ++x)
            if (tri[x] >= 0) {
                row[x * 4] = c.r;
                row[x * 4 + 1] = c.g;
                row[x * 4 + 2] = c.b;
            }
    }
    paint_->markDirty(u);
}

// --- Tools ---

void MeshPaintTool::SetColor(std::string html) {
    if (auto c = parseHtmlColor(html))
        color = *c;
    else
        log::warning(format("{0}: \"{1}\" is not a colour", object().path(), html));
}

// Several tools may be enabled together; the one enabled last paints, and disabling it hands over
// to the one before.
MeshPaintTool* MeshPaintTool::active() {
    MeshPaintTool* best = nullptr;
    for (MeshPaintTool* t : World::get().findAll<MeshPaintTool>())
        if (t->isActiveAndEnabled() && (!best || t->enabledAt_ > best->enabledAt_)) best = t;
    return best;
}

void MeshPaintTool::onEnable() { enabledAt_ = ++g_enableCounter; }

// Follows the first touch and sorts each frame into press, move or nothing. An inactive tool
// clears down_, so one that becomes active under a resting finger begins with a press.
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
    // Latched even when the ray hits no part, so a stroke that begins beside the mesh keeps the
    // colour it started with.
    if (pressed) pressColor_ = color;
    down_ = true;
    Camera* cam = Camera::main();
    if (!cam) return;
    // Stored before press or move runs, because stampAt() orients decals by it.
    viewUp_ = cam->transform().up();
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
    // Arriving on another part, or back after a miss, counts as a press. A move would join the new
    // hit to a last point on the old part and paint the stretch between.
    if (pressed || lastPart_.get() != part) {
        lastPart_ = part;
        press(*part, hit, pressColor_);
    } else {
        move(*part, hit, pressColor_);
    }
}

// Brings a point between two hits back onto the part by casting through its screen position. If
// that finds nothing close enough, the point is used where it is, with the normal and direction of
// the hit.
MeshPaintable::Hit MeshPaintTool::onSurface(MeshPaintable& part, Vec3 point, const MeshPaintable::Hit& near,
                                            float tolerance) const {
    MeshPaintable::Hit out = near;
    out.point = point;
    Camera* cam = Camera::main();
    if (!cam) return out;
    Vec3 s = cam->worldToScreenPoint(point);
    auto h = part.raycast(cam->screenPointToRay({s.x, s.y}));
    // Points between hits lie on the chord under a curved surface; the view ray lifts them back onto it
    // unless it meets another stretch of the part first.
    if (h && glm::length(h->point - point) <= tolerance) return *h;
    return out;
}

namespace {
// Evenly spaced points after the last hit up to this one, at most step apart: at(point, chord length,
// whether it is the hit itself).
template <class F>
void strokeBetween(Vec3 from, Vec3 to, float step, F&& at) {
    // A distance of 1 with step 0.3 gives ceil(3.33) = 4 points, at 0.25, 0.5, 0.75 and 1. The
    // start is left out, having been painted before. A distance of 0 still gives one point, the
    // hit itself.
    float d = glm::length(to - from);
    int n = std::max(1, static_cast<int>(std::ceil(d / std::max(1e-4f, step))));
    for (int i = 1; i <= n; ++i)
        at(i == n ? to : glm::mix(from, to, static_cast<float>(i) / static_cast<float>(n)), d, i == n);
}
}  // namespace

void MeshPaintBrush::press(MeshPaintable& part, const MeshPaintable::Hit& hit, Color c) {
    part.dab(hit.point, hit.normal, radius, hardness, c, pattern ? &pattern->picture() : nullptr, tiling);
    last_ = hit.point;
}

void MeshPaintBrush::move(MeshPaintable& part, const MeshPaintable::Hit& hit, Color c) {
    // Dabs every quarter radius between hits, so a fast drag leaves no gap.
    strokeBetween(last_, hit.point, radius * 0.25f, [&](Vec3 p, float d, bool isHit) {
        // The real hit needs no second ray cast; the points in between do.
        MeshPaintable::Hit h = isHit ? hit : onSurface(part, p, hit, d * 0.5f);
        part.dab(h.point, h.normal, radius, hardness, c, pattern ? &pattern->picture() : nullptr, tiling);
    });
    last_ = hit.point;
}

void MeshPaintEraser::press(MeshPaintable& part, const MeshPaintable::Hit& hit, Color) {
    part.erase(hit.point, hit.normal, radius);
    last_ = hit.point;
}

// Same spacing as the brush, so erasing leaves no islands of paint along a fast drag.
void MeshPaintEraser::move(MeshPaintable& part, const MeshPaintable::Hit& hit, Color) {
    strokeBetween(last_, hit.point, radius * 0.25f, [&](Vec3 p, float d, bool isHit) {
        MeshPaintable::Hit h = isHit ? hit : onSurface(part, p, hit, d * 0.5f);
        part.erase(h.point, h.normal, radius);
    });
    last_ = hit.point;
}

void MeshPaintDecal::stampAt(MeshPaintable& part, const MeshPaintable::Hit& hit, Color c) {
    const Sprite* sprite = stamp.get();
    // The sprite's area is cut out once and reused until another asset is set, not on every stamp.
    // The weak reference notices the change without keeping the old asset alive.
    if (stampOf_.lock() != stamp.asset) {
        stampOf_ = stamp.asset;
        // Cleared first, so a sprite without a texture falls back to the plain disc and not to the
        // previous stamp.
        stampPixels_ = Picture();
        if (sprite && sprite->texture()) {
            Rect r = sprite->rect();
            stampPixels_ = sprite->texture()->picture().subPicture(
                {static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
                 static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height))});
        }
    }
    part.decal(hit.point, hit.direction, viewUp_, size, c, stampPixels_.empty() ? nullptr : &stampPixels_);
}

void MeshPaintDecal::press(MeshPaintable& part, const MeshPaintable::Hit& hit, Color c) {
    stampAt(part, hit, c);
    last_ = hit.point;
}

// With size 1 the step is 0.5: a travel of 1.2 stamps at 0.5 and 1.0, and the remaining 0.2 counts
// towards the next move because last_ stays at the last stamp. Setting last_ to the hit would lose
// that rest, and a slow drag would never stamp.
void MeshPaintDecal::move(MeshPaintable& part, const MeshPaintable::Hit& hit, Color c) {
    // A stamp after each half size of travel from the last stamp; the rest carries to the next move.
    float step = std::max(1e-4f, size * 0.5f);
    float d = glm::length(hit.point - last_);
    if (d < step) return;
    Vec3 along = (hit.point - last_) / d;
    for (float done = step; done <= d; done += step) {
        Vec3 p = last_ + along * step;
        MeshPaintable::Hit h = onSurface(part, p, hit, d * 0.5f);
        stampAt(part, h, c);
        last_ = p;
    }
}

// A drag that crosses onto another part arrives here as a new press, so that part is filled as
// well.
void MeshPaintFill::press(MeshPaintable& part, const MeshPaintable::Hit&, Color c) { part.fill(c); }

// Read in start() to size the texture and the bake; a later change does not resize them.
ENGINE_COMPONENT(MeshPaintable, "MeshPaintable") { t.field("textureSize", &MeshPaintable::textureSize); }

ENGINE_COMPONENT(MeshPaintTool, "MeshPaintTool") {
    t.field("color", &MeshPaintTool::color);
    t.op("SetColor", &MeshPaintTool::SetColor);
}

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

ENGINE_COMPONENT(MeshPaintDecal, "MeshPaintDecal") {
    t.base<MeshPaintTool>();
    t.field("size", &MeshPaintDecal::size);
    t.field("stamp", &MeshPaintDecal::stamp);
}

ENGINE_COMPONENT(MeshPaintFill, "MeshPaintFill") { t.base<MeshPaintTool>(); }

}  // namespace engine
