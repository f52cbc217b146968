/*
 * Plays the lists' button animations, sending the intro to an installed player if there is one and
 * otherwise to the shared tween data.
 */
#include "navigation/lists/ListIntro.hpp"

#include "engine/anim/Tweens.hpp"
#include "engine/core/Object.hpp"
#include "engine/ui/Button.hpp"
#include "navigation/SelectionPageTweenData.hpp"

using namespace engine;

namespace {
// A function-local static is built on first use, so setPlayer works even when called during static
// initialization.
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
    // Without the shared asset the intro is silently skipped.
    if (auto data = SelectionPageTweenData::SharedDefault()) data->PlayButtonAnimation(row, buttons, delay);
}

void punchScale(Object* target) {
    if (!target) return;
    tween::punchScale(target->transform(), {-0.2f, -0.2f, -0.2f}, 0.2f, 1, 1);
}

}  // namespace ListIntro
