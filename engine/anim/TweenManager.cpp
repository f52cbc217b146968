/*
 * Advances top-level tweens once a frame and keeps them alive meanwhile. A static initialiser
 * hooks update and clear into the engine; add appends to the main list, or to a waiting list while
 * update is looping, so creation order is kept.
 */
#include "engine/anim/TweenManager.hpp"

#include <algorithm>

#include "engine/core/Time.hpp"
#include "engine/core/World.hpp"

namespace engine {

namespace {
[[maybe_unused]] const bool g_registered = [] {
    World::get().addSystem(Phase::Animate, SystemOrder::Tweens, "tweens",
                           [] { TweenManager::get().update(); });
    registerStaticReset([] { TweenManager::get().clear(); });
    return true;
}();
}  // namespace

TweenManager& TweenManager::get() {
    static TweenManager m;
    return m;
}

void TweenManager::add(std::shared_ptr<Tween> t) {
    t->order_ = ++nextOrder_;
    if (updating_)
        pending_.push_back(std::move(t));
    else
        tweens_.push_back(std::move(t));
}

void TweenManager::update() {
    updating_ = true;
    const float scaled = Time::deltaTime();
    const float real = Time::unscaledDeltaTime();
    // Tweens created during this loop wait in pending_ until the next frame.
    for (size_t i = 0; i < tweens_.size(); ++i) {
        // The copied pointer keeps the tween alive while it advances, even if a callback calls
        // clear().
        std::shared_ptr<Tween> t = tweens_[i];
        if (!t || t->killed_ || t->parent_) continue;
        t->advance(t->realTime_ ? real : scaled);
    }
    updating_ = false;
    // Erasing waits until the loop is over, since it would shift the indices in use. Tweens that
    // gained a parent are dropped along with killed ones.
    compact();
    for (auto& p : pending_) tweens_.push_back(std::move(p));
    pending_.clear();
}

void TweenManager::compact() {
    std::erase_if(tweens_, [](const std::shared_ptr<Tween>& t) { return !t || t->killed_ || t->parent_; });
}

void TweenManager::clear() {
    tweens_.clear();
    pending_.clear();
    updating_ = false;
    // Reseeding makes random draws repeat after each reset.
    random_.seed(12345);
}

size_t TweenManager::activeCount() const {
    size_t n = 0;
    for (auto& t : tweens_)
        if (t && !t->killed_ && !t->parent_) ++n;
    for (auto& t : pending_)
        if (t && !t->killed_ && !t->parent_) ++n;
    return n;
}

}  // namespace engine
