# libFuzzer targets for the content readers (ENGINE_FUZZ, clang; the engine itself is instrumented in
# engine/image/module.cmake). Run one over its seed corpus and dictionary, e.g.
#   build-fuzz/bin/fuzz_scene -dict=tests/fuzz/scene.dict -max_total_time=20 tests/fuzz/corpus/scene
foreach(t scene:SceneFuzzer wav:WavFuzzer settings:SettingsFuzzer model:ModelFuzzer)
  string(REPLACE ":" ";" parts ${t})
  list(GET parts 0 name)
  list(GET parts 1 file)
  add_executable(fuzz_${name} ${CMAKE_SOURCE_DIR}/tests/fuzz/${file}.cc)
  target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize=function)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/fuzz)
  target_link_libraries(fuzz_${name} PRIVATE engine)
endforeach()
