/*
 * Runs one endless tween sequence per button, driving a shader value and a scale punch together.
 * The material is fetched in awake, before start calls Animate for the first time.
 */
#include "foundation/effects/UIButtonShineEffect.hpp"

#include "engine/anim/Tweens.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/render/Material.hpp"
#include "engine/ui/Image.hpp"

int UIButtonShineEffect::_shineLocation = engine::Material::propertyToId(UIButtonShineEffect::SHINE_PROPERTY);

void UIButtonShineEffect::awake() {
    // Without an Image the pointer stays null: the getter below returns 0, the setter does
    // nothing, and the scale punch still plays.
    if (engine::Image* img = object().getComponent<engine::Image>()) _newMaterial = img->material();
}

void UIButtonShineEffect::start() { Animate(); }

void UIButtonShineEffect::Animate() {
    if (_animSequence && _animSequence.isActive()) {
        _animSequence->restart();
        return;
    }
    engine::Ref<UIButtonShineEffect> self(this);
    auto getShine = [self]() -> float {
        return self && self->_newMaterial ? self->_newMaterial->getFloat(_shineLocation) : 0.f;
    };
    auto setShine = [self](const float& v) {
        if (self && self->_newMaterial) self->_newMaterial->setFloat(_shineLocation, v);
    };
    engine::Sequence& s = engine::tween::sequence();
    s.setTarget(engine::AnyRef(this));
    // The tween ends at 1, so each loop must first put the value back to 0.
    s.appendCallback([setShine] { setShine(0.f); });
    s.append(engine::tween::toFloat(getShine, setShine, 1.f, ANIM_DURATION));
    s.join(engine::tween::punchScale(transform(), {0.1f, 0.1f, 0.1f}, ANIM_DURATION, 2, 1.f));
    s.appendInterval(2.f);
    // One loop lasts 3 s: 1 s of shine and punch side by side, then the 2 s pause.
    s.setLoops(-1);
    _animSequence = s;
}

ENGINE_COMPONENT(UIButtonShineEffect, "UIButtonShineEffect") {
    t.op("Animate", &UIButtonShineEffect::Animate);
}
