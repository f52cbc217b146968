#pragma once
// Kept for UI registrations written before the type builder had setter-backed fields: forwards to
// TypeBuilder::property.
#include <string>

#include "engine/core/TypeRegistry.hpp"

namespace engine::ui {

template <class T, class V, class G, class S>
void property(TypeBuilder<T>& b, std::string name, G getter, S setter) {
    b.template property<V>(std::move(name), getter, setter);
}

}  // namespace engine::ui
