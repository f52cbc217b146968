/*
 * Takes a stored picture from bytes to decoded picture to texture to sprite, and returns null at
 * the first step that fails.
 */
#include "services/crosspromo/CachedSprite.hpp"

#include "engine/core/Log.hpp"
#include "engine/image/PictureDecode.hpp"
#include "engine/render/Texture.hpp"
#include "foundation/StorageManager.hpp"

using Library::Extensions::StorageManager;

namespace crosspromo {

std::shared_ptr<engine::Sprite> loadCachedSprite(const std::string& storagePath) {
    // A missing file is an ordinary case and returns without a log line; only a file that is there
    // but does not decode is logged.
    if (!StorageManager::IsFileExist(storagePath)) return nullptr;
    const std::vector<uint8_t> bytes = StorageManager::ReadBytes(storagePath);
    auto decoded = engine::decodePicture(bytes, storagePath, 4096);
    if (!decoded.ok()) {
        engine::log::warning("Cached picture " + storagePath + " does not decode: " + decoded.error);
        return nullptr;
    }
    const engine::Picture& pic = *decoded.picture;
    auto texture = engine::Texture::create(pic, storagePath);
    if (!texture) return nullptr;
    // A 256 x 256 picture gives the rectangle 0, 0, 256, 256 with its pivot at 128, 128.
    return engine::Sprite::create(
        texture, engine::Rect{0, 0, static_cast<float>(pic.width()), static_cast<float>(pic.height())},
        {0.5f, 0.5f}, 100.f, storagePath);
}

}  // namespace crosspromo
