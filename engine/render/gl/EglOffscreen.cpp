// An OpenGL ES 3.0 context without any window: Mesa's EGL surfaceless platform (llvmpipe when no GPU).
#include "engine/render/RenderBackend.hpp"

#if ENGINE_RENDER_GL
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

#include "engine/core/Log.hpp"

namespace engine::render {

namespace {
// Once initialised, the display is kept and reused by later contexts; only g_context comes and
// goes.
EGLDisplay g_display = EGL_NO_DISPLAY;
EGLContext g_context = EGL_NO_CONTEXT;

// A plain strstr would also match inside a longer name, so a hit needs a space or the list's edge
// on both sides. Looking for EGL_A in "EGL_AB EGL_A" rejects the first hit and accepts the second.
// A null list contains nothing.
bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    size_t n = std::strlen(name);
    for (const char* p = std::strstr(list, name); p; p = std::strstr(p + 1, name))
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

// The surfaceless display, initialised once.
bool initialiseDisplay() {
    // Client extensions are asked for without a display, since they decide how one can be
    // obtained.
    const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!hasExtension(clientExt, "EGL_MESA_platform_surfaceless")) {
        log::warning("Offscreen GL unavailable: EGL has no surfaceless platform");
        return false;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        log::warning("Offscreen GL unavailable: no eglGetPlatformDisplayEXT");
        return false;
    }
    g_display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (g_display == EGL_NO_DISPLAY || !eglInitialize(g_display, &major, &minor)) {
        log::warning("Offscreen GL unavailable: the surfaceless EGL display did not initialise");
        // Reset so that a later call tries again instead of using a display that failed.
        g_display = EGL_NO_DISPLAY;
        return false;
    }
    return true;
}
}  // namespace

// Leaves the new context current on the calling thread. If one already exists it returns true
// without making it current again.
bool createOffscreenContext() {
    if (g_context != EGL_NO_CONTEXT) return true;
    if (g_display == EGL_NO_DISPLAY && !initialiseDisplay()) return false;
    // The bound API decides which kind of context eglCreateContext makes.
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    eglChooseConfig(g_display, configAttribs, &config, 1, &count);
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    // With no matching config it tries without one, which works only where EGL supports that.
    g_context =
        eglCreateContext(g_display, count > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttribs);
    // No surface is attached, so drawing has to go to framebuffer objects.
    if (g_context == EGL_NO_CONTEXT ||
        !eglMakeCurrent(g_display, EGL_NO_SURFACE, EGL_NO_SURFACE, g_context)) {
        log::warning(
            format("Offscreen GL unavailable: no OpenGL ES 3.0 context (EGL error 0x{0})", eglGetError()));
        // Comes after the log call, because its own EGL calls would replace the error code.
        destroyOffscreenContext();
        return false;
    }
    return true;
}

void destroyOffscreenContext() {
    if (g_display == EGL_NO_DISPLAY) return;
    // EGL defers destroying a current context, so it is released first.
    eglMakeCurrent(g_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (g_context != EGL_NO_CONTEXT) eglDestroyContext(g_display, g_context);
    // The display stays initialised for the process: terminating it unloads the driver, which leaves
    // the driver's own allocations unreachable and unattributable, and the next context pays the load.
    g_context = EGL_NO_CONTEXT;
}

}  // namespace engine::render

#else

namespace engine::render {
// Without GL, creation simply reports failure.
bool createOffscreenContext() { return false; }
void destroyOffscreenContext() {}
}  // namespace engine::render

#endif
