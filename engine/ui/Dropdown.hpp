#pragma once
// A choice among text options: the options, the chosen index and "value changed". The caption shows
// the chosen option; the pop-up list itself is not drawn yet.
#include <string>
#include <vector>

#include "engine/core/CallbackList.hpp"
#include "engine/ui/Selectable.hpp"

namespace engine {

class Text;

struct OptionData {
    std::string text;
};

class Dropdown : public Selectable {
  public:
    std::vector<OptionData> options;
    Ref<Text> captionText;
    CallbackList<int> onValueChanged;

    int value() const { return value_; }
    // Clamped to the options; raises "value changed" when it differs.
    void setValue(int v);
    void setValueWithoutNotify(int v);
    void clearOptions();
    void addOptions(const std::vector<std::string>& texts);
    void refreshShownValue();

    void onEnable() override;

  private:
    void set(int v, bool notify);
    int value_ = 0;
};

}  // namespace engine
