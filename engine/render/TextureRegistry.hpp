#pragma once
// Internal: live textures, meshes and render targets, so a backend switch can drop stale GPU ids.
namespace engine {
class Texture;
class RenderTexture;
class Mesh;
namespace detail {
void textureCreated(Texture* t);
void textureDestroyed(Texture* t);
void textureReleased(Texture* t);
void targetCreated(RenderTexture* t);
void targetDestroyed(RenderTexture* t);
void meshCreated(Mesh* m);
void meshDestroyed(Mesh* m);
void forgetBackendResources();
}  // namespace detail
}  // namespace engine
