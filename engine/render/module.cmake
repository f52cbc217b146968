# The OpenGL ES 3.0 backend (desktop window through SDL2, offscreen through EGL surfaceless).
# Without ENGINE_WITH_WINDOW only the null backend is built.
if(ENGINE_WITH_WINDOW)
  pkg_check_modules(RENDER_SDL2 REQUIRED IMPORTED_TARGET sdl2)
  pkg_check_modules(RENDER_EGL REQUIRED IMPORTED_TARGET egl)
  pkg_check_modules(RENDER_GLES REQUIRED IMPORTED_TARGET glesv2)
  target_link_libraries(engine PRIVATE PkgConfig::RENDER_SDL2 PkgConfig::RENDER_EGL PkgConfig::RENDER_GLES)
  target_compile_definitions(engine PRIVATE ENGINE_RENDER_GL=1)
endif()
