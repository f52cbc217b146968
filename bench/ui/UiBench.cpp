/*
 * Times two costs of the user interface: laying out a long scrolling list again, and shaping a
 * wrapped text in two scripts. The list is built from nested rectangles and laid out once before
 * the clock starts. The text is likewise laid out once beforehand, so both loops measure repeated
 * work.
 */
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Object.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/World.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Layout.hpp"
#include "engine/ui/LayoutGroup.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/TextLayout.hpp"

using namespace engine;

namespace {

// Swaps the object's transform for a RectTransform, which the object takes over. The returned
// pointer is the one to use from then on, and parents for further rectangles are passed as such
// pointers.
RectTransform* rect(const std::string& name, Transform* parent, Vec2 size) {
    Object* o = Object::create(name, parent);
    auto* r = static_cast<RectTransform*>(o->replaceTransform(std::make_unique<RectTransform>()));
    r->setSizeDelta(size);
    return r;
}

// A scroll view whose content holds 200 rows with labels in a vertical layout group and a size fitter;
// each iteration scrolls and lays the whole content out again.
void BM_LayoutScroll200(benchmark::State& state) {
    resetAll();
    Screen::setSize(800, 600);
    auto* canvas = Object::create("Canvas")->addComponent<Canvas>();
    auto* view = rect("Scroll", &canvas->transform(), {300, 500});
    auto* content = rect("Content", view, {0, 0});
    // Anchored along the view's top edge with the pivot at the top, so that the content grows
    // downwards as its height is fitted.
    content->setAnchorMin({0, 1});
    content->setAnchorMax({1, 1});
    content->setPivot({0.5f, 1});
    auto* group = content->object().addComponent<VerticalLayoutGroup>();
    group->spacing = 4;
    group->childForceExpandHeight = false;
    // Rows keep their own height of 40. With the spacing, 200 rows come to 200 * 40 + 199 * 4 =
    // 8,796, far more than the view's 500.
    group->childControlHeight = false;
    content->object().addComponent<ContentSizeFitter>()->verticalFit =
        ContentSizeFitter::FitMode::PreferredSize;
    for (int i = 0; i < 200; ++i) {
        auto* row = rect("Row", content, {0, 40});
        auto* label = rect("Label", row, {200, 30});
        label->object().addComponent<Text>()->setText("Item " + std::to_string(i));
    }
    auto* scroll = view->object().addComponent<ScrollRect>();
    scroll->content = content;
    scroll->horizontal = false;
    World::get().stepFrames(1);
    float t = 0;
    for (auto _ : state) {
        // Climbs in steps of 0.01 and starts again at 0 once it has passed 1, so the position
        // differs from one iteration to the next.
        t = t > 1 ? 0 : t + 0.01f;
        scroll->setVerticalNormalizedPosition(t);
        LayoutRebuilder::forceRebuildLayoutImmediate(*content);
        benchmark::DoNotOptimize(content->size());
    }
    resetAll();
}
BENCHMARK(BM_LayoutScroll200)->Unit(benchmark::kMicrosecond);

// Shaping and laying out a 200-character string (mixed Latin and Arabic) wrapped to a width.
void BM_TextShape(benchmark::State& state) {
    std::string s;
    // Counts code points, not bytes. The phrase has 32, so seven repeats give 224, which are then
    // cut to 200. Cutting the bytes instead could split an Arabic letter.
    while (decodeUtf8(s).size() < 200)
        s += "Colour the page \u0644\u0648\u0651\u0646 \u0627\u0644\u0635\u0648\u0631\u0629 123 ";
    std::u32string u = decodeUtf8(s);
    u.resize(200);
    std::string text;
    // Encodes the cut text as UTF-8 again. U+0644 takes the two-byte branch: 0xC0 | 0x19 = 0xD9,
    // then 0x80 | 0x04 = 0x84. The last branch writes three bytes, enough for code points up to
    // 0xFFFF.
    for (char32_t c : u) {
        if (c < 0x80)
            text += static_cast<char>(c);
        else if (c < 0x800) {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            text += static_cast<char>(0xE0 | (c >> 12));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    TextSettings settings;
    settings.fontSize = 18;
    settings.wrap = true;
    settings.wrapWidth = 300;
    benchmark::DoNotOptimize(layoutText(text, settings));  // fonts and glyph caches warm
    for (auto _ : state) benchmark::DoNotOptimize(layoutText(text, settings));
}
BENCHMARK(BM_TextShape)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
