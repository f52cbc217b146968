/*
 * Submits the mask's sprite as a quad flagged as a mask, together with its alpha cut-off and the
 * range of sort keys it affects. The box and the quad are worked out from the current sprite and
 * transform at each call, with nothing cached. Without a sprite the box shrinks to the object's
 * position and nothing is submitted.
 */
#include "engine/render/SpriteMask.hpp"

#include "engine/core/Object.hpp"
#include "engine/core/ProjectSettings.hpp"
#include "engine/core/TypeRegistry.hpp"

namespace engine {

Bounds SpriteMask::bounds() const {
    if (!sprite) return {transform().position(), {0, 0, 0}};
    Mat4 m = transform().localToWorldMatrix();
    Rect r = sprite->localBounds();
    // The limits start inverted so that the first corner replaces both. All four corners count: a
    // unit square turned by 45 degrees spans about 1.41.
    Vec3 lo(1e30f), hi(-1e30f);
    for (Vec2 c : {Vec2{r.x, r.y}, Vec2{r.xMax(), r.y}, Vec2{r.xMax(), r.yMax()}, Vec2{r.x, r.yMax()}}) {
        Vec3 p = Vec3(m * Vec4(c.x, c.y, 0, 1));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return {(lo + hi) * 0.5f, {hi.x - lo.x, hi.y - lo.y, 0}};
}

void SpriteMask::collect(DrawList& list, const Camera&) {
    if (!sprite || !sprite->texture() || sprite->texture()->released()) return;
    DrawItem& item = list.addQuad(sprite->localBounds(), sprite->uv());
    fillCommon(item);
    item.world = transform().localToWorldMatrix();
    item.mainTexture = sprite->texture().get();
    item.isMask = true;
    item.maskAlphaCutoff = alphaCutoff;
    item.maskRange.all = !isCustomRangeActive;
    if (isCustomRangeActive) {
        // Layer names become indices at each collect, so a changed name takes effect at the next
        // one.
        const ProjectSettings& ps = ProjectSettings::get();
        item.maskRange.frontLayer = ps.sortingLayerIndex(frontSortingLayerName);
        item.maskRange.frontOrder = frontSortingOrder;
        item.maskRange.backLayer = ps.sortingLayerIndex(backSortingLayerName);
        item.maskRange.backOrder = backSortingOrder;
    }
}

ENGINE_COMPONENT(SpriteMask, "SpriteMask") {
    t.base<Renderer>();
    t.field("sprite", &SpriteMask::sprite);
    t.field("alphaCutoff", &SpriteMask::alphaCutoff);
    t.field("isCustomRangeActive", &SpriteMask::isCustomRangeActive);
    t.field("frontSortingLayerName", &SpriteMask::frontSortingLayerName);
    t.field("frontSortingOrder", &SpriteMask::frontSortingOrder);
    t.field("backSortingLayerName", &SpriteMask::backSortingLayerName);
    t.field("backSortingOrder", &SpriteMask::backSortingOrder);
}

}  // namespace engine
