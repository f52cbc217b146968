#pragma once
// A generic pool with create, take, return and discard hooks; the most recently returned item is taken first.
#include <algorithm>
#include <functional>
#include <vector>

#include "engine/core/Log.hpp"

namespace engine {

template <class T>
class ObjectPool {
  public:
    struct Hooks {
        std::function<T()> create;
        std::function<void(T&)> onTake;
        std::function<void(T&)> onReturn;
        std::function<void(T&)> onDiscard;
    };

    // The capacity only reserves room; nothing is made in advance.
    ObjectPool(Hooks hooks, size_t defaultCapacity = 10, size_t maxSize = 10000)
        : hooks_(std::move(hooks)), maxSize_(maxSize) {
        held_.reserve(defaultCapacity);
    }

    T take() {
        T item{};
        if (!held_.empty()) {
            item = std::move(held_.back());
            held_.pop_back();
        } else if (hooks_.create) {
            item = hooks_.create();
        }
        if (hooks_.onTake) hooks_.onTake(item);
        return item;
    }

    // Returning an item the pool already holds is an error and changes nothing.
    void giveBack(T item) {
        if (std::find(held_.begin(), held_.end(), item) != held_.end()) {
            log::error("An object was returned to its pool twice");
            return;
        }
        if (hooks_.onReturn) hooks_.onReturn(item);
        if (held_.size() >= maxSize_) {
            if (hooks_.onDiscard) hooks_.onDiscard(item);
            return;
        }
        held_.push_back(std::move(item));
    }

    void clear() {
        for (auto& i : held_)
            if (hooks_.onDiscard) hooks_.onDiscard(i);
        held_.clear();
    }
    size_t countInactive() const { return held_.size(); }

  private:
    Hooks hooks_;
    size_t maxSize_;
    std::vector<T> held_;
};

}  // namespace engine
