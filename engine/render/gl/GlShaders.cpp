/*
 * Holds the GLSL sources and builds the GL programs from them. init() joins a shared vertex shader
 * and fragment header with each table row's fragment body, links the result and records its
 * uniform locations, then does the same for the bloom program. Drawing code later reads the ids
 * and locations without asking GL again. init() needs a current GL context and changes the current
 * program.
 */
#if ENGINE_RENDER_GL
#include "engine/render/gl/GlShaders.hpp"

#include "engine/core/Log.hpp"

namespace engine::render::gl {

namespace {

// uMainST holds the scale in xy and the offset in zw: UV (0.5, 0.5) with (2, 2, 0.25, 0) becomes
// (1.25, 1). vRawUV keeps the UV as stored in the mesh.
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

// Lit programs: the mesh buffers' normal at location 3, turned by the inverse transpose.
const char* kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec3 aNormal;
uniform mat4 uMVP;
uniform mat3 uNormalMatrix;
uniform vec4 uMainST;
out vec2 vUV;
out vec2 vRawUV;
out vec4 vColor;
out vec3 vNormal;
void main() {
    vRawUV = aUV;
    vUV = aUV * uMainST.xy + uMainST.zw;
    vColor = aColor;
    vNormal = uNormalMatrix * aNormal;
    gl_Position = uMVP * vec4(aPos, 1.0);
}
)";

// Placed in front of each row's fragment body. GLSL ES wants the version directive on the first
// line, so a body must not carry its own. vNormal and the light uniforms are not declared here, so
// a body that reads them has to declare them.
const char* kFragmentHead = R"(#version 300 es
precision highp float;
in vec2 vUV;
in vec2 vRawUV;
in vec4 vColor;
uniform sampler2D uMain;
uniform sampler2D uAux;
uniform vec4 uColor;
uniform float uCutoff;
uniform vec4 uParams;  // per-program values (see the program table)
uniform vec4 uAuxColor;
uniform float uTime;
out vec4 oColor;
)";

// Builds one triangle from gl_VertexID, with no vertex buffer. Ids 0, 1 and 2 give p = (0, 0), (2,
// 0) and (0, 2), so the corners lie at (-1, -1), (3, -1) and (-1, 3) and cover the screen with vUV
// from 0 to 1.
const char* kPostVertex = R"(#version 300 es
out vec2 vUV;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUV = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// box() averages four samples half a source texel from the centre. When halving an even size,
// these fall on the centres of the four source texels under the output pixel. The threshold is
// subtracted after averaging, so 1.5 against a threshold of 1 leaves 0.5 and darker values become
// 0. The composite keeps the scene's alpha.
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

// A failed compile is logged, but the shader is still returned; linkProgram() then fails at the
// link step and reports it there.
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

}  // namespace

GLuint linkProgram(const std::string& vertex, const std::string& fragment, const char* what) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertex);
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment);
    GLuint id = glCreateProgram();
    glAttachShader(id, vs);
    glAttachShader(id, fs);
    glLinkProgram(id);
    // Attached shaders are only marked for deletion here and go away together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        glGetProgramInfoLog(id, sizeof buf, nullptr, buf);
        log::error(format("GL program {0} link failed: {1}", what, buf));
        glDeleteProgram(id);
        return 0;
    }
    return id;
}

GlShaders::~GlShaders() {
    // GL ignores program 0, so this also works after init() stopped part way.
    for (GlProgram& p : programs_) glDeleteProgram(p.id);
    glDeleteProgram(post_.id);
    glDeleteVertexArrays(1, &post_.vao);
}

bool GlShaders::init() {
    for (const ProgramDesc& desc : programDescs()) {
        // Stored by program value, which is how program() looks it up.
        GlProgram& p = programs_[static_cast<size_t>(desc.program)];
        p.id = linkProgram(desc.lit ? kLitVertex : kVertex, std::string(kFragmentHead) + desc.fragmentBody,
                           desc.name);
        if (!p.id) return false;
        // A uniform that the linked program does not use gets location -1, and GL ignores writes
        // to it. That lets the draw code set uniforms such as uCutoff without checking each
        // program.
        p.mvp = glGetUniformLocation(p.id, "uMVP");
        p.mainST = glGetUniformLocation(p.id, "uMainST");
        p.color = glGetUniformLocation(p.id, "uColor");
        p.cutoff = glGetUniformLocation(p.id, "uCutoff");
        p.params = glGetUniformLocation(p.id, "uParams");
        p.auxColor = glGetUniformLocation(p.id, "uAuxColor");
        p.time = glGetUniformLocation(p.id, "uTime");
        p.normalMatrix = glGetUniformLocation(p.id, "uNormalMatrix");
        p.lightDir = glGetUniformLocation(p.id, "uLightDir");
        p.lightColor = glGetUniformLocation(p.id, "uLightColor");
        p.ambient = glGetUniformLocation(p.id, "uAmbient");
        // glUniform1i acts on the current program, so this has to come first. The sampler units
        // are set once and must match the units drawItem() binds: 0 for main, 1 for aux.
        glUseProgram(p.id);
        glUniform1i(glGetUniformLocation(p.id, "uMain"), 0);
        glUniform1i(glGetUniformLocation(p.id, "uAux"), 1);
    }
    post_.id = linkProgram(kPostVertex, kPostFragment, "bloom");
    if (!post_.id) return false;
    glUseProgram(post_.id);
    glUniform1i(glGetUniformLocation(post_.id, "uSrc"), 0);
    glUniform1i(glGetUniformLocation(post_.id, "uBloom"), 1);
    post_.texel = glGetUniformLocation(post_.id, "uTexel");
    post_.mode = glGetUniformLocation(post_.id, "uMode");
    post_.threshold = glGetUniformLocation(post_.id, "uThreshold");
    post_.intensity = glGetUniformLocation(post_.id, "uIntensity");
    // Has no attributes, as the triangle comes from gl_VertexID. It keeps the bloom draws apart
    // from the vertex arrays used for items.
    glGenVertexArrays(1, &post_.vao);
    return true;
}

}  // namespace engine::render::gl

#endif
