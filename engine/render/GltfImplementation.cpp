// The one compiled copy of the glTF reader.
#define TINYGLTF_IMPLEMENTATION
#include "engine/render/GltfPrivate.hpp"
