#pragma once
// Generation-checked handles: a Ref reads as empty once its target is marked destroyed, and never dangles.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

class HandleBase;

namespace detail {
struct HandleSlot {
    HandleBase* target = nullptr;
    uint32_t generation = 1;
    uint32_t nextFree = 0;
};
// Slot 0 is the null slot and never valid.
inline std::vector<HandleSlot> g_handleSlots(1);
inline uint32_t g_firstFreeSlot = 0;
}  // namespace detail

// Base of everything a Ref can point to: objects, components and run-time assets.
class HandleBase {
  public:
    HandleBase();
    virtual ~HandleBase();
    HandleBase(const HandleBase&) = delete;
    HandleBase& operator=(const HandleBase&) = delete;

    uint32_t handleSlot() const { return slot_; }
    uint32_t handleGeneration() const { return generation_; }
    // False once the target is marked destroyed.
    bool handleAlive() const { return slot_ != 0; }

  protected:
    // Makes every Ref to this read as empty from now on; the memory stays valid until deleted.
    void invalidateHandle();

  private:
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) {  // NOLINT: implicit by design, like a pointer
        if (p) {
            const HandleBase* b = p;
            slot_ = b->handleSlot();
            gen_ = b->handleGeneration();
        }
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

    T* get() const {
        if (slot_ == 0) return nullptr;
        const auto& s = detail::g_handleSlots[slot_];
        if (s.generation != gen_) return nullptr;
        if constexpr (std::is_same_v<T, HandleBase>) {
            return s.target;
        } else if constexpr (std::is_polymorphic_v<T> && !std::is_base_of_v<HandleBase, T>) {
            return dynamic_cast<T*>(s.target);
        } else {
            return static_cast<T*>(s.target);
        }
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { slot_ = gen_ = 0; }

    // Equal when both name the same live target, or both are empty.
    template <class U>
    bool operator==(const Ref<U>& o) const {
        const void* a = get() ? static_cast<const HandleBase*>(get()) : nullptr;
        const void* b = o.get() ? static_cast<const HandleBase*>(o.get()) : nullptr;
        return a == b;
    }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }

  private:
    uint32_t slot_ = 0;
    uint32_t gen_ = 0;
};

// A Ref to any handle target, kept for owners of listeners and routines.
using AnyRef = Ref<HandleBase>;

}  // namespace engine
