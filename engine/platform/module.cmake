# Video: FFmpeg's demuxers, decoders and scaler, behind engine/platform/VideoPlayer.
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)
target_link_libraries(engine PRIVATE PkgConfig::FFMPEG)
# Video fuzz target (configure with clang and -DENGINE_FUZZ=ON; not part of the default build).
if(ENGINE_FUZZ)
  add_executable(fuzz_video ${CMAKE_SOURCE_DIR}/tests/engine/platform/fuzz/VideoFuzzer.cc)
  target_compile_options(fuzz_video PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize=function)
  target_link_options(fuzz_video PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_video PRIVATE everything)
endif()
