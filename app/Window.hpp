#pragma once
// The desktop front end's window. app/AppRuntime.cpp opens it (without --headless), then each frame polls
// its events into the input module and steps the world; the render system presents into the window.
//
//   app::Window window;
//   if (!window.open({.title = "..."})) return 1;
//   while (window.frame([&](const app::WindowEvent& e) { /* hand to input; Quit -> stop */ })) {}
//   window.close();
#include <functional>

#include "engine/render/DesktopWindow.hpp"

namespace app {

using WindowEvent = engine::WindowEvent;
using WindowOptions = engine::WindowOptions;

class Window {
  public:
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window() { close(); }

    // Opens the window with its GL context and makes it the render target; sets the screen size.
    bool open(const WindowOptions& options);
    void close();
    bool isOpen() const;

    // Platform events since the last call, in logical screen pixels (origin bottom-left).
    void pollEvents(const std::function<void(const WindowEvent&)>& onEvent);

    // One frame: events to onEvent, then World::step with the real delta, paced to the target frame
    // rate (the World's clock target, 60 when unset) and the display's refresh rate; while the window
    // is hidden no frame is stepped and the call sleeps. Returns false once the world has quit; a Quit
    // event (closing the window) requests the quit with its grace period.
    bool frame(const std::function<void(const WindowEvent&)>& onEvent);

  private:
    bool open_ = false;
};

}  // namespace app
