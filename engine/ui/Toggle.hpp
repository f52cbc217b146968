#pragma once
// An on/off selectable; "value changed" is raised only when the value actually changes. Toggles of one
// group are exclusive.
#include <vector>

#include "engine/core/CallbackList.hpp"
#include "engine/ui/Selectable.hpp"

namespace engine {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
  public:
    CallbackList<bool> onValueChanged;
    // Shown while on (its alpha follows the value).
    Ref<Graphic> graphic;

    bool isOn() const { return isOn_; }
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on);
    void pointerClick();
    void onPointerClick(PointerEventData& e) override {
        if (e.button == InputButton::Left) pointerClick();
    }

    // The group read from content; setGroup changes it at run time.
    Ref<ToggleGroup> groupRef;
    ToggleGroup* group() const { return groupRef.get(); }
    void setGroup(ToggleGroup* g);

    void onEnable() override;
    void onDisable() override;

  private:
    void set(bool on, bool notify);
    void updateGraphic();
    bool isOn_ = true;
};

class ToggleGroup : public Component {
  public:
    bool allowSwitchOff = false;
    // Turns the others off when one turns on.
    void notifyToggleOn(Toggle& t, bool notify = true);
    void registerToggle(Toggle& t);
    void unregisterToggle(Toggle& t);
    bool anyTogglesOn() const;
    void setAllTogglesOff(bool notify = true);
    std::vector<Toggle*> activeToggles() const;

  private:
    std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine
