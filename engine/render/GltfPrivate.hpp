#pragma once
// Internal: the glTF reader's settings, the same in every engine file that includes it. Parsed from
// memory only; images are handed over as bytes and decoded by engine/image.
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#define TINYGLTF_NO_INCLUDE_JSON
// The reader expects the JSON library first.
// clang-format off
#include <fstream>
#include <nlohmann/json.hpp>
#include <tiny_gltf.h>
// clang-format on
