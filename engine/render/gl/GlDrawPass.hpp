#pragma once
// Internal to the GL backend: the draw pass (one upload of the frame's vertices per draw call, then each
// item with its program, textures, blend, stencil and scissor) and the textures it samples.
#include <GLES3/gl3.h>

#include <span>
#include <vector>

#include "engine/render/Material.hpp"
#include "engine/render/RenderBackend.hpp"
#include "engine/render/gl/GlMeshes.hpp"
#include "engine/render/gl/GlShaders.hpp"
#include "engine/render/gl/GlTargets.hpp"

namespace engine::render::gl {

class GlDrawPass {
  public:
    GlDrawPass(const GlShaders& shaders, GlTargets& targets, GlMeshes& meshes)
        : shaders_(shaders), targets_(targets), meshes_(meshes) {}
    GlDrawPass(const GlDrawPass&) = delete;
    GlDrawPass& operator=(const GlDrawPass&) = delete;
    ~GlDrawPass();

    void init();
    GLuint vao() const { return vao_; }
    void draw(const DrawList& list, std::span<const DrawCommand> commands, const GlTarget& passTarget,
              const Mat4& viewProjection, const PassLighting& lighting);
    void releaseTexture(Texture& t);

  private:
    GLuint textureId(Texture* tex);
    void drawItem(const DrawItem& item, uint8_t stencilBits);
    void setDepthState(const DrawItem& item);

    const GlShaders& shaders_;
    GlTargets& targets_;
    GlMeshes& meshes_;
    PassLighting lighting_;
    bool depthPass_ = false;  // some opaque 3D item is drawn: the rest test against its depth
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0, white_ = 0;
    std::vector<GLuint> textures_;
    const GlTarget* passTarget_ = nullptr;
    Mat4 viewProjection_{1.f};
    Material defaultMaterial_;
};

}  // namespace engine::render::gl
