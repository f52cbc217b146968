#pragma once
// Registration helpers for UI components: fields that go through a setter, so values read from content
// keep derived state (rect geometry, clamped values, dirty flags) consistent.
#include <string>

#include "engine/core/TypeRegistry.hpp"

namespace engine::ui {

template <class T, class V, class G, class S>
void property(TypeBuilder<T>&, std::string name, G getter, S setter) {
    auto* info = const_cast<TypeInfo*>(TypeRegistry::get().template find<T>());
    if (!info) return;
    FieldInfo f;
    f.name = std::move(name);
    f.kind = FieldCodec<V>::kind;
    f.read = [getter, setter](void* self, const nlohmann::json& j, ReadContext& ctx) {
        T* t = static_cast<T*>(self);
        V v = (t->*getter)();
        if (!FieldCodec<V>::read(v, j, ctx)) return false;
        (t->*setter)(v);
        return true;
    };
    f.write = [getter](const void* self, WriteContext& ctx) {
        return FieldCodec<V>::write((static_cast<const T*>(self)->*getter)(), ctx);
    };
    info->fields.push_back(std::move(f));
}

}  // namespace engine::ui
