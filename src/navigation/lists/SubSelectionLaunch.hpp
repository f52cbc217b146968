#pragma once
// On a packaged panel whose items launch through the sub-selection screen: its buttons bind Launch with
// the item name, which reaches the screen's launch rules (the panel cannot refer to the screen itself).
#include <string>

#include "engine/core/Component.hpp"

class SubSelectionLaunch : public engine::Component {
  public:
    void Launch(const std::string& itemName);
};
