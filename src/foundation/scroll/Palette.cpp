/*
 * Turns swatches into colours and finds the plates under a moving object. The colour list is
 * rebuilt on request by sampling one pixel per atlas sprite. The caster projects its own position
 * to the screen on a timer, raycasts the UI there and raises a static delegate for the plates it
 * hits.
 */
#include "foundation/scroll/Palette.hpp"

#include <algorithm>
#include <string>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/input/EventSystem.hpp"
#include "engine/input/PointerEventData.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Texture.hpp"
#include "engine/ui/GraphicRaycaster.hpp"

// Leaves IsGradient and GradientType untouched, so a plate set up again through this overload
// keeps its earlier gradient settings.
void ColorPlateScript::Init(engine::Color color, std::shared_ptr<engine::Sprite> sprite) {
    myColor = color;
    mySprite = engine::AssetRef<engine::Sprite>(std::move(sprite));
}

void ColorPlateScript::Init(engine::Color color, std::shared_ptr<engine::Sprite> sprite, bool isGradirent,
                            ::GradientType gradientType) {
    Init(color, std::move(sprite));
    IsGradient = isGradirent;
    GradientType = gradientType;
}

void ColorPaletteListSO::LoadTheColorsFromAtlas() {
    colorPaletteList.clear();
    engine::SpriteAtlas* atlas = spriteAtlas.get();
    if (!atlas) return;
    // Swatches are looked up by number as text, not by their order in the atlas. A skipped swatch
    // leaves no gap, so with "1" missing the colour of "2" ends up at index 1 of the list.
    for (int i = 0; i < atlas->spriteCount(); ++i) {
        std::shared_ptr<engine::Sprite> s = atlas->getSprite(std::to_string(i));
        if (!s || !s->texture()) {
            engine::log::warning("ColorPaletteListSO: atlas " + atlas->name() + " has no swatch \"" +
                                 std::to_string(i) + "\"");
            continue;
        }
        engine::Rect r = s->textureRect();
        engine::Texture& tex = *s->texture();
        // Atlas sprites are untrimmed, so the trim offset is zero; a small swatch reads its centre.
        float x = r.width >= 51 ? r.x + 50 : r.x + r.width / 2;
        // From size 51 up, offset 50 still falls inside the swatch. One starting at 200 and 120
        // high is read at 250; one 20 high is read at 210.
        float y = r.height >= 51 ? r.y + 50 : r.y + r.height / 2;
        // The inner max keeps the upper bound from dropping to -1 for a texture without width,
        // since std::clamp needs its low bound not above its high one.
        int px = std::clamp(static_cast<int>(x), 0, std::max(0, tex.width() - 1));
        int py = std::clamp(static_cast<int>(y), 0, std::max(0, tex.height() - 1));
        colorPaletteList.push_back(tex.getPixelColor(px, py));
    }
}

void MagniFierCaster::start() {
    // A camera set in scene data wins; the main camera is the fallback.
    if (!cam) cam = engine::Camera::main();
    invokeRepeating([this] { Cast(); }, 0.1f, 0.1f);
}

void MagniFierCaster::Cast() {
    engine::Camera* c = cam.get();
    if (!c) return;
    // Viewport coordinates are fractions of the screen, so they are scaled to pixels for the
    // raycast: 0.5 on a 1920 wide screen becomes 960.
    engine::Vec3 vp = c->worldToViewportPoint(transform().position());
    engine::PointerEventData data;
    data.position = {vp.x * static_cast<float>(engine::Screen::width()),
                     vp.y * static_cast<float>(engine::Screen::height())};
    std::vector<engine::RaycastResult> hits;
    // An assigned raycaster limits the search to its own hits; without one the event system is
    // asked for all of them.
    if (engine::GraphicRaycaster* r = m_Raycaster.get())
        r->raycast(data, hits);
    else
        hits = engine::EventSystem::get().raycastAll(data.position);
    engine::log::info("MagniFierCaster hits: " + std::to_string(hits.size()) +
                      (hits.empty() || !hits[0].object ? "" : " first: " + hits[0].object->name()));
    // The plate type is found by its registered name, which avoids including its header but means
    // the text must match the registration exactly. While no such type is registered, nothing is
    // reported.
    const engine::TypeInfo* plate = engine::TypeRegistry::get().find("ColorPlate");
    if (!plate) return;
    for (auto& h : hits) {
        engine::Object* o = h.object.get();
        if (!o) continue;
        // The delegate fires once per matching component, in hit order, so overlapping plates are
        // all reported in the same cast.
        for (engine::Component* comp : o->components())
            if (comp->typeInfo() == plate) OnColorPlateSelected(comp);
    }
}

// The constant exists only so that the registration runs during static initialisation. The strings
// are the names registered for the values, so their spelling has to stay in step with data that
// uses them.
[[maybe_unused]] static const bool kPallateEnum =
    engine::registerEnum<ColorPlateScript::MyPallateType>({{"Color", 0}, {"Glitter", 1}, {"Pallete", 2}});
[[maybe_unused]] static const bool kGradientEnum =
    engine::registerEnum<GradientType>({{"Rainbow", 0}, {"Blue", 1}, {"Red", 2}, {"Green", 3}});

ENGINE_COMPONENT(ColorPlateScript, "ColorPlateScript") {
    t.field("myPallateType", &ColorPlateScript::myPallateType);
    t.field("myColor", &ColorPlateScript::myColor);
    t.field("mySprite", &ColorPlateScript::mySprite);
    t.field("IsGradient", &ColorPlateScript::IsGradient);
    t.field("GradientType", &ColorPlateScript::GradientType);
}
ENGINE_RECORD(ColorPaletteListSO, "ColorPaletteListSO") {
    t.field("spriteAtlas", &ColorPaletteListSO::spriteAtlas);
    t.field("colorPaletteList", &ColorPaletteListSO::colorPaletteList);
}
ENGINE_COMPONENT(MagniFierCaster, "MagniFierCaster") {
    t.field("m_Raycaster", &MagniFierCaster::m_Raycaster);
    t.field("cam", &MagniFierCaster::cam);
}
