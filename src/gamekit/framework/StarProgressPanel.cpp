/*
 * Shows progress as two parallel lists of stars, one empty and one filled star per position, and
 * switches which of each pair is active. Rebuild creates the pairs, Refresh sets them from
 * currentProgress_, and the public methods change the count and then call these. The target is
 * read again on each call, so a changed TargetStars takes effect at the next increase or decrease.
 */
#include "gamekit/framework/StarProgressPanel.hpp"

#include <algorithm>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/scene/Instantiate.hpp"

using namespace engine;

void StarProgressPanel::awake() { ResetProgress(); }

int StarProgressPanel::Target() {
    if (TargetStars >= 0) return TargetStars;
    // The flag limits the warning to once per panel, since this method runs several times for each
    // change of progress.
    if (!warnedNegative_)
        log::warning(format("StarProgressPanel on \"{0}\": TargetStars is {1}; an empty row is used",
                            object().name(), TargetStars));
    warnedNegative_ = true;
    return 0;
}

Ref<Object> StarProgressPanel::MakeStar(const AssetRef<TemplateData>& t, const char* field, int i) {
    // Silent here because Rebuild has already logged the unset template once for the whole row.
    if (!t) return {};
    Ref<Object> star = instantiate(t.reference, starsParent.get());
    if (!star) {
        log::error(format("StarProgressPanel on \"{0}\": {1} \"{2}\" could not be built", object().name(),
                          field, t.reference));
        return {};
    }
    star->setName(format("Star {0}", i));
    return star;
}

void StarProgressPanel::Rebuild() {
    const int target = Target();
    // Both lists get their full size before the parent is checked. Refresh then finds matching
    // sizes and does not rebuild, and log the same error, on every change; it skips the empty
    // references.
    _initialStars.assign(static_cast<size_t>(target), {});
    _completedStars.assign(static_cast<size_t>(target), {});
    Transform* parent = starsParent.get();
    if (!parent) {
        log::error("StarProgressPanel on \"" + object().name() +
                   "\": starsParent is not set; no stars are shown");
        return;
    }
    while (!parent->children().empty()) destroyImmediate(&parent->children().front()->object());
    if (target > 0 && !initialStarTemplate)
        log::error("StarProgressPanel on \"" + object().name() + "\": initialStarTemplate is not set");
    if (target > 0 && !completedStarTemplate)
        log::error("StarProgressPanel on \"" + object().name() + "\": completedStarTemplate is not set");
    for (int i = 1; i <= target; ++i) {
        _initialStars[static_cast<size_t>(i - 1)] = MakeStar(initialStarTemplate, "initialStarTemplate", i);
        Ref<Object> filled = MakeStar(completedStarTemplate, "completedStarTemplate", i);
        // A new row shows no progress, so filled stars start hidden.
        if (filled) filled->setActive(false);
        _completedStars[static_cast<size_t>(i - 1)] = filled;
    }
}

void StarProgressPanel::Refresh() {
    const size_t target = static_cast<size_t>(Target());
    // A size mismatch means the target has changed since the row was built.
    if (_initialStars.size() != target || _completedStars.size() != target) Rebuild();
    for (size_t i = 0; i < target; ++i) {
        // With progress 2 of 3, indices 0 and 1 show the filled star and index 2 the empty one.
        const bool earned = static_cast<int>(i) < currentProgress_;
        if (Object* e = _initialStars[i].get()) e->setActive(!earned);
        if (Object* f = _completedStars[i].get()) f->setActive(earned);
    }
}

void StarProgressPanel::ResetProgress() {
    // No Refresh is needed, as a rebuilt row already looks like progress 0.
    Rebuild();
    currentProgress_ = 0;
}

void StarProgressPanel::IncreaseProgress() {
    currentProgress_ = std::clamp(currentProgress_ + 1, 0, Target());
    Refresh();
    // Raised after Refresh, so listeners see the full row. An increase on a row that is already
    // full stays at the target and raises it again.
    if (currentProgress_ == Target()) onTargetReached.invoke();
}

void StarProgressPanel::DecreaseProgress() {
    currentProgress_ = std::clamp(currentProgress_ - 1, 0, Target());
    Refresh();
}

ENGINE_COMPONENT(StarProgressPanel, "StarProgressPanel") {
    t.field("TargetStars", &StarProgressPanel::TargetStars);
    t.field("onTargetReached", &StarProgressPanel::onTargetReached);
    t.field("initialStarTemplate", &StarProgressPanel::initialStarTemplate);
    t.field("completedStarTemplate", &StarProgressPanel::completedStarTemplate);
    t.field("starsParent", &StarProgressPanel::starsParent);
    t.op("ResetProgress", &StarProgressPanel::ResetProgress);
    t.op("IncreaseProgress", &StarProgressPanel::IncreaseProgress);
    t.op("DecreaseProgress", &StarProgressPanel::DecreaseProgress);
}
