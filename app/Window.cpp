#include "app/Window.hpp"

#include "engine/core/Time.hpp"
#include "engine/core/World.hpp"

namespace app {

bool Window::open(const WindowOptions& options) {
    open_ = engine::DesktopWindow::open(options);
    return open_;
}

void Window::close() {
    if (!open_) return;
    engine::DesktopWindow::close();
    open_ = false;
}

bool Window::isOpen() const { return open_ && engine::DesktopWindow::isOpen(); }

void Window::pollEvents(const std::function<void(const WindowEvent&)>& onEvent) {
    engine::DesktopWindow::pollEvents(onEvent);
}

bool Window::frame(const std::function<void(const WindowEvent&)>& onEvent) {
    if (!isOpen()) return false;
    engine::World& world = engine::World::get();
    pollEvents([&](const WindowEvent& e) {
        if (onEvent) onEvent(e);
        // Closing goes through the quit path (pages are saved); a second close quits at once.
        if (e.type == WindowEvent::Type::Quit) world.requestQuit();
    });
    if (world.quitRequested()) return false;
    int fps = engine::Time::targetFrameRate();
    if (engine::DesktopWindow::isHidden() && !world.quitPending()) {
        // Nothing is seen while minimised or hidden: no frames, and the process sleeps.
        engine::DesktopWindow::waitForEvent(100);
        engine::DesktopWindow::paceFrame(fps);
        return true;
    }
    double dt = engine::DesktopWindow::paceFrame(fps);
    world.step(dt);
    return !world.quitRequested();
}

}  // namespace app
