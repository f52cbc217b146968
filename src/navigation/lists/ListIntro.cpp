#include "navigation/lists/ListIntro.hpp"

#include "engine/anim/Tweens.hpp"
#include "engine/core/Object.hpp"
#include "engine/ui/Button.hpp"

using namespace engine;

namespace {
ListIntro::Player& player() {
    static ListIntro::Player p;
    return p;
}
}  // namespace

namespace ListIntro {

void setPlayer(Player p) { player() = std::move(p); }

void play(ScrollRect* row, const std::vector<Ref<Button>>& buttons, float delay) {
    if (player()) {
        player()(row, buttons, delay);
        return;
    }
    float at = delay;
    for (const Ref<Button>& b : buttons) {
        if (!b) continue;
        Transform& t = b->object().transform();
        tween::kill(AnyRef(&b->object()), true);
        tween::punchScale(t, {0.15f, 0.15f, 0.f}, 0.3f, 1, 1).setDelay(at);
        at += 0.1f;
    }
}

void punchScale(Object* target) {
    if (!target) return;
    tween::punchScale(target->transform(), {-0.2f, -0.2f, -0.2f}, 0.2f, 1, 1);
}

}  // namespace ListIntro
