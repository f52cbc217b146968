#pragma once

// The gradient swatches shared by every palette: plates, painting-page tool bars and brushes.
enum class GradientType { Rainbow = 0, Blue = 1, Red = 2, Green = 3 };
