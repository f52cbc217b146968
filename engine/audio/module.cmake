# The SDL audio device behind engine/audio (never visible outside engine/).
pkg_check_modules(ENGINE_AUDIO_SDL2 REQUIRED IMPORTED_TARGET sdl2)
target_link_libraries(engine PRIVATE PkgConfig::ENGINE_AUDIO_SDL2)
