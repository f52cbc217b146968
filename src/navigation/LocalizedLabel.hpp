#pragma once
// A label whose text is a "MainTable" key, looked up when it starts (the text on the object is the
// fallback while the table is not loaded).
#include <string>

#include "engine/core/Component.hpp"

class LocalizedLabel : public engine::Component {
  public:
    std::string key;
    void start() override;
    void Refresh();
};
