#pragma once
// Internal: live textures and render targets, so a backend switch can drop stale GPU ids.
namespace engine {
class Texture;
class RenderTexture;
namespace detail {
void textureCreated(Texture* t);
void textureDestroyed(Texture* t);
void textureReleased(Texture* t);
void targetCreated(RenderTexture* t);
void targetDestroyed(RenderTexture* t);
void forgetBackendResources();
}  // namespace detail
}  // namespace engine
