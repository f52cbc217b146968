#pragma once
// The marker on every item button of a template list. The object's name is the item name,
// optionally followed by "~" and the item's index.
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"

namespace engine {
class Button;
}

namespace MainApp::Scripts::SubSelectionScene {

class SubSelectionButton : public engine::Component {
  public:
    // The button on the same object, taken when the component is created.
    engine::Ref<engine::Button> buttonReference;
    void awake() override;
};

}  // namespace MainApp::Scripts::SubSelectionScene
