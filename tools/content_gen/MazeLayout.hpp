#pragma once
// Mazes from a seed: a spanning tree of a w x h grid grown from the start tile (bottom-left) by a
// randomised depth-first walk, every link pointing away from the start (a tile's one inlet is its
// parent), the end on the grid's edge at the greatest depth from the start, the tree path from start to
// end flagged correct, dead ends kept. Tiles are numbered row by row from the bottom (index r * w + c).
#include <cstdint>
#include <vector>

namespace content_gen {

struct MazeLayout {
    int width = 0, height = 0;
    int start = 0, end = 0;
    std::vector<std::vector<int>> outlets, inlets;
    std::vector<bool> correct;
    std::vector<int> path;  // start to end
};

inline MazeLayout makeMaze(int w, int h, std::uint64_t seed) {
    MazeLayout m;
    m.width = w;
    m.height = h;
    const int n = w * h;
    m.outlets.assign(static_cast<size_t>(n), {});
    m.inlets.assign(static_cast<size_t>(n), {});
    m.correct.assign(static_cast<size_t>(n), false);
    if (n <= 0) return m;
    std::uint64_t s = seed * 0x9E3779B97F4A7C15ull + 1;
    auto next = [&s] {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        return s * 0x2545F4914F6CDD1Dull;
    };
    std::vector<int> parent(static_cast<size_t>(n), -1), depth(static_cast<size_t>(n), -1);
    std::vector<int> stack{0};
    depth[0] = 0;
    while (!stack.empty()) {
        const int cur = stack.back();
        const int r = cur / w, c = cur % w;
        int options[4], k = 0;
        if (c > 0 && depth[static_cast<size_t>(cur - 1)] < 0) options[k++] = cur - 1;
        if (c < w - 1 && depth[static_cast<size_t>(cur + 1)] < 0) options[k++] = cur + 1;
        if (r > 0 && depth[static_cast<size_t>(cur - w)] < 0) options[k++] = cur - w;
        if (r < h - 1 && depth[static_cast<size_t>(cur + w)] < 0) options[k++] = cur + w;
        if (k == 0) {
            stack.pop_back();
            continue;
        }
        const int nb = options[next() % static_cast<std::uint64_t>(k)];
        parent[static_cast<size_t>(nb)] = cur;
        depth[static_cast<size_t>(nb)] = depth[static_cast<size_t>(cur)] + 1;
        m.outlets[static_cast<size_t>(cur)].push_back(nb);
        m.inlets[static_cast<size_t>(nb)].push_back(cur);
        stack.push_back(nb);
    }
    m.start = 0;
    m.end = 0;
    for (int i = 1; i < n; ++i) {
        const int r = i / w, c = i % w;
        const bool edge = r == 0 || c == 0 || r == h - 1 || c == w - 1;
        if (edge && depth[static_cast<size_t>(i)] > depth[static_cast<size_t>(m.end)]) m.end = i;
    }
    for (int t = m.end; t >= 0; t = parent[static_cast<size_t>(t)]) {
        m.correct[static_cast<size_t>(t)] = true;
        m.path.insert(m.path.begin(), t);
    }
    return m;
}

}  // namespace content_gen
