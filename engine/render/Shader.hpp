#pragma once
// Shaders are built in and found by name; each has a blend mode and a program the backend knows.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class BlendMode { Alpha, Additive, Multiply, Opaque };

// Which program draws a shader's items. Shaders whose look is not special draw with Sprite. Each
// program is one row of the table in ShaderPrograms.cpp, in this order.
// AlphaMask: the main texture's alpha times _MaskTex's (R8 masks read as coverage).
// PeelX and PeelY: the texture is lifted off beyond _EdgePosition (0..1 along the axis; 1 shows it
// whole) and the lifted part lies folded back, white side up, over the last _Radius of what remains.
// LineFill: shows the line up to _FillingValue (0..1 along it), the texture tiled by _Tiling.
// GlowTrail: the main colour fading into the HDR _OutlineColor towards the strip's edges.
// JellyLine: alpha from _JellyMask scrolled along the line at _WaveMoveSpeed (scaled by _MaskScale).
// Shine: a bright diagonal band at _ShineLocation (0..1 across the picture) over opaque texels.
// Blur: a 9-tap blur whose reach is _BlurIntensity texels.
enum class ShaderProgram {
    Sprite,
    AlphaMask,
    Overlay,
    Gradient,
    PeelX,
    PeelY,
    LineFill,
    GlowTrail,
    JellyLine,
    Shine,
    Blur,
    MeshLit,  // albedo x (ambient + light x max(0, n . -l)); needs normals, else drawn as Sprite
    Count     // not a program: the number of rows
};

class Shader {
  public:
    // A built-in shader by exact name; null (with a log line) for an unknown name.
    static const Shader* find(std::string_view name);
    // "Sprites/Default": _MainTex × _Color × vertex colour, alpha blended.
    static const Shader* defaultSprite();
    static const std::vector<const Shader*>& all();

    const std::string& name() const { return name_; }
    BlendMode blend() const { return blend_; }
    ShaderProgram program() const { return program_; }
    // Property names the shader reads (documentation for content authors and checks).
    const std::vector<std::string>& properties() const { return properties_; }

    Shader(std::string name, BlendMode blend, ShaderProgram program, std::vector<std::string> properties)
        : name_(std::move(name)), blend_(blend), program_(program), properties_(std::move(properties)) {}

  private:
    std::string name_;
    BlendMode blend_;
    ShaderProgram program_;
    std::vector<std::string> properties_;
};

}  // namespace engine
