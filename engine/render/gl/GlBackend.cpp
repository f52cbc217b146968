// The OpenGL ES 3.0 backend. The screen is an offscreen framebuffer of the logical screen size in every
// mode, so the window and headless runs compose identical pixels; the window blits it on present.
#include "engine/render/RenderBackend.hpp"

#if ENGINE_RENDER_GL
#include <GLES3/gl3.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/RenderTexture.hpp"
#include "engine/render/Texture.hpp"

namespace engine::render {

namespace {

const char* kVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uMVP;
uniform vec4 uMainST;
out vec2 vUV;
out vec2 vRawUV;
out vec4 vColor;
void main() {
    vRawUV = aUV;
    vUV = aUV * uMainST.xy + uMainST.zw;
    vColor = aColor;
    gl_Position = uMVP * vec4(aPos, 1.0);
}
)";

const char* kFragmentHead = R"(#version 300 es
precision highp float;
in vec2 vUV;
in vec2 vRawUV;
in vec4 vColor;
uniform sampler2D uMain;
uniform sampler2D uAux;
uniform vec4 uColor;
uniform float uCutoff;
uniform float uOpacity;
uniform float uHideBase;
uniform vec4 uParams;  // per-program values (see the shader list)
uniform vec4 uAuxColor;
uniform float uTime;
out vec4 oColor;
)";

// The page peel along one axis (AXIS is defined in front of it).
#define kPeelBody \
    R"(void main() {
    float e = uParams.x;
    float r = max(uParams.y, 1e-4);
    float t = vRawUV.AXIS;
    if (t > e) discard;
    vec4 c = texture(uMain, vUV);
    float m = 2.0 * e - t;
    if (t > e - r && m <= 1.0) {
        vec2 muv = vUV;
        muv.AXIS = m;
        float backAlpha = texture(uMain, muv).a;
        float shade = 0.8 + 0.2 * (e - t) / r;
        c = vec4(mix(c.rgb, vec3(shade), backAlpha), max(c.a, backAlpha));
    }
    c *= vColor * uColor;
    if (c.a <= uCutoff) discard;
    oColor = c;
})"

const char* kFragmentBodies[] = {
    // Sprite
    R"(void main() {
    vec4 c = texture(uMain, vUV) * vColor * uColor;
    if (c.a <= uCutoff) discard;
    oColor = c;
})",
    // AlphaMask: the aux texture's alpha masks the main texture
    R"(void main() {
    vec4 c = texture(uMain, vUV) * vColor * uColor;
    c.a *= texture(uAux, vRawUV).a;
    if (c.a <= uCutoff) discard;
    oColor = c;
})",
    // Overlay: the aux texture over the main one at an opacity, optionally hiding the base
    R"(void main() {
    vec4 base = texture(uMain, vUV);
    vec4 ov = texture(uAux, vRawUV);
    float k = ov.a * uOpacity;
    vec4 c = uHideBase > 0.5 ? vec4(ov.rgb, k) : vec4(mix(base.rgb, ov.rgb, k), max(base.a, k));
    c *= vColor * uColor;
    if (c.a <= uCutoff) discard;
    oColor = c;
})",
    // TraceMask: main texture times the mask's coverage (R8 masks read as alpha)
    R"(void main() {
    vec4 c = texture(uMain, vUV) * vColor * uColor;
    c.a *= texture(uAux, vRawUV).a;
    if (c.a <= uCutoff) discard;
    oColor = c;
})",
    // Gradient: colour looked up by height from the aux texture
    R"(void main() {
    vec4 c = texture(uMain, vUV) * texture(uAux, vec2(vRawUV.y, 0.5)) * vColor * uColor;
    if (c.a <= uCutoff) discard;
    oColor = c;
})",
    // PeelX / PeelY: lifted beyond the edge, the lifted part folded back over the last radius
    "#define AXIS x\n" kPeelBody,
    "#define AXIS y\n" kPeelBody,
    // LineFill
    R"(void main() {
    if (vRawUV.x > uParams.x) discard;
    vec4 c = texture(uMain, vUV * uParams.yz) * vColor * uColor;
    if (c.a <= uCutoff) discard;
    oColor = c;
})",
    // GlowTrail
    R"(void main() {
    vec4 c = texture(uMain, vUV) * vColor * uColor;
    float centre = 1.0 - abs(vRawUV.y * 2.0 - 1.0);
    c.rgb = mix(uAuxColor.rgb, c.rgb, smoothstep(0.0, 0.7, centre));
    if (c.a <= uCutoff) discard;
    oColor = c;
})",
    // JellyLine
    R"(void main() {
    vec4 c = texture(uMain, vUV) * vColor * uColor;
    vec2 m = vec2(vRawUV.x * uParams.y - uTime * uParams.x, vRawUV.y);
    c.a *= texture(uAux, m).a;
    if (c.a <= uCutoff) discard;
    oColor = c;
})",
    // Shine
    R"(void main() {
    vec4 c = texture(uMain, vUV) * vColor * uColor;
    float d = abs((vRawUV.x + vRawUV.y) * 0.5 - uParams.x);
    c.rgb += vec3(0.6 * (1.0 - smoothstep(0.0, 0.08, d))) * c.a;
    if (c.a <= uCutoff) discard;
    oColor = c;
})",
    // Blur
    R"(void main() {
    vec2 step = uParams.x / vec2(textureSize(uMain, 0));
    vec4 c = vec4(0.0);
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) c += texture(uMain, vUV + vec2(float(x), float(y)) * step);
    c = c / 9.0 * vColor * uColor;
    if (c.a <= uCutoff) discard;
    oColor = c;
})",
};
constexpr int kProgramCount = 12;

// Full-screen passes of the bloom chain: one triangle from gl_VertexID.
const char* kPostVertex = R"(#version 300 es
out vec2 vUV;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUV = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kPostFragment = R"(#version 300 es
precision highp float;
in vec2 vUV;
uniform sampler2D uSrc;
uniform sampler2D uBloom;
uniform vec2 uTexel;
uniform int uMode;  // 0 threshold + downsample, 1 downsample, 2 upsample, 3 composite
uniform float uThreshold;
uniform float uIntensity;
out vec4 oColor;
vec3 box(vec2 uv) {
    vec3 c = texture(uSrc, uv + uTexel * vec2(-0.5, -0.5)).rgb;
    c += texture(uSrc, uv + uTexel * vec2(0.5, -0.5)).rgb;
    c += texture(uSrc, uv + uTexel * vec2(-0.5, 0.5)).rgb;
    c += texture(uSrc, uv + uTexel * vec2(0.5, 0.5)).rgb;
    return c * 0.25;
}
void main() {
    if (uMode == 0) {
        vec3 c = box(vUV);
        oColor = vec4(max(c - vec3(uThreshold), vec3(0.0)), 1.0);
    } else if (uMode == 1 || uMode == 2) {
        oColor = vec4(box(vUV), 1.0);
    } else {
        vec4 scene = texture(uSrc, vUV);
        oColor = vec4(scene.rgb + texture(uBloom, vUV).rgb * uIntensity, scene.a);
    }
}
)";

struct Program {
    GLuint id = 0;
    GLint mvp = -1, mainST = -1, color = -1, cutoff = -1, opacity = -1, hideBase = -1, main = -1, aux = -1,
          params = -1, auxColor = -1, time = -1;
};

struct Target {
    GLuint fbo = 0, color = 0, depthStencil = 0;
    int width = 0, height = 0;
    uint32_t revision = 0;
    bool floatColor = false;
    bool singleChannel = false;
};

GLuint compile(GLenum type, const std::string& src) {
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        log::error(format("GL shader compile failed: {0}", buf));
    }
    return s;
}

class GlBackend final : public RenderBackend {
  public:
    explicit GlBackend(BackendKind kind) : kind_(kind) {}
    ~GlBackend() override {
        for (auto& [id, t] : targets_) destroyTarget(t);
        destroyTarget(screen_);
        destroyTarget(scene_);
        for (Target& t : chain_) destroyTarget(t);
        glDeleteProgram(post_);
        glDeleteVertexArrays(1, &postVao_);
        for (GLuint tex : textures_) glDeleteTextures(1, &tex);
        for (Program& p : programs_) glDeleteProgram(p.id);
        glDeleteTextures(1, &white_);
        glDeleteBuffers(1, &vbo_);
        glDeleteBuffers(1, &ibo_);
        glDeleteVertexArrays(1, &vao_);
    }

    bool init() {
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        if (!version) {
            log::error("GL backend: no current context");
            return false;
        }
        const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        floatTargets_ = ext && std::strstr(ext, "GL_EXT_color_buffer_float");
        for (int i = 0; i < kProgramCount; ++i) {
            Program& p = programs_[i];
            GLuint vs = compile(GL_VERTEX_SHADER, kVertex);
            GLuint fs = compile(GL_FRAGMENT_SHADER, std::string(kFragmentHead) + kFragmentBodies[i]);
            p.id = glCreateProgram();
            glAttachShader(p.id, vs);
            glAttachShader(p.id, fs);
            glLinkProgram(p.id);
            glDeleteShader(vs);
            glDeleteShader(fs);
            GLint ok = 0;
            glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
            if (!ok) {
                char buf[2048];
                glGetProgramInfoLog(p.id, sizeof buf, nullptr, buf);
                log::error(format("GL program link failed: {0}", buf));
                return false;
            }
            p.mvp = glGetUniformLocation(p.id, "uMVP");
            p.mainST = glGetUniformLocation(p.id, "uMainST");
            p.color = glGetUniformLocation(p.id, "uColor");
            p.cutoff = glGetUniformLocation(p.id, "uCutoff");
            p.opacity = glGetUniformLocation(p.id, "uOpacity");
            p.hideBase = glGetUniformLocation(p.id, "uHideBase");
            p.params = glGetUniformLocation(p.id, "uParams");
            p.auxColor = glGetUniformLocation(p.id, "uAuxColor");
            p.time = glGetUniformLocation(p.id, "uTime");
            p.main = glGetUniformLocation(p.id, "uMain");
            p.aux = glGetUniformLocation(p.id, "uAux");
            glUseProgram(p.id);
            glUniform1i(p.main, 0);
            glUniform1i(p.aux, 1);
        }
        {
            GLuint vs = compile(GL_VERTEX_SHADER, kPostVertex);
            GLuint fs = compile(GL_FRAGMENT_SHADER, kPostFragment);
            post_ = glCreateProgram();
            glAttachShader(post_, vs);
            glAttachShader(post_, fs);
            glLinkProgram(post_);
            glDeleteShader(vs);
            glDeleteShader(fs);
            GLint ok = 0;
            glGetProgramiv(post_, GL_LINK_STATUS, &ok);
            if (!ok) {
                log::error("GL bloom program link failed");
                return false;
            }
            glUseProgram(post_);
            glUniform1i(glGetUniformLocation(post_, "uSrc"), 0);
            glUniform1i(glGetUniformLocation(post_, "uBloom"), 1);
            postTexel_ = glGetUniformLocation(post_, "uTexel");
            postMode_ = glGetUniformLocation(post_, "uMode");
            postThreshold_ = glGetUniformLocation(post_, "uThreshold");
            postIntensity_ = glGetUniformLocation(post_, "uIntensity");
            glGenVertexArrays(1, &postVao_);
        }
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &vbo_);
        glGenBuffers(1, &ibo_);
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
        glGenTextures(1, &white_);
        glBindTexture(GL_TEXTURE_2D, white_);
        const uint8_t px[4] = {255, 255, 255, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);  // sprites show from both sides
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        return true;
    }

    BackendKind kind() const override { return kind_; }
    bool hasPixels() const override { return true; }

    void beginFrame(int w, int h) override {
        w = std::max(w, 1);
        h = std::max(h, 1);
        if (!ensureTarget(screen_, w, h, false, false, 0)) return;
        glBindFramebuffer(GL_FRAMEBUFFER, screen_.fbo);
        glViewport(0, 0, w, h);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilMask(0xFF);
        glClearColor(0, 0, 0, 1);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }

    void beginPass(const PassSetup& pass) override {
        Target* t = targetFor(pass.target);
        if (!t) return;
        passTarget_ = t;
        viewport_ = pass.viewport;
        bloom_ = pass.bloom ? std::optional<BloomSettings>(pass.bloomSettings) : std::nullopt;
        if (bloom_) {
            // The camera draws into a scene buffer of its viewport (half-float where possible).
            finalTarget_ = t;
            finalViewport_ = viewport_;
            if (!ensureTarget(scene_, viewport_.width, viewport_.height, true, false, 0)) {
                bloom_.reset();
            } else {
                if (pass.clear != CameraClearFlags::SolidColor) {
                    glBindFramebuffer(GL_READ_FRAMEBUFFER, t->fbo);
                    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scene_.fbo);
                    glBlitFramebuffer(viewport_.x, viewport_.y, viewport_.x + viewport_.width,
                                      viewport_.y + viewport_.height, 0, 0, viewport_.width, viewport_.height,
                                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
                }
                passTarget_ = &scene_;
                viewport_ = {0, 0, viewport_.width, viewport_.height};
            }
        }
        glBindFramebuffer(GL_FRAMEBUFFER, passTarget_->fbo);
        glViewport(viewport_.x, viewport_.y, viewport_.width, viewport_.height);
        viewProjection_ = pass.viewProjection;
        // Clears are limited to the camera's viewport.
        glEnable(GL_SCISSOR_TEST);
        glScissor(viewport_.x, viewport_.y, viewport_.width, viewport_.height);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilMask(0xFF);
        glClearStencil(0);
        GLbitfield bits = GL_STENCIL_BUFFER_BIT;
        if (pass.clear == CameraClearFlags::SolidColor) {
            const Color& c = pass.clearColor;
            glClearColor(c.r, c.g, c.b, c.a);
            bits |= GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
        } else if (pass.clear == CameraClearFlags::Depth) {
            bits |= GL_DEPTH_BUFFER_BIT;
        }
        glClear(bits);
        glDisable(GL_SCISSOR_TEST);
    }

    void draw(const DrawList& list, std::span<const DrawCommand> commands) override {
        if (!passTarget_ || commands.empty()) return;
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices().size() * sizeof(Vertex)),
                     list.vertices().data(), GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(list.indices().size() * sizeof(uint32_t)), list.indices().data(),
                     GL_STREAM_DRAW);
        glEnable(GL_BLEND);
        for (const DrawCommand& cmd : commands) drawItem(*cmd.item, cmd.stencilBits);
        glDisable(GL_BLEND);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilMask(0xFF);
    }

    void endPass() override {
        if (bloom_ && passTarget_ == &scene_) applyBloom(*bloom_);
        bloom_.reset();
        passTarget_ = nullptr;
    }

    void postPass(GLuint src, int srcW, int srcH, const Target& dst, int mode) {
        glBindFramebuffer(GL_FRAMEBUFFER, dst.fbo);
        glViewport(0, 0, dst.width, dst.height);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, src);
        glUniform2f(postTexel_, 1.f / static_cast<float>(srcW), 1.f / static_cast<float>(srcH));
        glUniform1i(postMode_, mode);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }

    void applyBloom(const BloomSettings& b) {
        int levels = std::clamp(b.iterations, 1, 8);
        if (static_cast<int>(chain_.size()) < levels) chain_.resize(static_cast<size_t>(levels));
        int w = scene_.width, h = scene_.height;
        for (int i = 0; i < levels; ++i) {
            w = std::max(1, w / 2);
            h = std::max(1, h / 2);
            if (!ensureTarget(chain_[static_cast<size_t>(i)], w, h, true, false, 0)) return;
        }
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_BLEND);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glUseProgram(post_);
        glBindVertexArray(postVao_);
        glUniform1f(postThreshold_, scene_.floatColor ? b.threshold : b.thresholdLdr);
        glUniform1f(postIntensity_, b.intensity);
        postPass(scene_.color, scene_.width, scene_.height, chain_[0], 0);
        for (int i = 1; i < levels; ++i) {
            const Target& src = chain_[static_cast<size_t>(i - 1)];
            postPass(src.color, src.width, src.height, chain_[static_cast<size_t>(i)], 1);
        }
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        for (int i = levels - 1; i > 0; --i) {
            const Target& src = chain_[static_cast<size_t>(i)];
            postPass(src.color, src.width, src.height, chain_[static_cast<size_t>(i - 1)], 2);
        }
        glDisable(GL_BLEND);
        // Composite into the camera's real viewport.
        glBindFramebuffer(GL_FRAMEBUFFER, finalTarget_->fbo);
        glViewport(finalViewport_.x, finalViewport_.y, finalViewport_.width, finalViewport_.height);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, chain_[0].color);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, scene_.color);
        glUniform1i(postMode_, 3);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(vao_);
    }

    void present() override {
        const PresentTarget& p = presentTarget();
        if (kind_ != BackendKind::WindowGL || !p.swap || !screen_.fbo) return;
        Vec2i size = p.drawableSize ? p.drawableSize() : Vec2i{screen_.width, screen_.height};
        // Letterbox the logical screen into the drawable.
        float scale = std::min(static_cast<float>(size.x) / static_cast<float>(screen_.width),
                               static_cast<float>(size.y) / static_cast<float>(screen_.height));
        int w = static_cast<int>(std::lround(static_cast<float>(screen_.width) * scale));
        int h = static_cast<int>(std::lround(static_cast<float>(screen_.height) * scale));
        int x = (size.x - w) / 2, y = (size.y - h) / 2;
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glViewport(0, 0, size.x, size.y);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, screen_.fbo);
        glBlitFramebuffer(0, 0, screen_.width, screen_.height, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT,
                          (w == screen_.width && h == screen_.height) ? GL_NEAREST : GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        p.swap();
    }

    Capture read(RenderTexture* target, RectInt rect) override {
        Capture cap;
        Target* t = target ? targetFor(target) : &screen_;
        if (!t || !t->fbo) {
            if (!target) log::error("Screen read-back before any frame was rendered");
            return cap;
        }
        if (rect.empty()) rect = {0, 0, t->width, t->height};
        RectInt clipped = intersect(rect, {0, 0, t->width, t->height});
        cap.picture = Picture(rect.width, rect.height, PixelFormat::RGBA8);
        cap.hasPixels = true;
        if (clipped.empty()) return cap;
        glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
        std::vector<uint8_t> buf(static_cast<size_t>(clipped.width) * static_cast<size_t>(clipped.height) *
                                 4);
        if (t->floatColor) {
            std::vector<float> f(buf.size());
            glReadPixels(clipped.x, clipped.y, clipped.width, clipped.height, GL_RGBA, GL_FLOAT, f.data());
            for (size_t i = 0; i < f.size(); ++i)
                buf[i] = static_cast<uint8_t>(std::nearbyint(std::fmin(std::fmax(f[i], 0.f), 1.f) * 255.f));
        } else {
            glReadPixels(clipped.x, clipped.y, clipped.width, clipped.height, GL_RGBA, GL_UNSIGNED_BYTE,
                         buf.data());
        }
        // GL rows come bottom-up, as pictures store them.
        for (int y = 0; y < clipped.height; ++y)
            std::memcpy(cap.picture.row(clipped.y - rect.y + y) + static_cast<size_t>(clipped.x - rect.x) * 4,
                        buf.data() + static_cast<size_t>(y) * static_cast<size_t>(clipped.width) * 4,
                        static_cast<size_t>(clipped.width) * 4);
        if (passTarget_) glBindFramebuffer(GL_FRAMEBUFFER, passTarget_->fbo);
        return cap;
    }

    void releaseTexture(Texture& t) override {
        if (!t.backendId) return;
        GLuint id = t.backendId;
        glDeleteTextures(1, &id);
        std::erase(textures_, id);
        t.backendId = 0;
    }

    void releaseTarget(RenderTexture& rt) override {
        auto it = targets_.find(rt.backendId);
        if (it != targets_.end()) {
            destroyTarget(it->second);
            targets_.erase(it);
        }
        rt.backendId = 0;
    }

  private:
    void destroyTarget(Target& t) {
        if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
        if (t.color) glDeleteTextures(1, &t.color);
        if (t.depthStencil) glDeleteRenderbuffers(1, &t.depthStencil);
        t = Target{};
    }

    bool ensureTarget(Target& t, int w, int h, bool wantFloat, bool single, uint32_t revision) {
        if (t.fbo && t.width == w && t.height == h && t.revision == revision) return true;
        destroyTarget(t);
        t.width = w;
        t.height = h;
        t.revision = revision;
        t.floatColor = wantFloat && floatTargets_;
        t.singleChannel = single;
        glGenTextures(1, &t.color);
        glBindTexture(GL_TEXTURE_2D, t.color);
        if (t.floatColor)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, w, h, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
        else if (single)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenRenderbuffers(1, &t.depthStencil);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depthStencil);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glGenFramebuffers(1, &t.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  t.depthStencil);
        GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            log::error(format("GL render target {0}x{1} incomplete (0x{2})", w, h, status));
            destroyTarget(t);
            return false;
        }
        // A new target starts transparent, whatever masks and clips the current item left set.
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilMask(0xFF);
        glClearColor(0, 0, 0, 0);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        return true;
    }

    Target* targetFor(RenderTexture* rt) {
        if (!rt) return screen_.fbo ? &screen_ : nullptr;
        if (!rt->backendId) rt->backendId = ++nextTargetId_;
        Target& t = targets_[rt->backendId];
        if (!ensureTarget(t, rt->width(), rt->height(), rt->format() == RenderTextureFormat::RGBAHalf,
                          rt->format() == RenderTextureFormat::R8, rt->revision)) {
            targets_.erase(rt->backendId);
            rt->backendId = 0;
            return nullptr;
        }
        return &t;
    }

    GLuint textureId(Texture* tex) {
        if (!tex || tex->released() || tex->picture().empty()) return white_;
        Texture::Pending& p = tex->pending();
        const Picture& pic = tex->picture();
        GLenum fmt = pic.format() == PixelFormat::R8 ? GL_RED : GL_RGBA;
        if (!tex->backendId) {
            GLuint id = 0;
            glGenTextures(1, &id);
            tex->backendId = id;
            textures_.push_back(id);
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
            glPixelStorei(GL_UNPACK_ROW_LENGTH, pic.width());
            for (const RectInt& r : p.rects) {
                glPixelStorei(GL_UNPACK_SKIP_PIXELS, r.x);
                glPixelStorei(GL_UNPACK_SKIP_ROWS, r.y);
                glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.width, r.height, fmt, GL_UNSIGNED_BYTE,
                                pic.data());
            }
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
            glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
            if (tex->mipmaps()) glGenerateMipmap(GL_TEXTURE_2D);
        }
        if (p.samplerChanged || p.whole) {
            bool point = tex->filterMode() == FilterMode::Point;
            GLint mag = point ? GL_NEAREST : GL_LINEAR;
            GLint min = tex->mipmaps() ? (point ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR) : mag;
            GLint wrap = tex->wrapMode() == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        }
        tex->clearPending();
        return tex->backendId;
    }

    static const PropertySet::Property* prop(const DrawItem& item, const Material& m, int id) {
        if (item.properties)
            if (const auto* p = item.properties->find(id)) return p;
        return m.find(id);
    }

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

    void drawItem(const DrawItem& item, uint8_t stencilBits) {
        if (item.indexCount == 0) return;
        const Material& m = item.material ? *item.material : defaultMaterial_;
        const Shader* shader = m.shader() ? m.shader() : Shader::defaultSprite();
        ShaderProgram kind = item.isMask ? ShaderProgram::Sprite : shader->program();
        const Program& prog = programs_[static_cast<int>(kind)];
        glUseProgram(prog.id);

        static const int kMain = PropertySet::propertyToId("_MainTex");
        static const int kColor = PropertySet::propertyToId("_Color");
        static const int kMask = PropertySet::propertyToId("_MaskTex");
        static const int kOverlay = PropertySet::propertyToId("_OverlayTex");
        static const int kOpacity = PropertySet::propertyToId("_OverlayOpacity");
        static const int kEdge = PropertySet::propertyToId("_EdgePosition");
        static const int kRadius = PropertySet::propertyToId("_Radius");
        static const int kFilling = PropertySet::propertyToId("_FillingValue");
        static const int kTiling = PropertySet::propertyToId("_Tiling");
        static const int kOutline = PropertySet::propertyToId("_OutlineColor");
        static const int kJellyMask = PropertySet::propertyToId("_JellyMask");
        static const int kWaveSpeed = PropertySet::propertyToId("_WaveMoveSpeed");
        static const int kMaskScale = PropertySet::propertyToId("_MaskScale");
        static const int kHide = PropertySet::propertyToId("_HideBase");
        static const int kGradient = PropertySet::propertyToId("_Gradient_Texture");

        Texture* main = nullptr;
        const PropertySet::Property* mainProp = prop(item, m, kMain);
        if (item.properties)
            if (const auto* bp = item.properties->find(kMain); bp && bp->texture) main = bp->texture.get();
        if (!main) main = item.mainTexture;
        if (!main && mainProp && mainProp->texture) main = mainProp->texture.get();
        Vec4 st = mainProp ? mainProp->scaleOffset : Vec4{1, 1, 0, 0};

        Texture* aux = nullptr;
        int auxId = kind == ShaderProgram::Overlay     ? kOverlay
                    : kind == ShaderProgram::Gradient  ? kGradient
                    : kind == ShaderProgram::JellyLine ? kJellyMask
                                                       : kMask;
        if (kind != ShaderProgram::Sprite)
            if (const auto* ap = prop(item, m, auxId); ap && ap->texture) aux = ap->texture.get();

        GLuint mainId = textureId(main);
        if (item.renderTexture && item.renderTexture->handleAlive()) {
            // Creating the target here would switch framebuffers mid-pass; rebind ours afterwards.
            if (Target* t = targetFor(item.renderTexture)) mainId = t->color;
            glBindFramebuffer(GL_FRAMEBUFFER, passTarget_->fbo);
        }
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
        glUniform1f(prog.cutoff, item.isMask ? item.maskAlphaCutoff : -1.f);
        if (kind == ShaderProgram::Overlay) {
            const auto* op = prop(item, m, kOpacity);
            const auto* hp = prop(item, m, kHide);
            glUniform1f(prog.opacity, op ? op->value.x : 1.f);
            glUniform1f(prog.hideBase, hp ? hp->value.x : 0.f);
        }
        if (kind == ShaderProgram::PeelX || kind == ShaderProgram::PeelY) {
            const auto* ep = prop(item, m, kEdge);
            const auto* rp = prop(item, m, kRadius);
            glUniform4f(prog.params, ep ? ep->value.x : 1.f, rp ? rp->value.x : 0.1f, 0, 0);
        } else if (kind == ShaderProgram::LineFill) {
            const auto* fp = prop(item, m, kFilling);
            const auto* tp = prop(item, m, kTiling);
            Vec2 tiling = tp ? Vec2(tp->value.x, tp->value.y == 0 ? 1.f : tp->value.y) : Vec2(1, 1);
            glUniform4f(prog.params, fp ? fp->value.x : 1.f, tiling.x, tiling.y, 0);
        } else if (kind == ShaderProgram::GlowTrail) {
            const auto* op = prop(item, m, kOutline);
            Vec4 o = op ? op->value : Vec4(c.r, c.g, c.b, c.a);
            glUniform4f(prog.auxColor, o.x, o.y, o.z, o.w);
        } else if (kind == ShaderProgram::JellyLine) {
            const auto* sp = prop(item, m, kWaveSpeed);
            const auto* mp = prop(item, m, kMaskScale);
            glUniform4f(prog.params, sp ? sp->value.x : 1.f, mp ? mp->value.x : 1.f, 0, 0);
            glUniform1f(prog.time, static_cast<float>(Time::timeAsDouble()));
        } else if (kind == ShaderProgram::Shine || kind == ShaderProgram::Blur) {
            static const int kShine = PropertySet::propertyToId("_ShineLocation");
            static const int kBlur = PropertySet::propertyToId("_BlurIntensity");
            const auto* vp = prop(item, m, kind == ShaderProgram::Shine ? kShine : kBlur);
            glUniform4f(prog.params, vp ? vp->value.x : (kind == ShaderProgram::Shine ? -1.f : 0.f), 0, 0, 0);
        }

        if (item.isMask) {
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            glEnable(GL_STENCIL_TEST);
            glStencilMask(stencilBits);
            glStencilFunc(GL_ALWAYS, 0xFF, stencilBits);
            glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        } else {
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            setBlend(shader->blend());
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
            glScissor(item.scissor.x, item.scissor.y, std::max(0, item.scissor.width),
                      std::max(0, item.scissor.height));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(item.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(item.firstIndex) * sizeof(uint32_t)));
    }

    BackendKind kind_;
    bool floatTargets_ = false;
    GLuint post_ = 0, postVao_ = 0;
    GLint postTexel_ = -1, postMode_ = -1, postThreshold_ = -1, postIntensity_ = -1;
    Target scene_;
    std::vector<Target> chain_;
    std::optional<BloomSettings> bloom_;
    Target* finalTarget_ = nullptr;
    RectInt finalViewport_{};
    Program programs_[kProgramCount];
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0, white_ = 0;
    std::vector<GLuint> textures_;
    Target screen_;
    std::unordered_map<uint32_t, Target> targets_;
    uint32_t nextTargetId_ = 0;
    Target* passTarget_ = nullptr;
    RectInt viewport_{};
    Mat4 viewProjection_{1.f};
    Material defaultMaterial_;
};

}  // namespace

std::unique_ptr<RenderBackend> makeGlBackend(BackendKind kind) {
    auto b = std::make_unique<GlBackend>(kind);
    if (!b->init()) return nullptr;
    return b;
}

}  // namespace engine::render

#else

namespace engine::render {
std::unique_ptr<RenderBackend> makeGlBackend(BackendKind) { return nullptr; }
}  // namespace engine::render

#endif
