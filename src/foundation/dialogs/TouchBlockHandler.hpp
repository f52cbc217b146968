#pragma once
// A full-screen panel that swallows every touch while it is active. Screens reach it through the
// facade, which also turns the back key off while touch is blocked.
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Object.hpp"
#include "foundation/ServiceHandlers.hpp"

namespace Plovik {

class TouchBlockHandler : public engine::Component, public ITouchBlockHandler {
  public:
    engine::Ref<engine::Object> touchBlockPanel;

    void start() override;
    void BlockTouch(bool value) override;
    // True while the blocker is shown, that is while touch is blocked.
    bool IsTouchEnabled() const override;
};

}  // namespace Plovik
