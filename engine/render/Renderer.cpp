/*
 * Keeps the list of live renderers and fills in the sort keys, material and owner that a draw item
 * takes from its renderer. A renderer joins the list in awake and leaves it in onDestroy or, at
 * the latest, in its destructor. Sorting layers are stored by name and looked up in the project
 * settings whenever an index is needed, for renderers and sorting groups alike.
 */
#include "engine/render/Renderer.hpp"

#include <algorithm>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/ProjectSettings.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/render/SortingGroup.hpp"

namespace engine {

namespace {
std::vector<Renderer*>& renderers() {
    static std::vector<Renderer*> r;
    return r;
}

// A name missing from the project's list falls back to the index of "Default".
int layerIndexOf(const std::string& name) {
    int i = ProjectSettings::get().sortingLayerIndex(name);
    return i < 0 ? ProjectSettings::get().sortingLayerIndex("Default") : i;
}
}  // namespace

// Faces count as inside. With a z size of 0, only points at exactly the centre's z are contained.
bool Bounds::contains(Vec3 p) const {
    Vec3 a = min(), b = max();
    return p.x >= a.x && p.y >= a.y && p.z >= a.z && p.x <= b.x && p.y <= b.y && p.z <= b.z;
}

Renderer::Renderer() = default;
Renderer::~Renderer() { std::erase(renderers(), this); }

void Renderer::awake() {
    auto& r = renderers();
    // Kept sorted by creation order so collection is stable.
    auto it = std::lower_bound(r.begin(), r.end(), this, [](const Renderer* a, const Renderer* b) {
        return a->sequence() < b->sequence();
    });
    // A second awake finds this renderer already at its place and adds no duplicate.
    if (it == r.end() || *it != this) r.insert(it, this);
}

// The destructor erases again, which is harmless when the entry is already gone.
void Renderer::onDestroy() { std::erase(renderers(), this); }

const std::vector<Renderer*>& Renderer::all() { return renderers(); }

int Renderer::sortingLayerID() const { return layerIndexOf(sortingLayerName); }

void Renderer::setSortingLayerID(int index) {
    const auto& layers = ProjectSettings::get().sortingLayers;
    if (index < 0 || index >= static_cast<int>(layers.size())) {
        log::error(format("Renderer on {0}: sorting layer {1} does not exist", object().path(), index));
        return;
    }
    sortingLayerName = layers[static_cast<size_t>(index)];
}

Material* Renderer::material() {
    // The copy takes the place of sharedMaterial, so fillCommon draws with it while other
    // renderers keep the original. Later calls return the same copy until setMaterial clears the
    // flag.
    if (!ownMaterial_) {
        sharedMaterial = sharedMaterial ? sharedMaterial->copy() : std::make_shared<Material>();
        ownMaterial_ = true;
    }
    return sharedMaterial.get();
}

void Renderer::fillCommon(DrawItem& item) const {
    // Enclosing sorting groups, nearest first; levels are filled outermost first.
    const SortingGroup* groups[DrawItem::kMaxLevels - 1];
    int n = 0;
    // The walk starts at the renderer's own object, so a group placed there counts as the nearest.
    // Once the array is full, groups further out are not recorded, which leaves room for the
    // renderer's own level.
    for (const Object* o = &object(); o; o = o->parentObject()) {
        for (Component* c : o->components()) {
            auto* g = dynamic_cast<const SortingGroup*>(c);
            if (g && g->isActiveAndEnabled() && n < DrawItem::kMaxLevels - 1) groups[n++] = g;
        }
    }
    item.levelCount = n + 1;
    for (int i = 0; i < n; ++i) {
        // Reverses the order of the walk: with group A inside group B, groups holds {A, B} and the
        // levels become B, A, then the renderer itself, with levelCount 3.
        const SortingGroup* g = groups[n - 1 - i];
        item.levels[i] = {g->sortingLayerID(), g->sortingOrder, g->transform().position(), g->sequence()};
    }
    item.levels[n] = {sortingLayerID(), sortingOrder, transform().position(), sequence()};
    item.layer = object().layer();
    item.owner = &object();
    item.material = sharedMaterial.get();
    item.properties = propertyBlock();
}

int SortingGroup::sortingLayerID() const { return layerIndexOf(sortingLayerName); }

ENGINE_COMPONENT(SortingGroup, "SortingGroup") {
    t.field("sortingLayerName", &SortingGroup::sortingLayerName);
    t.field("sortingOrder", &SortingGroup::sortingOrder);
}

}  // namespace engine
