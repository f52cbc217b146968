#pragma once
// A cached picture of the storage folder as a sprite of the whole picture, pivot at the centre.
// Nothing (with one log line for a file that does not decode) when the file is missing or damaged.
#include <memory>
#include <string>

#include "engine/render/Sprite.hpp"

namespace crosspromo {
std::shared_ptr<engine::Sprite> loadCachedSprite(const std::string& storagePath);
}
