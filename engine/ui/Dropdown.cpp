/*
 * Shows the chosen option in a caption and, when clicked, builds a temporary list on an overlay
 * canvas of its own. A click on a row sets the value, notifies listeners and destroys that canvas;
 * a click elsewhere only destroys it. list_ refers to the canvas from show until hide. The list is
 * built afresh each time, so it reflects the options at the moment of opening.
 */
#include "engine/ui/Dropdown.hpp"

#include <algorithm>

#include "engine/core/Object.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/scene/Instantiate.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasScaler.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Text.hpp"

namespace engine {

void Dropdown::set(int v, bool notify) {
    // With three options 7 becomes 2 and -1 becomes 0; with none the value is 0.
    int c = options.empty() ? 0 : std::clamp(v, 0, static_cast<int>(options.size()) - 1);
    if (c == value_) {
        // Nothing is notified when the value stays the same, but the caption is redrawn because
        // the option's text may have changed.
        refreshShownValue();
        return;
    }
    value_ = c;
    refreshShownValue();
    // Comes last so that listeners see the new value and caption.
    if (notify) onValueChanged.invoke(value_);
}

void Dropdown::setValue(int v) { set(v, true); }
void Dropdown::setValueWithoutNotify(int v) { set(v, false); }

void Dropdown::clearOptions() {
    options.clear();
    // Resets without notifying listeners.
    value_ = 0;
    refreshShownValue();
}

void Dropdown::addOptions(const std::vector<std::string>& texts) {
    for (const auto& t : texts) options.push_back({t});
    // The value stays, but its caption may change: the first option added to an empty list is the
    // one now shown.
    refreshShownValue();
}

void Dropdown::refreshShownValue() {
    if (Text* t = captionText.get())
        t->setText(value_ >= 0 && value_ < static_cast<int>(options.size())
                       ? options[static_cast<size_t>(value_)].text
                       : std::string());
}

void Dropdown::onEnable() {
    Selectable::onEnable();
    refreshShownValue();
}

void Dropdown::onDisable() {
    // The list sits under a separate root canvas, so disabling the dropdown's object would not
    // hide it.
    hide();
    Selectable::onDisable();
}

void Dropdown::onPointerClick(PointerEventData&) {
    if (isInteractable() && !isShown()) show();
}

namespace {
RectTransform* makeRect(const std::string& name, Transform* parent) {
    Object* o = Object::create(name, parent);
    return static_cast<RectTransform*>(o->replaceTransform(std::make_unique<RectTransform>()));
}
// Anchors at opposite corners with no size delta make the rect follow its parent's size.
void stretch(RectTransform* r) {
    r->setAnchorMin({0, 0});
    r->setAnchorMax({1, 1});
    r->setSizeDelta({0, 0});
    r->setAnchoredPosition({0, 0});
}
}  // namespace

void Dropdown::show() {
    if (isShown()) return;
    auto* own = dynamic_cast<RectTransform*>(&transform());
    Canvas* source = object().getComponentInParent<Canvas>();
    Canvas* root = source ? source->rootCanvas() : nullptr;
    // Checked before anything is created, so giving up leaves no objects behind.
    if (!own || !root) return;
    // A root overlay canvas of its own, sorted above every other canvas, scaled like the dropdown's.
    Object* canvasObj = Object::create("Dropdown Canvas");
    canvasObj->setLayer(object().layer());
    auto* canvas = canvasObj->addComponent<Canvas>();
    canvas->setRenderMode(RenderMode::ScreenSpaceOverlay);
    canvas->sortingOrder = 30000;
    // The same settings give both canvases the same units, which the size sums below rely on. They
    // are set after the component is added; the refresh done every frame picks them up.
    if (auto* s = root->object().getComponent<CanvasScaler>()) {
        auto* copy = canvasObj->addComponent<CanvasScaler>();
        copy->uiScaleMode = s->uiScaleMode;
        copy->scaleFactor = s->scaleFactor;
        copy->referenceResolution = s->referenceResolution;
        copy->screenMatchMode = s->screenMatchMode;
        copy->matchWidthOrHeight = s->matchWidthOrHeight;
    }
    list_ = canvasObj;
    // The listeners below hold this handle and test it, so a click after the dropdown is gone does
    // nothing.
    Ref<Dropdown> self(this);

    // A press anywhere outside the list closes it.
    RectTransform* blocker = makeRect("Blocker", &canvasObj->transform());
    stretch(blocker);
    blocker->object().addComponent<Image>()->setColor({0, 0, 0, 0});
    blocker->object().addComponent<Button>()->onClick.addListener(AnyRef(this), [self] {
        if (self) self->hide();
    });

    // Below the dropdown, or above it when there is no room below.
    const float scale = root->scaleFactor() > 0 ? root->scaleFactor() : 1.f;
    const Camera* cam = root->eventCamera();
    // Corners are projected to pixels and later divided by the scale, because the new canvas is
    // laid out in canvas units.
    auto corners = own->worldCorners();  // BL, TL, TR, BR
    const Vec2 bl = Canvas::worldToScreenPoint(cam, corners[0]);
    const Vec2 tr = Canvas::worldToScreenPoint(cam, corners[2]);
    const int rows = static_cast<int>(options.size());
    // Twelve options at height 30 with five visible give 150. An empty list is still one row high,
    // and a maximum below 1 counts as 1.
    const float height = itemHeight * static_cast<float>(std::clamp(rows, 1, std::max(1, maxVisibleItems)));
    const float width = (tr.x - bl.x) / scale;
    // A bottom edge at 200 pixels with scale 2 leaves 100 units, too few for a height of 150, so
    // the list opens upwards.
    const bool below = bl.y / scale - height >= 0;
    RectTransform* view = makeRect("Dropdown Scroll", &canvasObj->transform());
    view->setAnchorMin({0, 0});
    view->setAnchorMax({0, 0});
    // The pivot is the edge touching the dropdown: the top when hanging below it, the bottom when
    // standing on its top edge.
    view->setPivot({0, below ? 1.f : 0.f});
    view->setSizeDelta({width, height});
    view->setAnchoredPosition({bl.x / scale, below ? bl.y / scale : tr.y / scale});
    view->object().addComponent<Image>()->setColor({1, 1, 1, 1});
    view->object().addComponent<RectMask2D>();

    RectTransform* content = makeRect("Dropdown List", view);
    content->setAnchorMin({0, 1});
    content->setAnchorMax({1, 1});
    content->setPivot({0.5f, 1});
    // Full height of all rows, pinned to the top; what exceeds the view is masked and reached by
    // scrolling.
    content->setSizeDelta({0, itemHeight * static_cast<float>(rows)});
    auto* scroll = view->object().addComponent<ScrollRect>();
    scroll->content = content;
    scroll->viewport = view;
    scroll->horizontal = false;
    scroll->movementType = MovementType::Clamped;

    Object* templ = itemTemplate.get();
    for (int k = 0; k < rows; ++k) {
        Object* row = nullptr;
        if (templ) {
            row = instantiate(*templ, content).get();
            // Lets the template itself be kept inactive.
            row->setActive(true);
        } else {
            row = Object::create("Item", content);
            row->replaceTransform(std::make_unique<RectTransform>());
            row->addComponent<Image>()->setColor(k == value_ ? Color{0.85f, 0.9f, 1, 1} : Color{1, 1, 1, 1});
            RectTransform* label = makeRect("Item Label", &row->transform());
            stretch(label);
            auto* text = label->object().addComponent<Text>();
            text->color = {0.1f, 0.1f, 0.15f, 1};
            if (Text* caption = captionText.get()) {
                text->setFontSize(caption->fontSize());
                text->setFont(caption->font());
            }
        }
        row->setName("Item " + std::to_string(k));
        auto* rt = dynamic_cast<RectTransform*>(&row->transform());
        rt->setAnchorMin({0, 1});
        rt->setAnchorMax({1, 1});
        rt->setPivot({0.5f, 1});
        rt->setSizeDelta({0, itemHeight});
        // Rows are placed by hand from the top: at height 30, row 2 sits at -60.
        rt->setAnchoredPosition({0, -itemHeight * static_cast<float>(k)});
        if (Text* t = row->getComponentInChildren<Text>(true))
            t->setText(options[static_cast<size_t>(k)].text);
        // The checkmark child is optional and shows on the current option only.
        if (Transform* mark = row->transform().findChild("Item Checkmark"))
            mark->object().setActive(k == value_);
        Button* b = row->getComponent<Button>();
        // A template's own button is reused, along with the listeners it already has.
        if (!b) b = row->addComponent<Button>();
        // The index is captured by value. If the options shrink while the list is open, set clamps
        // it to the last one.
        b->onClick.addListener(AnyRef(this), [self, k] {
            if (self) self->choose(k);
        });
    }
}

void Dropdown::choose(int index) {
    // Listeners run while the list still exists. Choosing the current option notifies nobody but
    // still closes the list.
    setValue(index);
    hide();
}

void Dropdown::hide() {
    // With no list open the handle is null, so calling this again is harmless.
    if (Object* o = list_.get()) destroy(o);
    list_.reset();
}

ENGINE_RECORD(OptionData, "OptionData") { t.field("text", &OptionData::text); }

ENGINE_COMPONENT(Dropdown, "Dropdown") {
    t.base<Selectable>();
    t.field("options", &Dropdown::options);
    t.field("captionText", &Dropdown::captionText);
    t.field("onValueChanged", &Dropdown::onValueChanged);
    t.field("itemTemplate", &Dropdown::itemTemplate);
    t.field("itemHeight", &Dropdown::itemHeight);
    t.field("maxVisibleItems", &Dropdown::maxVisibleItems);
    t.op("Show", &Dropdown::show);
    t.op("Hide", &Dropdown::hide);
    // Writing the property stays silent, whereas the "set_value" operation notifies listeners.
    t.property("value", &Dropdown::value, &Dropdown::setValueWithoutNotify);
    t.op("set_value", &Dropdown::setValue);
    t.op("ClearOptions", &Dropdown::clearOptions);
}

}  // namespace engine
