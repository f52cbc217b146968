#pragma once
// Small scene builders shared by the render tests.
#include <string>

#include "engine/core/Object.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/SpriteRenderer.hpp"

namespace rendertest {

// A solid-colour sprite of w x h pixels at 1 pixel per unit, centred pivot.
inline std::shared_ptr<engine::Sprite> solidSprite(int w, int h, engine::Color32 c, float ppu = 1.f) {
    auto tex = engine::Texture::create(engine::Picture(w, h, engine::PixelFormat::RGBA8, c), "solid");
    tex->setFilterMode(engine::FilterMode::Point);
    return engine::Sprite::create(tex, {0, 0, static_cast<float>(w), static_cast<float>(h)}, {0.5f, 0.5f},
                                  ppu, "solid");
}

inline engine::SpriteRenderer* spriteAt(const std::string& name, engine::Vec3 pos,
                                        std::shared_ptr<engine::Sprite> s,
                                        const std::string& layer = "Default", int order = 0,
                                        engine::Transform* parent = nullptr) {
    engine::Object* o = parent ? engine::Object::create(name, parent) : engine::Object::create(name);
    o->transform().setPosition(pos);
    auto* r = o->addComponent<engine::SpriteRenderer>();
    r->sprite = std::move(s);
    r->sortingLayerName = layer;
    r->sortingOrder = order;
    return r;
}

// An orthographic camera at z = -10 looking along +z, showing orthoSize units above and below the centre.
inline engine::Camera* cameraAt(const std::string& name, engine::Vec2 centre, float orthoSize,
                                engine::Color clear = {0, 0, 0, 1}) {
    engine::Object* o = engine::Object::create(name);
    o->transform().setPosition({centre.x, centre.y, -10});
    auto* c = o->addComponent<engine::Camera>();
    c->orthographicSize = orthoSize;
    c->backgroundColor = clear;
    return c;
}

}  // namespace rendertest
