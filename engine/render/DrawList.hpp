#pragma once
// The renderer-neutral draw list. Renderers, the UI and any other module add textured triangles here;
// the frame renderer culls them by layer, sorts them and hands them to the backend.
//
// Sorting: items compare level by level. An item outside sorting groups has one level (its own sorting
// layer, order and position). An item inside sorting groups has one level per group, outermost first,
// then its own. Within a level: sorting layer (project order), sorting order, distance along the
// camera's forward axis (farther first), then sequence (creation order).
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Types.hpp"

namespace engine {

class Material;
class MaterialPropertyBlock;
class Texture;
class RenderTexture;
class Object;
class Mesh;

struct Vertex {
    Vec3 position{0, 0, 0};  // local to the item's world matrix
    Vec2 uv{0, 0};
    Color color{1, 1, 1, 1};
};

struct SortLevel {
    int layer = 0;           // sorting layer index (ProjectSettings::sortingLayers)
    int order = 0;           // sorting order
    Vec3 position{0, 0, 0};  // world position used for the depth comparison
    uint64_t sequence = 0;   // creation order (component sequence)
};

enum class SpriteMaskInteraction { None, VisibleInsideMask, VisibleOutsideMask };

// The range of sort keys a sprite mask affects (both ends inclusive).
struct MaskRange {
    bool all = true;
    int backLayer = 0, backOrder = 0;
    int frontLayer = 0, frontOrder = 0;
};

struct DrawItem {
    static constexpr int kMaxLevels = 6;

    uint32_t firstVertex = 0, vertexCount = 0;
    uint32_t firstIndex = 0, indexCount = 0;  // indices are relative to firstVertex

    const Material* material = nullptr;                 // null: the default sprite material
    const MaterialPropertyBlock* properties = nullptr;  // values over the material (may be null)
    Texture* mainTexture = nullptr;                     // overrides the material's _MainTex when set
    RenderTexture* renderTexture = nullptr;             // a render target's colour, over all of the above
    Mat4 world{1.f};
    Color color{1, 1, 1, 1};  // multiplied with the vertex and material colours

    SortLevel levels[kMaxLevels];
    int levelCount = 1;
    SortLevel& own() { return levels[levelCount - 1]; }
    const SortLevel& own() const { return levels[levelCount - 1]; }

    // Clip rect in pixels of the target (origin bottom-left).
    bool hasScissor = false;
    RectInt scissor{};

    SpriteMaskInteraction maskInteraction = SpriteMaskInteraction::None;
    // A mask writer draws nothing visible: its texels above the cut-off mark the stencil for the range.
    bool isMask = false;
    float maskAlphaCutoff = 0.2f;
    MaskRange maskRange{};

    // 3D items draw from the mesh's own buffers (firstIndex/indexCount over its submeshes in order).
    // Opaque ones draw before the 2D sort, depth tested and written; the rest are tested only.
    const Mesh* mesh = nullptr;
    bool opaque3D = false;
    bool doubleSided = false;

    int layer = 0;                  // object layer, tested against the camera's culling mask
    const Object* owner = nullptr;  // for diagnostics and tests

    // Canvas groups (SpriteCanvasGroup.hpp): a member's rect, drawn unless a whole unchanged run of its group
    // is drawn as the group quad; the group quad itself is drawn only in place of such a run.
    const void* canvasGroup = nullptr;
    int canvasGroupMembers = 0;
    bool canvasGroupStandard = false;  // the member is drawn unchanged
    bool canvasGroupQuad = false;
};

class DrawList {
  public:
    // Appends vertices and indices (indices relative to the first appended vertex) and a new item
    // using them. The reference is valid until the next add.
    DrawItem& add(std::span<const Vertex> vertices, std::span<const uint32_t> indices);
    // A quad of the local rect (x, y, w, h) with texture coordinates (u0, v0, u1, v1).
    DrawItem& addQuad(Rect local, Vec4 uv, Color vertexColor = {1, 1, 1, 1});

    std::vector<DrawItem>& items() { return items_; }
    const std::vector<DrawItem>& items() const { return items_; }
    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    void clear();
    bool empty() const { return items_.empty(); }

  private:
    std::vector<DrawItem> items_;
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
};

// Orders two sort-level chains for a camera looking along forward; true when a draws before b.
bool drawsBefore(const DrawItem& a, const DrawItem& b, Vec3 cameraPosition, Vec3 forward);

}  // namespace engine
