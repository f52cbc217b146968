#pragma once
// Callback lists: entries bound in content (target object, component type, operation, argument)
// plus listeners added at run time. Bound entries run first, in list order, then listeners in the
// order they were added. The codec that reads bound entries from content is in RefCodec.hpp.
#include <any>
#include <cstdint>
#include <exception>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <tuple>
#include <typeindex>
#include <vector>

#include "engine/core/Handle.hpp"
#include "engine/core/OpArg.hpp"

namespace engine {

class Object;
struct ReadContext;
struct WriteContext;

// One entry bound in scene data. arg.kind is None, a constant kind, or Dynamic (the list's own
// argument is passed through).
struct CallbackEntry {
    Ref<Object> target;
    std::string targetPath;  // as written in the file, for diagnostics
    std::string component;   // registered type name, or "Object" for the object itself
    std::string op;
    int componentIndex = 0;
    OpArg arg;
    ArgKind opArgKind = ArgKind::None;  // the operation's registered kind (dynamic entries pass it on)
    std::string assetReference;         // for asset constants
};

using ListenerHandle = uint64_t;

class CallbackListBase {
  public:
    std::vector<CallbackEntry>& entries() { return entries_; }
    const std::vector<CallbackEntry>& entries() const { return entries_; }
    void addEntry(CallbackEntry e) { entries_.push_back(std::move(e)); }
    void clearEntries() { entries_.clear(); }

    // Reads [{"target","component","op","arg"}]; argument kinds are checked against the registry.
    // firstArg is the type of the list's first dynamic argument (void for none).
    bool readEntries(const nlohmann::json& j, ReadContext& ctx, std::type_index firstArg, int argCount);
    nlohmann::json writeEntries(WriteContext& ctx) const;

  protected:
    // Runs the bound entries; dynamic is the list's own argument (already boxed).
    void invokeEntries(const std::any& dynamic, const OpArg* dynamicScalar) const;

    std::vector<CallbackEntry> entries_;
};

namespace detail {
// Copies a dynamic argument into the scalar slots too, for operations read by kind.
template <class A>
void fillScalar(OpArg& a, const A& v) {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, bool>)
        a.b = v;
    else if constexpr (std::is_same_v<D, int>)
        a.i = v;
    else if constexpr (std::is_enum_v<D>)
        a.i = static_cast<int>(v);
    else if constexpr (std::is_same_v<D, float>)
        a.f = v;
    else if constexpr (std::is_same_v<D, std::string>)
        a.s = v;
    else if constexpr (std::is_same_v<D, Ref<Object>>)
        a.object = v;
    else if constexpr (std::is_same_v<D, Object*>)
        a.object = v;
}
void logListenerFailure(const char* what) noexcept;
}  // namespace detail

template <class... Args>
class CallbackList : public CallbackListBase {
  public:
    using Fn = std::function<void(Args...)>;

    CallbackList() = default;

    ListenerHandle addListener(Fn fn) { return add(AnyRef{}, false, std::move(fn)); }
    // Skipped (and dropped) once the owner is destroyed.
    ListenerHandle addListener(AnyRef owner, Fn fn) { return add(owner, true, std::move(fn)); }
    // By identity: an object's member function; owner-bound like the form above.
    template <class T>
    ListenerHandle addListener(T* obj, void (T::*method)(Args...)) {
        ListenerHandle h = add(AnyRef(obj), true, [obj, method](Args... a) { (obj->*method)(a...); });
        listeners_.back().identity = obj;
        listeners_.back().method = methodKey(method);
        return h;
    }
    // Removes the most recent listener added with this object and method.
    template <class T>
    bool removeListener(T* obj, void (T::*method)(Args...)) {
        std::string key = methodKey(method);
        for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it)
            if (!it->removed && it->identity == obj && it->method == key) return removeListener(it->id);
        return false;
    }
    bool removeListener(ListenerHandle h) {
        for (auto& l : listeners_)
            if (l.id == h && !l.removed) {
                l.removed = true;
                if (depth_ == 0) compact();
                return true;
            }
        return false;
    }
    // Run-time listeners only; bound entries stay.
    void removeAllListeners() {
        for (auto& l : listeners_) l.removed = true;
        if (depth_ == 0) compact();
    }
    size_t listenerCount() const {
        size_t n = 0;
        for (auto& l : listeners_)
            if (!l.removed) ++n;
        return n;
    }
    size_t entryCount() const { return entries_.size(); }

    void invoke(Args... args) {
        std::any dynamic;
        OpArg scalar;
        scalar.kind = ArgKind::Dynamic;
        if constexpr (sizeof...(Args) == 1) {
            (detail::fillScalar(scalar, args), ...);
            dynamic = std::any(std::remove_cvref_t<Args>(args)...);
        } else if constexpr (sizeof...(Args) > 1) {
            dynamic = std::any(std::tuple<std::remove_cvref_t<Args>...>(args...));
        }
        if (!entries_.empty()) invokeEntries(dynamic, &scalar);
        // Listeners added during this call wait for the next one.
        const size_t n = listeners_.size();
        ++depth_;
        for (size_t i = 0; i < n && i < listeners_.size(); ++i) {
            if (listeners_[i].removed) continue;
            if (listeners_[i].owned && !listeners_[i].owner) {
                listeners_[i].removed = true;
                continue;
            }
            Fn fn = listeners_[i].fn;  // the listener may remove itself
            try {
                fn(args...);
            } catch (const std::exception& e) {
                detail::logListenerFailure(e.what());
            } catch (...) {
                detail::logListenerFailure("unknown exception");
            }
        }
        if (--depth_ == 0) compact();
    }

  private:
    struct Listener {
        ListenerHandle id;
        AnyRef owner;
        bool owned;
        bool removed;
        Fn fn;
        const void* identity = nullptr;
        std::string method;
    };
    template <class M>
    static std::string methodKey(M m) {
        return std::string(reinterpret_cast<const char*>(&m), sizeof(M));
    }
    ListenerHandle add(AnyRef owner, bool owned, Fn fn) {
        ListenerHandle h = ++nextId_;
        listeners_.push_back(Listener{h, owner, owned, false, std::move(fn), nullptr, {}});
        return h;
    }
    void compact() {
        std::erase_if(listeners_, [](const Listener& l) { return l.removed; });
    }

    std::vector<Listener> listeners_;
    ListenerHandle nextId_ = 0;
    int depth_ = 0;
};

}  // namespace engine
