#pragma once
// The argument of an operation bound in content (callback lists, the type registry's operations).
#include <any>
#include <memory>
#include <string>

#include "engine/core/Handle.hpp"

namespace engine {

class Object;

enum class ArgKind { None, Int, Float, String, Bool, Enum, Object, Asset, Dynamic };

// One argument of a bound operation call.
struct OpArg {
    ArgKind kind = ArgKind::None;
    bool b = false;
    int i = 0;
    float f = 0;
    std::string s;
    Ref<Object> object;
    std::shared_ptr<void> asset;
    std::any dynamic;  // the list's own argument for dynamic bindings
};

}  // namespace engine
