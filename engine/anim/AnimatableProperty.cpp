/*
 * Keeps two lists of binders, one for float properties and one for text, each filed under a name
 * prefix. Other modules add entries, and a bind call picks the entry with the longest matching
 * prefix and lets its binder make the setter for the given object. Registration has to come before
 * the bind call that needs it.
 */
#include "engine/anim/AnimatableProperty.hpp"

#include <vector>

namespace engine {

namespace {
template <class B>
struct Entry {
    std::string prefix;
    B binder;
};
// A function-local static is built on first use, so binders can be registered from static
// initialisers in other source files whatever their order.
std::vector<Entry<std::function<AnimFloatSetter(Object&, std::string_view)>>>& floats() {
    static std::vector<Entry<std::function<AnimFloatSetter(Object&, std::string_view)>>> v;
    return v;
}
std::vector<Entry<std::function<AnimTextSetter(Object&, std::string_view)>>>& texts() {
    static std::vector<Entry<std::function<AnimTextSetter(Object&, std::string_view)>>> v;
    return v;
}
template <class V>
const auto* best(const V& list, std::string_view property) {
    // The comparison of lengths is strict, so of two equal prefixes the one registered first wins.
    // Null means that no prefix matches, which the bind functions turn into an empty setter.
    const typename V::value_type* found = nullptr;
    for (auto& e : list)
        if (property.substr(0, e.prefix.size()) == e.prefix &&
            (!found || e.prefix.size() > found->prefix.size()))
            found = &e;
    return found;
}
}  // namespace

void registerAnimatableFloat(std::string prefix,
                             std::function<AnimFloatSetter(Object&, std::string_view)> binder) {
    floats().push_back({std::move(prefix), std::move(binder)});
}
void registerAnimatableText(std::string prefix,
                            std::function<AnimTextSetter(Object&, std::string_view)> binder) {
    texts().push_back({std::move(prefix), std::move(binder)});
}
AnimFloatSetter bindAnimatableFloat(Object& target, std::string_view property) {
    auto* e = best(floats(), property);
    return e ? e->binder(target, property) : AnimFloatSetter{};
}
AnimTextSetter bindAnimatableText(Object& target, std::string_view property) {
    auto* e = best(texts(), property);
    return e ? e->binder(target, property) : AnimTextSetter{};
}

}  // namespace engine
