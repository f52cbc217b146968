#pragma once
// LayerMask moved to engine/core; this path keeps older includes compiling.
#include "engine/core/LayerMask.hpp"
