/*
 * Holds the table that gives each shader program its fragment code, its second texture and the
 * material properties that feed its uniforms. Lookups index the table directly by enum value, and
 * a compile-time check keeps rows and enum in step. A row's slot numbers and its GLSL must change
 * together: LineFill reads the fill from uParams.x and the tiling from uParams.yz, so
 * _FillingValue has slot 0 and _Tiling, which takes two slots, starts at 1. Fallbacks apply when a
 * material lacks the property.
 */
#include "engine/render/ShaderPrograms.hpp"

namespace engine::render {

namespace {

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

using P = ShaderProgram;
using K = ParamKind;

constexpr ProgramDesc kPrograms[] = {
    {P::Sprite,
     "Sprite",
     R"(void main() {
    vec4 c = texture(uMain, vUV) * vColor * uColor;
    if (c.a <= uCutoff) discard;
    oColor = c;
})",
     nullptr,
     {}},
    {P::AlphaMask,
     "AlphaMask",
     R"(void main() {
    vec4 c = texture(uMain, vUV) * vColor * uColor;
    c.a *= texture(uAux, vRawUV).a;
    if (c.a <= uCutoff) discard;
    oColor = c;
})",
     "_MaskTex",
     {}},
    // The aux texture over the main one at an opacity, optionally hiding the base.
    {P::Overlay,
     "Overlay",
     R"(void main() {
    vec4 base = texture(uMain, vUV);
    vec4 ov = texture(uAux, vRawUV);
    float k = ov.a * uParams.x;
    vec4 c = uParams.y > 0.5 ? vec4(ov.rgb, k) : vec4(mix(base.rgb, ov.rgb, k), max(base.a, k));
    c *= vColor * uColor;
    if (c.a <= uCutoff) discard;
    oColor = c;
})",
     "_OverlayTex",
     {{{"_OverlayOpacity", K::Float, 0, 1.f}, {"_HideBase", K::Float, 1, 0.f}}}},
    // Colour looked up by height from the aux texture.
    {P::Gradient,
     "Gradient",
     R"(void main() {
    vec4 c = texture(uMain, vUV) * texture(uAux, vec2(vRawUV.y, 0.5)) * vColor * uColor;
    if (c.a <= uCutoff) discard;
    oColor = c;
})",
     "_Gradient_Texture",
     {}},
    {P::PeelX,
     "PeelX",
     "#define AXIS x\n" kPeelBody,
     nullptr,
     {{{"_EdgePosition", K::Float, 0, 1.f}, {"_Radius", K::Float, 1, 0.1f}}}},
    {P::PeelY,
     "PeelY",
     "#define AXIS y\n" kPeelBody,
     nullptr,
     {{{"_EdgePosition", K::Float, 0, 1.f}, {"_Radius", K::Float, 1, 0.1f}}}},
    {P::LineFill,
     "LineFill",
     R"(void main() {
    if (vRawUV.x > uParams.x) discard;
    vec4 c = texture(uMain, vUV * uParams.yz) * vColor * uColor;
    if (c.a <= uCutoff) discard;
    oColor = c;
})",
     nullptr,
     {{{"_FillingValue", K::Float, 0, 1.f}, {"_Tiling", K::Tiling, 1, 1.f}}}},
    {P::GlowTrail,
     "GlowTrail",
     R"(void main() {
    vec4 c = texture(uMain, vUV) * vColor * uColor;
    float centre = 1.0 - abs(vRawUV.y * 2.0 - 1.0);
    c.rgb = mix(uAuxColor.rgb, c.rgb, smoothstep(0.0, 0.7, centre));
    if (c.a <= uCutoff) discard;
    oColor = c;
})",
     nullptr,
     {{{"_OutlineColor", K::TintColor, 0, 0.f}}}},
    {P::JellyLine,
     "JellyLine",
     R"(void main() {
    vec4 c = texture(uMain, vUV) * vColor * uColor;
    vec2 m = vec2(vRawUV.x * uParams.y - uTime * uParams.x, vRawUV.y);
    c.a *= texture(uAux, m).a;
    if (c.a <= uCutoff) discard;
    oColor = c;
})",
     "_JellyMask",
     {{{"_WaveMoveSpeed", K::Float, 0, 1.f}, {"_MaskScale", K::Float, 1, 1.f}}},
     true},
    {P::Shine,
     "Shine",
     R"(void main() {
    vec4 c = texture(uMain, vUV) * vColor * uColor;
    float d = abs((vRawUV.x + vRawUV.y) * 0.5 - uParams.x);
    c.rgb += vec3(0.6 * (1.0 - smoothstep(0.0, 0.08, d))) * c.a;
    if (c.a <= uCutoff) discard;
    oColor = c;
})",
     nullptr,
     {{{"_ShineLocation", K::Float, 0, -1.f}}}},
    {P::Blur,
     "Blur",
     R"(void main() {
    vec2 step = uParams.x / vec2(textureSize(uMain, 0));
    vec4 c = vec4(0.0);
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) c += texture(uMain, vUV + vec2(float(x), float(y)) * step);
    c = c / 9.0 * vColor * uColor;
    if (c.a <= uCutoff) discard;
    oColor = c;
})",
     nullptr,
     {{{"_BlurIntensity", K::Float, 0, 0.f}}}},
    // Per fragment in gamma space; double-sided faces seen from behind light by their back normal.
    {P::MeshLit,
     "MeshLit",
     R"(in vec3 vNormal;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
void main() {
    vec4 c = texture(uMain, vUV) * vColor * uColor;
    if (c.a <= uCutoff) discard;
    vec3 n = normalize(gl_FrontFacing ? vNormal : -vNormal);
    float d = max(0.0, dot(n, -uLightDir));
    oColor = vec4(c.rgb * (uAmbient + uLightColor * d), c.a);
})",
     nullptr,
     {},
     false,
     true},
};

#undef kPeelBody

// Runs only in the compiler. A swapped row would make programDesc return another program's code
// and bindings, so it has to stop the build instead.
consteval bool rowsFollowTheEnum() {
    // Checked first because the loop visits only rows that exist: a missing last row would
    // otherwise pass unnoticed.
    if (std::size(kPrograms) != static_cast<size_t>(kProgramCount)) return false;
    for (size_t i = 0; i < std::size(kPrograms); ++i)
        if (static_cast<size_t>(kPrograms[i].program) != i) return false;
    return true;
}
static_assert(rowsFollowTheEnum(), "one program row per ShaderProgram, in enum order");

}  // namespace

// The value is used as an index without a range check, so ShaderProgram::Count, one past the last
// row, must not be passed. The reference points into the static table and can be kept.
const ProgramDesc& programDesc(ShaderProgram program) { return kPrograms[static_cast<int>(program)]; }

// The span views the same static table, in enum order, so a position in it equals the program's
// enum value.
std::span<const ProgramDesc> programDescs() { return kPrograms; }

}  // namespace engine::render
