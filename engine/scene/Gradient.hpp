#pragma once
// Gradient moved to engine/core; this path keeps older includes compiling.
#include "engine/core/Gradient.hpp"
