#include "engine/ui/Dropdown.hpp"

#include <algorithm>

#include "engine/core/RefCodec.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/ui/Text.hpp"

namespace engine {

void Dropdown::set(int v, bool notify) {
    int c = options.empty() ? 0 : std::clamp(v, 0, static_cast<int>(options.size()) - 1);
    if (c == value_) {
        refreshShownValue();
        return;
    }
    value_ = c;
    refreshShownValue();
    if (notify) onValueChanged.invoke(value_);
}

void Dropdown::setValue(int v) { set(v, true); }
void Dropdown::setValueWithoutNotify(int v) { set(v, false); }

void Dropdown::clearOptions() {
    options.clear();
    value_ = 0;
    refreshShownValue();
}

void Dropdown::addOptions(const std::vector<std::string>& texts) {
    for (const auto& t : texts) options.push_back({t});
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

ENGINE_RECORD(OptionData, "OptionData") { t.field("text", &OptionData::text); }

ENGINE_COMPONENT(Dropdown, "Dropdown") {
    t.base<Selectable>();
    t.field("options", &Dropdown::options);
    t.field("captionText", &Dropdown::captionText);
    t.field("onValueChanged", &Dropdown::onValueChanged);
    t.property("value", &Dropdown::value, &Dropdown::setValueWithoutNotify);
    t.op("set_value", &Dropdown::setValue);
    t.op("ClearOptions", &Dropdown::clearOptions);
}

}  // namespace engine
