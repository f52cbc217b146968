# PNG: libdeflate inflates whole files for the fast reader; zlib's run-length deflate is the fast
# writer (libpng itself is linked by the root).
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
find_package(ZLIB REQUIRED)
target_link_libraries(engine PRIVATE PkgConfig::LIBDEFLATE ZLIB::ZLIB)

# PNG reader fuzz target (configure with clang and -DENGINE_FUZZ=ON; not part of the default build).
if(ENGINE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ENGINE_FUZZ needs clang (CXX=clang++)")
  endif()
  # As in the sanitizer build: clang 14's function sanitizer cannot place its data next to inline
  # functions in comdat sections ("Cannot represent a difference across sections").
  target_compile_options(engine PRIVATE -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function)
  add_executable(fuzz_png ${CMAKE_SOURCE_DIR}/tests/engine/image/fuzz/PngFuzzer.cc)
  target_compile_options(fuzz_png PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize=function)
  target_link_options(fuzz_png PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_png PRIVATE engine)
endif()
# JPEG: libjpeg-turbo, for downloaded pictures.
find_package(JPEG REQUIRED)
target_link_libraries(engine PRIVATE JPEG::JPEG)
