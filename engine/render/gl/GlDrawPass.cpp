/*
 * Turns the commands of one pass into GL draw calls. draw() uploads the list's vertices and
 * indices into one shared pair of buffers, then hands the items in command order to drawItem(),
 * which picks the program, textures, uniforms and raster state for each. Items with a mesh take
 * their geometry from GlMeshes instead, under the same state. Textures are created and refreshed
 * lazily by textureId(), so uploads can happen in the middle of a pass. init() has to run before
 * the first draw(), and both it and the destructor need the GL context current.
 */
#if ENGINE_RENDER_GL
#include "engine/render/gl/GlDrawPass.hpp"

#include <algorithm>
#include <cstddef>

#include "engine/core/Time.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/RenderTexture.hpp"
#include "engine/render/Texture.hpp"

namespace engine::render::gl {

namespace {

// The item's own property wins over the material's. The result may be null when neither has the
// id, so callers supply their own default.
const PropertySet::Property* prop(const DrawItem& item, const Material& m, int id) {
    if (item.properties)
        if (const auto* p = item.properties->find(id)) return p;
    return m.find(id);
}

// The factors assume colour that is not premultiplied. Additive and Multiply use (GL_ZERO, GL_ONE)
// for alpha, which keeps the target's alpha as it was. With Multiply, a source of 0.5 at alpha 1
// over 0.8 gives 0.5 * 0.8 + 0.8 * 0 = 0.4.
void setBlend(BlendMode b) {
    switch (b) {
        case BlendMode::Alpha:
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Additive:
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            break;
        case BlendMode::Multiply:
            glBlendFuncSeparate(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
            break;
        case BlendMode::Opaque:
            glBlendFunc(GL_ONE, GL_ZERO);
            break;
    }
}

// Property ids of one program row, looked up once.
struct BoundRow {
    // -1 marks a binding for which the program row names no property.
    int aux = -1;
    std::array<int, 3> params{-1, -1, -1};
};

// Built on the first call and kept for the life of the program. Rows are stored by their program
// value, so the order of programDescs() does not matter. A row may have at most three params, the
// size of BoundRow::params.
const BoundRow& boundRow(ShaderProgram p) {
    static const std::array<BoundRow, kProgramCount> rows = [] {
        std::array<BoundRow, kProgramCount> r{};
        for (const ProgramDesc& d : programDescs()) {
            BoundRow& b = r[static_cast<size_t>(d.program)];
            if (d.auxTexture) b.aux = PropertySet::propertyToId(d.auxTexture);
            for (size_t i = 0; i < d.params.size(); ++i)
                if (d.params[i].property) b.params[i] = PropertySet::propertyToId(d.params[i].property);
        }
        return r;
    }();
    return rows[static_cast<size_t>(p)];
}

}  // namespace

GlDrawPass::~GlDrawPass() {
    // Textures still in the list were never handed to releaseTexture(). GL ignores the name 0, so
    // the deletes below also work when init() never ran.
    for (GLuint tex : textures_) glDeleteTextures(1, &tex);
    glDeleteTextures(1, &white_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
    glDeleteVertexArrays(1, &vao_);
}

void GlDrawPass::init() {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    // The vertex array records the element buffer binding and the attribute pointers, so it has to
    // be bound before them. Locations 0, 1 and 2 match aPos, aUV and aColor in the vertex shaders.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
    // One white texel stands in for a missing texture: multiplying by it changes nothing, so the
    // item shows its plain tint.
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    const uint8_t px[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    // GL's default minification filter expects mipmaps; without this the single-level texture
    // would be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void GlDrawPass::draw(const DrawList& list, std::span<const DrawCommand> commands, const GlTarget& passTarget,
                      const Mat4& viewProjection, const PassLighting& lighting) {
    if (commands.empty()) return;
    passTarget_ = &passTarget;
    viewProjection_ = viewProjection;
    lighting_ = lighting;
    depthPass_ = false;
    // Found before the first item is drawn, because one opaque 3D item switches depth testing on
    // for the whole pass, including items that come before it.
    for (const DrawCommand& cmd : commands) depthPass_ = depthPass_ || cmd.item->opaque3D;
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The whole list is uploaded even if the commands cover part of it, since firstIndex counts
    // from the start of the list's indices. Respecifying the store lets the driver hand out fresh
    // memory instead of waiting for earlier draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices().size() * sizeof(Vertex)),
                 list.vertices().data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices().size() * sizeof(uint32_t)),
                 list.indices().data(), GL_STREAM_DRAW);
    glEnable(GL_BLEND);
    for (const DrawCommand& cmd : commands) drawItem(*cmd.item, cmd.stencilBits);
    // Put back the state that items change. Scissor and the colour, depth and stencil write masks
    // also limit glClear, so a leftover mask would spoil the next clear.
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xFF);
}

// Opaque 3D items write depth; the others test against it without writing, so blended items do not
// hide each other. With the depth test disabled GL writes no depth either, which is why the early
// return can leave the depth mask alone.
void GlDrawPass::setDepthState(const DrawItem& item) {
    if (!depthPass_) {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        return;
    }
    glEnable(GL_DEPTH_TEST);
    if (item.opaque3D) {
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
    } else {
        // Equal depth passes here, so an item lying exactly on an opaque surface still shows.
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
    }
    if (item.mesh && !item.doubleSided) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // Front faces wind clockwise on screen; a mirroring transform turns them round.
        bool mirrored = glm::determinant(glm::mat3(item.world)) < 0.f;
        // A scale of (-1, 1, 1) has determinant -1 and flips the winding; (-1, -1, 1) has
        // determinant 1 and keeps it.
        glFrontFace(mirrored ? GL_CCW : GL_CW);
    } else {
        glDisable(GL_CULL_FACE);
        glFrontFace(GL_CW);
    }
}

void GlDrawPass::releaseTexture(Texture& t) {
    if (!t.backendId) return;
    GLuint id = t.backendId;
    glDeleteTextures(1, &id);
    // Dropping the name matters because GL may give it to a new texture, which the destructor
    // would then delete through the stale entry. With backendId at 0, a later textureId() call
    // creates the texture afresh.
    std::erase(textures_, id);
    t.backendId = 0;
}

// Returns the GL name to sample, after applying the texture's pending changes. Any work is done on
// the active texture unit and replaces its binding. The white fallback returns without binding, so
// callers still have to bind the result.
GLuint GlDrawPass::textureId(Texture* tex) {
    if (!tex || tex->released() || tex->picture().empty()) return white_;
    Texture::Pending& p = tex->pending();
    const Picture& pic = tex->picture();
    GLenum fmt = pic.format() == PixelFormat::R8 ? GL_RED : GL_RGBA;
    if (!tex->backendId) {
        GLuint id = 0;
        glGenTextures(1, &id);
        tex->backendId = id;
        textures_.push_back(id);
        // A new GL texture has neither storage nor sampler settings, so both are forced whatever
        // was pending.
        p.whole = true;
        p.samplerChanged = true;
    }
    glBindTexture(GL_TEXTURE_2D, tex->backendId);
    if (p.whole) {
        GLenum internal = pic.format() == PixelFormat::R8 ? GL_R8 : GL_RGBA8;
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), pic.width(), pic.height(), 0, fmt,
                     GL_UNSIGNED_BYTE, pic.data());
        if (pic.format() == PixelFormat::R8) {
            // Single-channel textures read as white with that coverage, like masks.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
        }
        if (tex->mipmaps()) glGenerateMipmap(GL_TEXTURE_2D);
    } else if (!p.rects.empty()) {
        // The rects are read straight out of the full picture: the row length makes GL step by
        // whole picture rows and the skips find the first pixel. In a picture 64 wide, a rect at
        // (8, 4) starts at pixel 4 * 64 + 8 = 264.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, pic.width());
        for (const RectInt& r : p.rects) {
            glPixelStorei(GL_UNPACK_SKIP_PIXELS, r.x);
            glPixelStorei(GL_UNPACK_SKIP_ROWS, r.y);
            glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.width, r.height, fmt, GL_UNSIGNED_BYTE, pic.data());
        }
        // Unpack settings are context-wide, so they go back to 0 or the next upload from another
        // place would read from the wrong offset.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        if (tex->mipmaps()) glGenerateMipmap(GL_TEXTURE_2D);
    }
    if (p.samplerChanged || p.whole) {
        bool point = tex->filterMode() == FilterMode::Point;
        GLint mag = point ? GL_NEAREST : GL_LINEAR;
        // Mipmapped minification filters are chosen only when the levels were generated; otherwise
        // the texture would be incomplete.
        GLint min = tex->mipmaps() ? (point ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR) : mag;
        GLint wrap = tex->wrapMode() == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    }
    // Cleared after the upload, so a texture used by several items is sent once per change.
    tex->clearPending();
    return tex->backendId;
}

// Sets up the complete state for one item and draws it. Little is carried over from the previous
// item, so masks, blended items and meshes can follow each other in any order. The target lookup
// has to stay ahead of the texture bindings and the mask and scissor setup.
void GlDrawPass::drawItem(const DrawItem& item, uint8_t stencilBits) {
    if (item.indexCount == 0) return;
    const Material& m = item.material ? *item.material : defaultMaterial_;
    const Shader* shader = m.shader() ? m.shader() : Shader::defaultSprite();
    // Masks use the Sprite program whatever their shader, as they write stencil and no colour.
    ShaderProgram kind = item.isMask ? ShaderProgram::Sprite : shader->program();
    // Lit programs need the mesh buffers' normals; without them the item draws unlit.
    if (programDesc(kind).lit && !(item.mesh && !item.mesh->normals.empty())) kind = ShaderProgram::Sprite;
    const ProgramDesc& desc = programDesc(kind);
    const BoundRow& row = boundRow(kind);
    const GlProgram& prog = shaders_.program(kind);
    glUseProgram(prog.id);

    static const int kMain = PropertySet::propertyToId("_MainTex");
    static const int kColor = PropertySet::propertyToId("_Color");

    Texture* main = nullptr;
    const PropertySet::Property* mainProp = prop(item, m, kMain);
    // Order of choice for the main texture: the item's own property, then item.mainTexture, then
    // the looked-up property, which is the material's when the item has none.
    if (item.properties)
        if (const auto* bp = item.properties->find(kMain); bp && bp->texture) main = bp->texture.get();
    if (!main) main = item.mainTexture;
    if (!main && mainProp && mainProp->texture) main = mainProp->texture.get();
    // Tiling and offset come from the property even when the texture itself comes from
    // item.mainTexture. The default, scale 1 and offset 0, leaves the UVs unchanged.
    Vec4 st = mainProp ? mainProp->scaleOffset : Vec4{1, 1, 0, 0};

    Texture* aux = nullptr;
    if (row.aux >= 0)
        if (const auto* ap = prop(item, m, row.aux); ap && ap->texture) aux = ap->texture.get();

    GLuint mainId = textureId(main);
    if (item.renderTexture && item.renderTexture->handleAlive()) {
        // Creating the target here would switch framebuffers mid-pass; rebind ours afterwards.
        if (GlTarget* t = targets_.forTexture(item.renderTexture)) mainId = t->color;
        glBindFramebuffer(GL_FRAMEBUFFER, passTarget_->fbo);
    }
    // Bound last, because textureId() and target creation both disturb the active unit's binding.
    // Unit 1 is made active before textureId(aux) runs, so that an upload there cannot displace
    // the main texture, and unit 0 is left active for the next item.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, textureId(aux));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, mainId);

    Color mc{1, 1, 1, 1};
    if (const auto* cp = prop(item, m, kColor)) mc = {cp->value.x, cp->value.y, cp->value.z, cp->value.w};
    Color c{item.color.r * mc.r, item.color.g * mc.g, item.color.b * mc.b, item.color.a * mc.a};
    Mat4 mvp = viewProjection_ * item.world;
    glUniformMatrix4fv(prog.mvp, 1, GL_FALSE, &mvp[0][0]);
    glUniform4f(prog.mainST, st.x, st.y, st.z, st.w);
    glUniform4f(prog.color, c.r, c.g, c.b, c.a);
    static const int kCutoff = PropertySet::propertyToId("_Cutoff");
    // Items that are not masks get -1, below the 0 to 1 range of alpha. A _Cutoff property
    // replaces either value, but only on mesh items.
    float cutoff = item.isMask ? item.maskAlphaCutoff : -1.f;
    if (item.mesh)
        if (const auto* cp = prop(item, m, kCutoff)) cutoff = cp->value.x;
    glUniform1f(prog.cutoff, cutoff);
    if (desc.lit) {
        // The inverse transpose keeps normals perpendicular under uneven scale: a scale of (2, 1,
        // 1) becomes (0.5, 1, 1). The result is not unit length.
        glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(item.world)));
        glUniformMatrix3fv(prog.normalMatrix, 1, GL_FALSE, &normal[0][0]);
        const PassLighting& l = lighting_;
        // Without a light the colour is black, so the direction is only a valid placeholder. The
        // uniforms are still written, as the program would otherwise keep the values of an earlier
        // pass.
        Vec3 dir = l.hasLight ? l.direction : Vec3(0, -1, 0);
        Vec3 col = l.hasLight ? Vec3(l.color.r, l.color.g, l.color.b) : Vec3(0);
        glUniform3f(prog.lightDir, dir.x, dir.y, dir.z);
        glUniform3f(prog.lightColor, col.x, col.y, col.z);
        glUniform3f(prog.ambient, l.ambient.r, l.ambient.g, l.ambient.b);
    }

    // The row's parameter bindings.
    Vec4 params{0, 0, 0, 0};
    bool anyParam = false;
    for (size_t i = 0; i < desc.params.size(); ++i) {
        const ParamBinding& b = desc.params[i];
        if (b.kind == ParamKind::None) continue;
        const PropertySet::Property* p = prop(item, m, row.params[i]);
        switch (b.kind) {
            case ParamKind::Float:
                params[b.slot] = p ? p->value.x : b.fallback;
                anyParam = true;
                break;
            // Fills two neighbouring slots, so b.slot can be 2 at most. A y of 0 counts as not
            // set: a value of (4, 0) gives 4 and 1.
            case ParamKind::Tiling:
                params[b.slot] = p ? p->value.x : 1.f;
                params[b.slot + 1] = p ? (p->value.y == 0 ? 1.f : p->value.y) : 1.f;
                anyParam = true;
                break;
            // Goes to its own uniform rather than into params, which is why anyParam stays unset.
            // Without the property the item's combined tint is used.
            case ParamKind::TintColor: {
                Vec4 o = p ? p->value : Vec4(c.r, c.g, c.b, c.a);
                glUniform4f(prog.auxColor, o.x, o.y, o.z, o.w);
                break;
            }
            case ParamKind::None:
                break;
        }
    }
    if (anyParam) glUniform4f(prog.params, params.x, params.y, params.z, params.w);
    if (desc.usesTime) glUniform1f(prog.time, static_cast<float>(Time::timeAsDouble()));

    if (item.isMask) {
        // A mask marks the stencil and leaves the colour alone.
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glEnable(GL_STENCIL_TEST);
        glStencilMask(stencilBits);
        // The reference is 0xFF and the write mask picks the bits, so replacing sets just this
        // mask's bits: 0x04 drawn over a stored 0x01 leaves 0x05. GL writes stencil only while the
        // test is enabled, hence GL_ALWAYS rather than disabling it.
        glStencilFunc(GL_ALWAYS, 0xFF, stencilBits);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    } else {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        setBlend(item.opaque3D ? BlendMode::Opaque : shader->blend());
        // Ordinary items must not alter the marks that later items test.
        glStencilMask(0);
        if (item.maskInteraction == SpriteMaskInteraction::None || stencilBits == 0) {
            glDisable(GL_STENCIL_TEST);
        } else {
            glEnable(GL_STENCIL_TEST);
            glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
            // (0 & bits) < (stencil & bits): some covering mask marked the pixel.
            if (item.maskInteraction == SpriteMaskInteraction::VisibleInsideMask)
                glStencilFunc(GL_LESS, 0, stencilBits);
            else
                glStencilFunc(GL_EQUAL, 0, stencilBits);
        }
    }
    if (item.hasScissor) {
        glEnable(GL_SCISSOR_TEST);
        // GL rejects a negative size and would keep the previous item's rectangle; a size of 0
        // clips everything away.
        glScissor(item.scissor.x, item.scissor.y, std::max(0, item.scissor.width),
                  std::max(0, item.scissor.height));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    setDepthState(item);
    if (item.mesh) {
        // bind() leaves the mesh's own vertex array current, and firstIndex then counts within the
        // mesh's indices instead of the list's.
        if (meshes_.bind(*item.mesh))
            glDrawElements(
                GL_TRIANGLES, static_cast<GLsizei>(item.indexCount), GL_UNSIGNED_INT,
                reinterpret_cast<void*>(static_cast<uintptr_t>(item.firstIndex) * sizeof(uint32_t)));
        // Needed even when bind() returned false, or the next item without a mesh would read this
        // mesh's buffers.
        glBindVertexArray(vao_);
        return;
    }
    // The offset is in bytes: firstIndex 6 starts at byte 24.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(item.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(item.firstIndex) * sizeof(uint32_t)));
}

}  // namespace engine::render::gl

#endif
