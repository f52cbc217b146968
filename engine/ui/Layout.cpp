/*
 * Answers layout size queries and runs the layout of a subtree. LayoutUtility looks through the
 * components on one object and settles on a single min, preferred or flexible value per axis.
 * LayoutRebuilder flattens the active subtree into a parent-first list, then walks it backwards to
 * gather inputs and forwards to run controllers, once per axis. Controllers such as the layout
 * groups call back into LayoutUtility for their children's sizes, so inputs have to be gathered
 * before any controller runs.
 */
#include "engine/ui/Layout.hpp"

#include <algorithm>

#include "engine/core/Object.hpp"
#include "engine/ui/LayoutElement.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiFields.hpp"

namespace engine {

namespace LayoutUtility {

namespace {
template <class G>
float property(const RectTransform& rt, G get, float fallback) {
    float best = fallback;
    int bestPriority = -1000000;
    bool found = false;
    for (Component* c : rt.object().components()) {
        if (!c->isActiveAndEnabled()) continue;
        auto* e = dynamic_cast<ILayoutElement*>(c);
        if (!e) continue;
        float v = (e->*get)();
        // Skipped before priorities are compared, so an element without an opinion can't hide a
        // lower one: priority 1 with -1 beside priority 0 with 120 gives 120.
        if (v < 0) continue;
        int p = e->layoutPriority();
        if (!found || p > bestPriority) {
            best = v;
            bestPriority = p;
            found = true;
        } else if (p == bestPriority) {
            best = std::max(best, v);
        }
    }
    return best;
}
}  // namespace

float minSize(const RectTransform& rt, int axis) {
    return axis == 0 ? property(rt, &ILayoutElement::minWidth, 0)
                     : property(rt, &ILayoutElement::minHeight, 0);
}
float preferredSize(const RectTransform& rt, int axis) {
    float pref = axis == 0 ? property(rt, &ILayoutElement::preferredWidth, 0)
                           : property(rt, &ILayoutElement::preferredHeight, 0);
    // A preferred size below the min is raised to it: min 50 and preferred 30 give 50.
    return std::max(minSize(rt, axis), pref);
}
float flexibleSize(const RectTransform& rt, int axis) {
    return axis == 0 ? property(rt, &ILayoutElement::flexibleWidth, 0)
                     : property(rt, &ILayoutElement::flexibleHeight, 0);
}
bool ignoresLayout(const Object& o) {
    for (auto* e : o.getComponents<LayoutElement>())
        if (e->isActiveAndEnabled() && e->ignoreLayout) return true;
    return false;
}

}  // namespace LayoutUtility

namespace LayoutRebuilder {

namespace {
void collect(RectTransform& rt, std::vector<RectTransform*>& out) {
    // An inactive or destroyed node drops its whole subtree, as does a child without a
    // RectTransform.
    if (!rt.object().activeInHierarchy() || rt.object().isMarkedDestroyed()) return;
    out.push_back(&rt);
    for (Transform* c : rt.children())
        if (auto* r = dynamic_cast<RectTransform*>(c)) collect(*r, out);
}
void runControllers(RectTransform& rt, bool horizontal) {
    // Size fitters first, so groups lay children out in the final rect.
    for (int pass = 0; pass < 2; ++pass)
        for (Component* c : rt.object().components()) {
            if (!c->isActiveAndEnabled()) continue;
            auto* ctl = dynamic_cast<ILayoutController*>(c);
            if (!ctl || ctl->isSelfController() != (pass == 0)) continue;
            if (horizontal)
                ctl->setLayoutHorizontal();
            else
                ctl->setLayoutVertical();
        }
}
void calcInputs(RectTransform& rt, bool horizontal) {
    for (Component* c : rt.object().components()) {
        if (!c->isActiveAndEnabled()) continue;
        if (auto* e = dynamic_cast<ILayoutElement*>(c)) {
            if (horizontal)
                e->calculateLayoutInputHorizontal();
            else
                e->calculateLayoutInputVertical();
        }
    }
}
}  // namespace

void rebuild(RectTransform& root) {
    std::vector<RectTransform*> nodes;
    collect(root, nodes);
    for (int axis = 0; axis < 2; ++axis) {
        bool h = axis == 0;
        // Reversed parent-first order visits children before their parent, so a group sums sizes
        // that are already up to date.
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) calcInputs(**it, h);
        // Widths are final before the vertical inputs are gathered, which a flexible grid needs to
        // count its rows.
        for (RectTransform* n : nodes) runControllers(*n, h);
    }
}

void forceRebuildLayoutImmediate(RectTransform& root) { rebuild(root); }

}  // namespace LayoutRebuilder

// Some registered names differ from the members: the sizes drop the Value suffix, and
// layoutPriority maps to priority.
ENGINE_COMPONENT(LayoutElement, "LayoutElement") {
    t.field("ignoreLayout", &LayoutElement::ignoreLayout);
    t.field("minWidth", &LayoutElement::minWidthValue);
    t.field("minHeight", &LayoutElement::minHeightValue);
    t.field("preferredWidth", &LayoutElement::preferredWidthValue);
    t.field("preferredHeight", &LayoutElement::preferredHeightValue);
    t.field("flexibleWidth", &LayoutElement::flexibleWidthValue);
    t.field("flexibleHeight", &LayoutElement::flexibleHeightValue);
    t.field("layoutPriority", &LayoutElement::priority);
}

}  // namespace engine
