#pragma once
// Owns every live top-level tween and updates them once per frame (animation phase, order 0), in
// creation order, so that of several tweens on one value the one created last writes last.
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "engine/anim/Tween.hpp"

namespace engine {

class TweenManager {
  public:
    static TweenManager& get();

    // Takes ownership; the tween is first advanced in the next animation phase that reaches it.
    template <class T>
    T& adopt(std::shared_ptr<T> t) {
        T& ref = *t;
        add(std::shared_ptr<Tween>(std::move(t)));
        return ref;
    }
    void add(std::shared_ptr<Tween> t);
    void update();
    void clear();

    // Live top-level tweens (not killed, not nested).
    size_t activeCount() const;
    template <class F>
    void forEach(F&& f) {
        for (size_t i = 0; i < tweens_.size(); ++i) {
            auto& t = tweens_[i];
            if (t && !t->killed_ && !t->parent_) f(*t);
        }
    }
    std::mt19937& random() { return random_; }
    void seed(uint32_t s) { random_.seed(s); }

  private:
    TweenManager() = default;
    void compact();
    std::vector<std::shared_ptr<Tween>> tweens_;
    std::vector<std::shared_ptr<Tween>> pending_;
    bool updating_ = false;
    uint64_t nextOrder_ = 0;
    std::mt19937 random_{12345};
};

}  // namespace engine
