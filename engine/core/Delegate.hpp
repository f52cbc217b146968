/*
 * Keeps an ordered list of callbacks and calls them in the order they were added. Every add form
 * ends in push(), which stores the callback with a handle, an optional owner and an optional
 * identity; the remove forms search by one of these. Entries whose owner has gone are pruned
 * lazily, when the delegate is raised or asked about its listeners. There is no locking, so
 * callers must not use one delegate from several threads at once.
 */
#pragma once
// Code events: multicast delegates with subscription by identity or handle, and owner-bound pruning.
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <vector>

#include "engine/core/Handle.hpp"
#include "engine/core/Log.hpp"

namespace engine {

namespace detail {
using MethodKey = std::array<unsigned char, 32>;
// Member function pointers of different classes have different types, so they are compared as raw
// bytes. The array starts zeroed, so the bytes past sizeof(M) are equal in all keys.
template <class M>
MethodKey methodKey(M m) {
    static_assert(sizeof(M) <= sizeof(MethodKey));
    MethodKey k{};
    std::memcpy(k.data(), &m, sizeof(M));
    return k;
}
void reportListenerException(const char* what) noexcept;
}  // namespace detail

template <class... Args>
class Delegate {
  public:
    using Handle = uint64_t;
    using Fn = std::function<void(Args...)>;

    Handle add(Fn fn) { return push(std::move(fn), {}, false, nullptr, {}); }
    // Pruned once the owner is marked destroyed.
    Handle add(AnyRef owner, Fn fn) { return push(std::move(fn), owner, true, nullptr, {}); }
    // Subscription by identity (object plus member function); a duplicate is allowed.
    template <class T>
    Handle add(T* obj, void (T::*m)(Args...)) {
        AnyRef owner;
        bool owned = false;
        // Only objects derived from HandleBase can be tracked. Any other object must be removed by
        // the subscriber before it dies, since the callback holds a raw pointer.
        if constexpr (std::is_base_of_v<HandleBase, T>) {
            owner = AnyRef(static_cast<HandleBase*>(obj));
            owned = true;
        }
        return push([obj, m](Args... a) { (obj->*m)(a...); }, owner, owned, obj, detail::methodKey(m));
    }
    // Static functions by identity.
    template <class F>
    requires std::is_same_v<F, void (*)(Args...)> Handle add(F f) {
        // The function's address is the identity and the method key stays zero; remove(F) compares
        // the address alone.
        return push([f](Args... a) { f(a...); }, {}, false, reinterpret_cast<const void*>(f), {});
    }
    // Removes the most recent matching subscription.
    template <class T>
    bool remove(T* obj, void (T::*m)(Args...)) {
        auto key = detail::methodKey(m);
        // Testing before decrementing lets an unsigned index count down to 0: three entries are
        // visited as 2, 1, 0, and an empty list ends at once.
        for (size_t i = entries_.size(); i-- > 0;)
            if (entries_[i].identity == obj && entries_[i].method == key) {
                entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
                return true;
            }
        return false;
    }
    template <class F>
    requires std::is_same_v<F, void (*)(Args...)>
    bool remove(F f) {
        for (size_t i = entries_.size(); i-- > 0;)
            if (entries_[i].identity == reinterpret_cast<const void*>(f)) {
                entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
                return true;
            }
        return false;
    }
    bool remove(Handle h) {
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].id == h) {
                entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
                return true;
            }
        return false;
    }
    void clear() { entries_.clear(); }
    bool hasListeners() {
        // Pruning first keeps dead owners out of the answer, which is why this query is not const.
        prune();
        return !entries_.empty();
    }
    size_t listenerCount() {
        prune();
        return entries_.size();
    }

    // Subscription changes made during a raise apply from the next raise.
    void raise(Args... args) {
        prune();
        if (entries_.empty()) return;
        // Listeners may add or remove entries while running, which would invalidate a loop over
        // entries_. As a result, a listener removed by an earlier one still runs in this raise.
        std::vector<Entry> snapshot = entries_;
        for (auto& e : snapshot) {
            // Checked again after prune(), because an earlier listener in this raise may have
            // destroyed the owner.
            if (e.owned && !e.owner) continue;
            try {
                // The arguments are passed on without moving them, since the next listener needs
                // them too.
                e.fn(args...);
            } catch (const std::exception& ex) {
                detail::reportListenerException(ex.what());
            } catch (...) {
                detail::reportListenerException("unknown exception");
            }
        }
    }
    void operator()(Args... args) { raise(args...); }

  private:
    struct Entry {
        Handle id;
        Fn fn;
        AnyRef owner;
        bool owned;
        const void* identity;
        detail::MethodKey method;
    };
    Handle push(Fn fn, AnyRef owner, bool owned, const void* identity, detail::MethodKey key) {
        // Handles start at 1, so a zero handle matches no entry.
        Handle h = ++nextId_;
        entries_.push_back({h, std::move(fn), owner, owned, identity, key});
        return h;
    }
    void prune() {
        // An empty owner alone is not enough to drop an entry: those added without an owner have
        // one too, and owned tells them apart.
        std::erase_if(entries_, [](const Entry& e) { return e.owned && !e.owner; });
    }
    std::vector<Entry> entries_;
    Handle nextId_ = 0;
};

}  // namespace engine
