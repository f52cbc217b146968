# libFuzzer targets for the content and data readers (ENGINE_FUZZ, clang; the engine itself is
# instrumented in engine/image/module.cmake). Each reads tests/fuzz/corpus/<name> and <name>.dict;
# .ci/run runs each for a short bounded time. By hand, e.g.
#   build-fuzz/bin/fuzz_scene -dict=tests/fuzz/scene.dict -max_total_time=60 /tmp/scene tests/fuzz/corpus/scene
foreach(t scene:SceneFuzzer wav:WavFuzzer settings:SettingsFuzzer anim:AnimFuzzer atlas:AtlasFuzzer
          strings:StringsFuzzer prefs:PrefsFuzzer font:FontFuzzer model:ModelFuzzer)
  string(REPLACE ":" ";" parts ${t})
  list(GET parts 0 name)
  list(GET parts 1 file)
  add_executable(fuzz_${name} ${CMAKE_SOURCE_DIR}/tests/fuzz/${file}.cc)
  target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize=function)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/fuzz)
  target_link_libraries(fuzz_${name} PRIVATE engine)
endforeach()
