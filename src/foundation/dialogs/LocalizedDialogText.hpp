#pragma once
// Sets its object's text from the "MainTable" key: the English fallback at once, the localised
// text as soon as the table has loaded.
#include <string>

#include "engine/core/Component.hpp"

class LocalizedDialogText : public engine::Component {
  public:
    std::string key;
    std::string fallback;

    void onEnable() override;
    void update() override;

  private:
    void Apply();
    bool localised_ = false;
};
