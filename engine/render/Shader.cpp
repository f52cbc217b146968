/*
 * Builds the fixed set of shaders once, on the first lookup, and hands out pointers to them that
 * stay valid until static destruction. Each entry pairs a name with a blend mode and a program, so
 * several names can share one program. The property lists are completed from the program table, so
 * they include what the program's row binds.
 */
#include "engine/render/Shader.hpp"

#include <algorithm>
#include <memory>

#include "engine/core/Log.hpp"
#include "engine/render/ShaderPrograms.hpp"

namespace engine {

namespace {
// The owned pointers keep each Shader at a fixed address while the vectors grow; list holds the
// same shaders in the same order for callers that only read.
struct Library {
    std::vector<std::unique_ptr<Shader>> owned;
    std::vector<const Shader*> list;
    void add(std::string name, BlendMode b, ShaderProgram p, std::vector<std::string> props) {
        // The program's own texture and parameters are read whatever the list says.
        const render::ProgramDesc& desc = render::programDesc(p);
        auto ensure = [&](const char* prop) {
            // A null name means the program has no auxiliary texture or leaves that parameter slot
            // unused. Names already listed are not repeated: "Sprites/Default" has neither kind of
            // binding, so its list stays at two names.
            if (prop && std::find(props.begin(), props.end(), prop) == props.end()) props.emplace_back(prop);
        };
        ensure(desc.auxTexture);
        for (const render::ParamBinding& binding : desc.params) ensure(binding.property);
        owned.push_back(std::make_unique<Shader>(std::move(name), b, p, std::move(props)));
        list.push_back(owned.back().get());
    }
    Library() {
        using B = BlendMode;
        using P = ShaderProgram;
        // Has to stay the first entry, because defaultSprite() returns the front of the list.
        add("Sprites/Default", B::Alpha, P::Sprite, {"_MainTex", "_Color"});
        // Differs from the default only in its blend mode; the program and properties are the
        // same.
        add("Sprites/Additive", B::Additive, P::Sprite, {"_MainTex", "_Color"});
        add("Sprites/Multiply", B::Multiply, P::Sprite, {"_MainTex", "_Color"});
        add("Double Sided Alpha Mask", B::Alpha, P::AlphaMask, {"_MainTex", "_MaskTex", "_Color"});
        add("Sprite", B::Alpha, P::Overlay,
            {"_MainTex", "_OverlayTex", "_OverlayOpacity", "_HideBase", "_Color"});
        add("UI/Shine", B::Alpha, P::Shine, {"_MainTex", "_Color", "_ShineLocation"});
        add("Blur", B::Alpha, P::Blur, {"_MainTex", "_Color", "_BlurIntensity"});
        add("Glow Trail", B::Additive, P::GlowTrail, {"_MainTex", "_Color", "_OutlineColor"});
        add("Jelly Line", B::Alpha, P::JellyLine,
            {"_MainTex", "_Color", "_JellyMask", "_WaveMoveSpeed", "_MaskScale", "width", "heigth"});
        add("Trace Mask", B::Alpha, P::AlphaMask, {"_MainTex", "_MaskTex", "_Color"});
        add("Line Fill", B::Alpha, P::LineFill, {"_MainTex", "_Color", "_Tiling", "_FillingValue"});
        add("Sticker Peel X", B::Alpha, P::PeelX,
            {"_MainTex", "_EdgePosition", "_Radius", "_MainTexResolution"});
        add("Sticker Peel Y", B::Alpha, P::PeelY,
            {"_MainTex", "_EdgePosition", "_Radius", "_MainTexResolution"});
        add("Void Gradient", B::Alpha, P::Gradient, {"_MainTex", "_Color", "_Gradient_Texture"});
        add("Mesh/Unlit", B::Alpha, P::Sprite,
            {"_MainTex", "_Color", "_Tiling", "_Transparent", "_DoubleSided", "_Cutoff"});
        add("Mesh/Lit", B::Alpha, P::MeshLit,
            {"_MainTex", "_Color", "_Tiling", "_Transparent", "_DoubleSided", "_Cutoff"});
        add("Particles/Alpha", B::Alpha, P::Sprite, {"_MainTex", "_Color"});
        add("Particles/Additive", B::Additive, P::Sprite, {"_MainTex", "_Color"});
    }
};
// Built on first use, so a lookup made during another file's static initialisation still finds a
// full library. The program table it reads is constexpr and needs no start-up of its own.
Library& library() {
    static Library l;
    return l;
}
}  // namespace

// A linear scan with an exact, case-sensitive match. An unknown name is logged on each call, and
// the caller has to handle the null.
const Shader* Shader::find(std::string_view name) {
    for (const Shader* s : library().list)
        if (s->name() == name) return s;
    log::error(format("Shader {0} not found", name));
    return nullptr;
}

const Shader* Shader::defaultSprite() { return library().list.front(); }

const std::vector<const Shader*>& Shader::all() { return library().list; }

}  // namespace engine
