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
    bool quit = false;
    pollEvents([&](const WindowEvent& e) {
        if (onEvent) onEvent(e);
        if (e.type == WindowEvent::Type::Quit) quit = true;
    });
    if (quit) {
        world.quit();
        return false;
    }
    int fps = engine::Time::targetFrameRate();
    double dt = engine::DesktopWindow::paceFrame(fps > 0 ? fps : 60);
    world.step(dt);
    return !world.quitRequested();
}

}  // namespace app
