#pragma once
// The quit confirmation: yes plays the click and quits 0.15 s later; no (or the back key) slides
// the dialog out and gives the page before it back to the back key.
#include <functional>

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Object.hpp"
#include "engine/ui/Button.hpp"
#include "foundation/ServiceHandlers.hpp"

class ApplicationQuitHandler : public engine::Component, public IApplicationQuitHandler {
  public:
    static constexpr float QUIT_DELAY = 0.15f;

    engine::Ref<engine::Object> _applicationQuit;
    engine::Ref<engine::Button> _yesButton;
    engine::Ref<engine::Button> _noButton;

    void start() override;
    void ShowPopup() override;
    void HidePopup() override;
    void QuitApplication();
    void QuitApplication2();
};
