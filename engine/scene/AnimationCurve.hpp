#pragma once
// AnimationCurve moved to engine/core; this path keeps older includes compiling.
#include "engine/core/AnimationCurve.hpp"
