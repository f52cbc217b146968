#pragma once
// Classic 2D gradient (Perlin) noise.

namespace engine::noise {

// Smooth noise in [0, 1]; exactly 0.5 at integer lattice points. Deterministic for all runs.
float perlin(float x, float y);

}  // namespace engine::noise
