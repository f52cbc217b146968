#include "engine/platform/ServiceOverlay.hpp"

#include <cstdio>

#include "engine/assets/Catalog.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/World.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/LayoutGroup.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"

namespace engine::ServiceOverlay {
namespace {
Ref<Object>& rootRef() {
    static Ref<Object> r;
    return r;
}

RectTransform* rectOf(Object* o) {
    if (auto* r = dynamic_cast<RectTransform*>(&o->transform())) return r;
    return static_cast<RectTransform*>(o->replaceTransform(std::make_unique<RectTransform>()));
}

RectTransform* makeRect(const std::string& name, Transform* parent) {
    Object* o = Object::create(name, parent);
    return rectOf(o);
}

void stretch(RectTransform* r, Vec2 min = {0, 0}, Vec2 max = {1, 1}) {
    r->setAnchorMin(min);
    r->setAnchorMax(max);
    r->setPivot({0.5f, 0.5f});
    r->setAnchoredPosition({0, 0});
    r->setSizeDelta({0, 0});
}

Text* addText(Transform* parent, const std::string& name, const std::string& s, int size, Vec2 min, Vec2 max,
              Color c) {
    RectTransform* r = makeRect(name, parent);
    stretch(r, min, max);
    auto* t = r->object().addComponent<Text>();
    t->setText(s);
    t->setFontSize(size);
    t->alignment = TextAnchor::MiddleCenter;
    t->setColor(c);
    t->setRaycastTarget(false);
    return t;
}
// The picture arrives asynchronously from the catalogue; the image may be gone by then.
void applyArt(Image* image, const std::string& address) {
    if (address.empty() || !Catalog::get().isOpen()) return;
    Ref<Image> ref(image);
    AssetHandle<Sprite> h = Catalog::get().load<Sprite>(address);
    h.onCompleted([ref, h] {
        Image* img = ref.get();
        std::shared_ptr<Sprite> sprite = h.shared();
        if (!img || !sprite) return;
        img->setSprite(sprite);
        img->setColor(Color::white());
    });
}
}  // namespace

Object* root() {
    if (Object* o = rootRef().get(); o && !o->isMarkedDestroyed()) return o;
    Object* o = Object::create(kName);
    rectOf(o);
    auto* canvas = o->addComponent<Canvas>();
    canvas->sortingOrder = kSortingOrder;
    o->markSurvive();
    rootRef() = Ref<Object>(o);
    return o;
}

Object* showCard(const std::string& name, Color background, const std::string& title, const std::string& text,
                 const std::vector<CardButton>& buttons, std::function<void(const std::string&)> onButton,
                 const std::string& art) {
    hideCard(name);
    Object* top = root();
    RectTransform* card = makeRect(name, &top->transform());
    stretch(card);
    auto* bg = card->object().addComponent<Image>();
    bg->setColor(background);  // blocks taps to everything below
    applyArt(bg, art);
    addText(card, "Title", title, 56, {0.05f, 0.7f}, {0.95f, 0.9f}, Color::white());
    addText(card, "Text", text, 32, {0.1f, 0.4f}, {0.9f, 0.7f}, Color::white());
    const float n = static_cast<float>(buttons.size());
    auto shared = std::make_shared<std::function<void(const std::string&)>>(std::move(onButton));
    for (size_t i = 0; i < buttons.size(); ++i) {
        const CardButton& b = buttons[i];
        // A lone button (a close button) sits in the top-right corner; several share a row below the text.
        RectTransform* r = makeRect(b.name, card);
        if (n == 1 && b.name == "Close") {
            stretch(r, {0.86f, 0.86f}, {0.98f, 0.98f});
        } else {
            float x0 = 0.1f + 0.8f * static_cast<float>(i) / n;
            stretch(r, {x0 + 0.02f, 0.12f}, {x0 + 0.8f / n - 0.02f, 0.3f});
        }
        auto* img = r->object().addComponent<Image>();
        img->setColor({1, 1, 1, 0.92f});
        auto* button = r->object().addComponent<Button>();
        std::string buttonName = b.name;
        button->onClick.addListener([shared, buttonName] {
            if (*shared) (*shared)(buttonName);
        });
        addText(r, "Label", b.label, 36, {0, 0}, {1, 1}, {0.1f, 0.1f, 0.1f, 1});
    }
    return &card->object();
}

void hideCard(const std::string& name) {
    Object* top = rootRef().get();
    if (!top) return;
    if (Transform* t = top->transform().findChild(name)) {
        t->object().setActive(false);
        destroy(&t->object());
    }
}

bool cardShowing(const std::string& name) {
    Object* top = rootRef().get();
    if (!top) return false;
    Transform* t = top->transform().findChild(name);
    return t && t->object().activeSelf() && !t->object().isMarkedDestroyed();
}

bool pressCardButton(const std::string& card, const std::string& button) {
    Object* top = rootRef().get();
    if (!top) return false;
    Transform* c = top->transform().findChild(card);
    if (!c || c->object().isMarkedDestroyed()) return false;
    Transform* b = c->findChild(button);
    if (!b) return false;
    if (auto* btn = b->object().getComponent<Button>()) {
        btn->press();
        return true;
    }
    return false;
}

void setStrip(const std::string& name, Rect px, Color color, const std::string& label,
              const std::string& art) {
    Object* top = root();
    Transform* t = top->transform().findChild(name);
    RectTransform* r = nullptr;
    if (t && !t->object().isMarkedDestroyed()) {
        r = static_cast<RectTransform*>(t);
    } else {
        r = makeRect(name, &top->transform());
        auto* img = r->object().addComponent<Image>();
        img->setRaycastTarget(false);
        img->setColor(color);
        applyArt(img, art);
        addText(r, "Label", "", 20, {0, 0}, {1, 1}, Color::white());
    }
    r->setAnchorMin({0, 1});
    r->setAnchorMax({0, 1});
    r->setPivot({0, 1});
    r->setAnchoredPosition({px.x, -px.y});
    r->setSizeDelta({px.width, px.height});
    if (Transform* l = r->findChild("Label")) l->object().getComponent<Text>()->setText(label);
}

void removeStrip(const std::string& name) { hideCard(name); }

}  // namespace engine::ServiceOverlay
