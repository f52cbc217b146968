#pragma once
// A choice among text options: the options, the chosen index and "value changed". The caption shows
// the chosen option. A press opens the pop-up list above all other UI: one row per option ("Dropdown
// List/Item k", a copy of itemTemplate when set, else a plain row) in a scroll view, the current one
// marked; a press on a row chooses it and closes, a press anywhere else closes.
#include <string>
#include <vector>

#include "engine/core/CallbackList.hpp"
#include "engine/core/Handle.hpp"
#include "engine/input/EventHandlers.hpp"
#include "engine/ui/Selectable.hpp"

namespace engine {

class Text;

struct OptionData {
    std::string text;
};

class Dropdown : public Selectable, public IPointerClickHandler {
  public:
    std::vector<OptionData> options;
    Ref<Text> captionText;
    CallbackList<int> onValueChanged;
    // Optional row template (kept inactive): its first Text shows the option, a child named
    // "Item Checkmark" is shown on the current row.
    Ref<Object> itemTemplate;
    float itemHeight = 60.f;
    int maxVisibleItems = 6;

    int value() const { return value_; }
    // Clamped to the options; raises "value changed" when it differs.
    void setValue(int v);
    void setValueWithoutNotify(int v);
    void clearOptions();
    void addOptions(const std::vector<std::string>& texts);
    void refreshShownValue();

    void show();
    void hide();
    bool isShown() const { return static_cast<bool>(list_); }
    // The list's root object while shown.
    Object* listObject() const { return list_.get(); }

    void onPointerClick(PointerEventData& e) override;
    void onEnable() override;
    void onDisable() override;

  private:
    void set(int v, bool notify);
    void choose(int index);
    int value_ = 0;
    Ref<Object> list_;
};

}  // namespace engine
