# The SDL audio device behind engine/audio (never visible outside engine/). Without SDL2 the engine
# still builds, with the null backend only.
pkg_check_modules(ENGINE_AUDIO_SDL2 IMPORTED_TARGET sdl2)
if(ENGINE_AUDIO_SDL2_FOUND)
  target_link_libraries(engine PRIVATE PkgConfig::ENGINE_AUDIO_SDL2)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/engine/audio/sdl/SdlAudioDevice.cpp
                              PROPERTIES COMPILE_DEFINITIONS ENGINE_AUDIO_HAS_SDL=1)
endif()
