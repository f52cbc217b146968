/*
 * Builds a bounding box tree over a mesh's triangles and answers two queries with it: the nearest
 * triangle a ray hits and the triangles whose boxes meet a given box. Submeshes are first
 * flattened into one numbered triangle list, then a top-down median split arranges those numbers
 * into leaves. Node 0 is the root, and both queries walk down from it with a small fixed stack,
 * skipping subtrees whose bounds miss. Results are triangle numbers in the flattened list,
 * whatever order the tree keeps them in. The queries are const and change nothing in the tree.
 */
#include "engine/paint/MeshPaintTree.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/Mesh.hpp"

namespace engine {

namespace {

constexpr int kLeafSize = 4;

// Starts inverted, so the first point added sets both corners; a box that was never added to
// leaves another box unchanged when merged into it.
struct Box {
    Vec3 lo{3.4e38f}, hi{-3.4e38f};
    void add(Vec3 p) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    void add(const Box& b) {
        lo = glm::min(lo, b.lo);
        hi = glm::max(hi, b.hi);
    }
};

// Entry and exit of the ray in the box (slab test); false when it misses or starts past maxT.
bool slab(Vec3 lo, Vec3 hi, Vec3 origin, Vec3 inv, float maxT, float& tEnter) {
    Vec3 t0 = (lo - origin) * inv, t1 = (hi - origin) * inv;
    Vec3 tn = glm::min(t0, t1), tf = glm::max(t0, t1);
    // The 0 clamps entry to the ray's start, so an origin inside the box enters at 0 and a box
    // wholly behind the origin fails the final test.
    float enter = std::max({tn.x, tn.y, tn.z, 0.f});
    float exit = std::min({tf.x, tf.y, tf.z, maxT});
    tEnter = enter;
    return enter <= exit;
}

}  // namespace

// Triangle numbers run on across submeshes: if submesh 0 has 10 triangles, the first of submesh 1
// is number 10. One or two leftover indices at a submesh's end are dropped.
std::vector<MeshPaintTriangle> MeshPaintTree::trianglesOf(const Mesh& m) {
    std::vector<MeshPaintTriangle> out;
    for (int s = 0; s < m.subMeshCount(); ++s) {
        const auto& t = m.submesh(s);
        for (size_t i = 0; i + 2 < t.size(); i += 3) out.push_back({t[i], t[i + 1], t[i + 2]});
    }
    return out;
}

std::shared_ptr<const MeshPaintTree> MeshPaintTree::build(std::vector<Vec3> vertices, std::vector<Vec2> uv,
                                                          std::vector<MeshPaintTriangle> triangles) {
    auto tree = std::make_shared<MeshPaintTree>();
    tree->vertices_ = std::move(vertices);
    tree->uv_ = std::move(uv);
    tree->triangles_ = std::move(triangles);
    const auto& v = tree->vertices_;
    const auto& tris = tree->triangles_;
    std::vector<Box> boxes(tris.size());
    std::vector<Vec3> centre(tris.size());
    for (size_t i = 0; i < tris.size(); ++i) {
        const MeshPaintTriangle& t = tris[i];
        // A triangle with a bad index or a non-finite corner stays in triangles_, so later numbers
        // don't shift, but never enters order_. The queries reach triangles through order_ alone,
        // which is why they index vertices_ without checks.
        if (t.a >= v.size() || t.b >= v.size() || t.c >= v.size()) continue;
        Vec3 a = v[t.a], b = v[t.b], c = v[t.c];
        if (!std::isfinite(a.x + a.y + a.z + b.x + b.y + b.z + c.x + c.y + c.z)) continue;
        boxes[i].add(a);
        boxes[i].add(b);
        boxes[i].add(c);
        centre[i] = (a + b + c) / 3.f;
        tree->order_.push_back(static_cast<int32_t>(i));
    }
    auto& order = tree->order_;
    auto& nodes = tree->nodes_;
    if (order.empty()) return tree;
    // Only an estimate: 10 triangles with distinct centres split into 5 + 5, then 2 + 3 twice,
    // giving 7 nodes where 6 are reserved. Appending may therefore move the nodes, so they are
    // addressed by index, not by a held reference.
    nodes.reserve(2 * order.size() / kLeafSize + 1);
    struct Job {
        int32_t node, first, count;
    };
    std::vector<Job> jobs{{0, 0, static_cast<int32_t>(order.size())}};
    nodes.emplace_back();
    while (!jobs.empty()) {
        Job j = jobs.back();
        jobs.pop_back();
        Box bounds, centres;
        for (int32_t i = j.first; i < j.first + j.count; ++i) {
            bounds.add(boxes[static_cast<size_t>(order[static_cast<size_t>(i)])]);
            centres.add(centre[static_cast<size_t>(order[static_cast<size_t>(i)])]);
        }
        nodes[static_cast<size_t>(j.node)].lo = bounds.lo;
        nodes[static_cast<size_t>(j.node)].hi = bounds.hi;
        Vec3 extent = centres.hi - centres.lo;
        // Triangles that all share one centre can't be separated by position, so they stay
        // together and such a leaf may exceed kLeafSize.
        if (j.count <= kLeafSize || std::max({extent.x, extent.y, extent.z}) <= 0) {
            nodes[static_cast<size_t>(j.node)].first = j.first;
            nodes[static_cast<size_t>(j.node)].count = j.count;
            continue;
        }
        int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : (extent.y >= extent.z ? 1 : 2);
        // Halving by count, not by space, keeps the depth logarithmic however unevenly the
        // triangles lie, which the queries' 64-entry stacks rely on.
        int32_t half = j.count / 2;
        auto begin = order.begin() + j.first;
        // Ties broken by triangle number, so the tree (and every traversal) is the same run to run.
        std::nth_element(begin, begin + half, begin + j.count, [&](int32_t x, int32_t y) {
            float cx = centre[static_cast<size_t>(x)][axis], cy = centre[static_cast<size_t>(y)][axis];
            return cx < cy || (cx == cy && x < y);
        });
        // Siblings are adjacent, so the parent stores just the left index. A count of 0 marks an
        // inner node, whose first is a node index; in a leaf, first is a position in order_.
        auto left = static_cast<int32_t>(nodes.size());
        nodes[static_cast<size_t>(j.node)].first = left;
        nodes[static_cast<size_t>(j.node)].count = 0;
        nodes.emplace_back();
        nodes.emplace_back();
        jobs.push_back({left, j.first, half});
        jobs.push_back({left + 1, j.first + half, j.count - half});
    }
    return tree;
}

// Distances, maxT included, are multiples of dir's length, so they are world distances only for a
// unit dir. Both sides of a triangle can be hit.
std::optional<MeshPaintTree::Hit> MeshPaintTree::raycast(Vec3 origin, Vec3 dir, float maxT) const {
    if (nodes_.empty()) return std::nullopt;
    // A zero component would give 0 x infinity (NaN) in the slab test.
    auto safe = [](float c) { return std::fabs(c) < 1e-30f ? (c < 0 ? -1e-30f : 1e-30f) : c; };
    Vec3 inv{1.f / safe(dir.x), 1.f / safe(dir.y), 1.f / safe(dir.z)};
    float dirLength = glm::length(dir);
    std::optional<Hit> best;
    float bestT = maxT;
    int32_t stack[64];
    int top = 0;
    float enter;
    if (!slab(nodes_[0].lo, nodes_[0].hi, origin, inv, bestT, enter)) return std::nullopt;
    stack[top++] = 0;
    while (top > 0) {
        const Node& n = nodes_[static_cast<size_t>(stack[--top])];
        // Tested again because bestT may have shrunk since the node was pushed.
        if (!slab(n.lo, n.hi, origin, inv, bestT, enter)) continue;
        if (n.count == 0) {
            // Nearer child last, so it is popped first.
            float e0, e1;
            bool h0 = slab(nodes_[static_cast<size_t>(n.first)].lo, nodes_[static_cast<size_t>(n.first)].hi,
                           origin, inv, bestT, e0);
            bool h1 = slab(nodes_[static_cast<size_t>(n.first + 1)].lo,
                           nodes_[static_cast<size_t>(n.first + 1)].hi, origin, inv, bestT, e1);
            if (top + 2 > 64) continue;  // deeper than any tree of 2^32 triangles
            if (h0 && h1) {
                stack[top++] = e0 <= e1 ? n.first + 1 : n.first;
                stack[top++] = e0 <= e1 ? n.first : n.first + 1;
            } else if (h0) {
                stack[top++] = n.first;
            } else if (h1) {
                stack[top++] = n.first + 1;
            }
            continue;
        }
        for (int32_t i = n.first; i < n.first + n.count; ++i) {
            int32_t ti = order_[static_cast<size_t>(i)];
            const MeshPaintTriangle& t = triangles_[static_cast<size_t>(ti)];
            Vec3 a = vertices_[t.a], e1 = vertices_[t.b] - a, e2 = vertices_[t.c] - a;
            Vec3 p = glm::cross(dir, e2);
            float det = glm::dot(e1, p);
            // Parallel (or degenerate) within a tolerance relative to the sizes involved.
            if (std::fabs(det) <= 1e-9f * glm::length(e1) * glm::length(e2) * dirLength) continue;
            Vec3 s = origin - a;
            float u = glm::dot(s, p) / det;
            // A little slack on the edges, so a ray along an edge shared by two triangles meets one.
            constexpr float kEdge = 1e-5f;
            if (u < -kEdge || u > 1 + kEdge) continue;
            Vec3 q = glm::cross(s, e1);
            float w = glm::dot(dir, q) / det;
            if (w < -kEdge || u + w > 1 + kEdge) continue;
            float d = glm::dot(e2, q) / det;
            // Equality with bestT passes, so a hit exactly at maxT counts and ties reach the next
            // line, where the lower triangle number wins regardless of visiting order.
            if (d <= 0 || d > bestT) continue;
            if (best && d == bestT && ti > best->triangle) continue;
            bestT = d;
            // u and w are the weights of corners b and c; a's weight is 1 - u - w.
            best = Hit{ti, d, u, w};
        }
    }
    return best;
}

// Appends to out without clearing it, in tree order rather than by number. The test compares
// boxes, touching included, so a listed triangle may itself miss the query box.
void MeshPaintTree::overlapping(Vec3 lo, Vec3 hi, std::vector<int32_t>& out) const {
    if (nodes_.empty()) return;
    auto meets = [&](Vec3 l, Vec3 h) {
        return l.x <= hi.x && l.y <= hi.y && l.z <= hi.z && h.x >= lo.x && h.y >= lo.y && h.z >= lo.z;
    };
    int32_t stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& n = nodes_[static_cast<size_t>(stack[--top])];
        if (!meets(n.lo, n.hi)) continue;
        if (n.count == 0) {
            if (top + 2 > 64) continue;
            stack[top++] = n.first;
            stack[top++] = n.first + 1;
            continue;
        }
        for (int32_t i = n.first; i < n.first + n.count; ++i) {
            int32_t ti = order_[static_cast<size_t>(i)];
            const MeshPaintTriangle& t = triangles_[static_cast<size_t>(ti)];
            Vec3 a = vertices_[t.a], b = vertices_[t.b], c = vertices_[t.c];
            if (meets(glm::min(a, glm::min(b, c)), glm::max(a, glm::max(b, c)))) out.push_back(ti);
        }
    }
}

}  // namespace engine
