#pragma once
// Euler angles in degrees, applied about z, then x, then y; read back in [0, 360).
#include "engine/core/Types.hpp"

namespace engine {
Quat quatFromEuler(Vec3 degrees);
Vec3 eulerFromQuat(Quat q);
}  // namespace engine
